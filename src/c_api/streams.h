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

// The state of one conversion between calls.
struct coder_state {
    std::size_t position;       // input elements consumed before this call
    bad_input error;            // the last bad input reported
    coder_status bad_status;    // and its kind: malformed or unmappable
    on_error mode;
    bool at_start;              // nothing decoded yet: a byte order mark is skipped
    unsigned char kept_count;   // bytes of a cut character kept for the next call
    unsigned char kept[3];      // (GB18030: bytes still to be read, 1 to 3)
    char16_t kept_unit;         // a high surrogate kept for the next call (kept_count 1)
};

// Sets up `s` for a new text (inline: a coder set up for one short text
// pays for every call).
inline void start(coder_state& s, on_error mode) {
    s = coder_state{};
    s.bad_status = coder_status::malformed;
    s.mode = mode;
    s.at_start = true;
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
