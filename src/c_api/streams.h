// SPDX-License-Identifier: Apache-2.0
// The streaming conversions behind vantrel_coder (src/modern/modern_streams.cpp):
// one state layout for all eight, kept inside the caller's vantrel_coder.
#ifndef VANTREL_C_API_STREAMS_H
#define VANTREL_C_API_STREAMS_H

#include <cstddef>
#include <string_view>

#include "vantrel.hpp"

namespace vantrel {
namespace streaming {

// The state of one conversion between calls. Setting up a coder for a new
// text writes only the first fields (a coder set up for one short text pays
// for every store): the kept bytes are read only while kept_count says so,
// the bad input only when has_error says so.
struct coder_state {
    std::size_t position;       // input elements consumed before this call
    on_error mode;
    bool at_start;              // nothing decoded yet: a byte order mark is skipped
    unsigned char kept_count;   // bytes of a cut character kept for the next call
    bool has_error;             // error and bad_status hold a reported bad input
    unsigned char kept[3];      // (GB18030: bytes still to be read, 1 to 3)
    char16_t kept_unit;         // a high surrogate kept for the next call (kept_count 1)
    coder_status bad_status;    // the last bad input's kind: malformed or unmappable
    bad_input error;            // the last bad input reported
};

// Sets up `s` for a new text (inline: see above).
inline void start(coder_state& s, on_error mode) {
    s.position = 0;
    s.mode = mode;
    s.at_start = true;
    s.kept_count = 0;
    s.has_error = false;
}

// Each converts the next chunk of a text, as vantrel_coder_convert describes
// (its result as that function returns it, so that it calls them last).
vantrel_result gbk_to_utf8(coder_state& s, const void* input, std::size_t input_length,
                           void* output, std::size_t output_length, int last);
vantrel_result gbk_to_utf16(coder_state& s, const void* input, std::size_t input_length,
                            void* output, std::size_t output_length, int last);
vantrel_result utf8_to_gbk(coder_state& s, const void* input, std::size_t input_length,
                           void* output, std::size_t output_length, int last);
vantrel_result utf16_to_gbk(coder_state& s, const void* input, std::size_t input_length,
                            void* output, std::size_t output_length, int last);
vantrel_result gb18030_to_utf8(coder_state& s, const void* input, std::size_t input_length,
                               void* output, std::size_t output_length, int last);
vantrel_result gb18030_to_utf16(coder_state& s, const void* input, std::size_t input_length,
                                void* output, std::size_t output_length, int last);
vantrel_result utf8_to_gb18030(coder_state& s, const void* input, std::size_t input_length,
                               void* output, std::size_t output_length, int last);
vantrel_result utf16_to_gb18030(coder_state& s, const void* input, std::size_t input_length,
                                void* output, std::size_t output_length, int last);

}  // namespace streaming
}  // namespace vantrel

#endif  // VANTREL_C_API_STREAMS_H
