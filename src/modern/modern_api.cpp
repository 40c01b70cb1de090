// SPDX-License-Identifier: Apache-2.0
// The whole-text functions of vantrel.hpp and its exception: thin wrappers
// over the streaming decoders and encoders, which write into the result
// string directly and grow it only if the first estimate is short. Bad input
// under on_error::fail is reported, not thrown: the header's inline functions
// throw encoding_error in the caller's module.
#include <cstdio>
#include <string>

#include "modern/bad_input_text.h"
#include "vantrel.hpp"

namespace vantrel {

encoding_error::encoding_error(const std::string& what, std::size_t offset)
    : std::runtime_error(what), offset_(offset) {}

encoding_error::~encoding_error() = default;

std::size_t encoding_error::offset() const noexcept { return offset_; }

namespace {

// The message of an encoding_error, e.g. "invalid GBK sequence 81 20 at
// byte 5" or "U+1F600 has no GBK form (at byte 7)".
std::string describe(input_kind kind, coder_status status, const bad_input& e) {
    const char* const unit = kind == input_kind::utf16 ? "unit" : "byte";
    const bool unmappable = status == coder_status::unmappable;
    char where[48];
    std::snprintf(where, sizeof where, unmappable ? " (at %s %zu)" : " at %s %zu", unit, e.offset);
    return bad_input_text(kind, unmappable, e.code_point, e.bytes, e.byte_count) + where;
}

// Runs one streaming object over the whole input into a new string of
// `estimate` elements, growing it by the worst case of what is left when
// the estimate is short.
template <class Coder, class Result, class Input>
Result convert_whole(Input input, on_error mode, input_kind kind, std::size_t estimate,
                     detail::failure& f) {
    f.offset = 0;
    f.message[0] = '\0';
    Coder coder(mode);
    Result out;
    out.resize(estimate);
    std::size_t read = 0;
    std::size_t written = 0;
    for (;;) {
        const coder_result r =
            coder.convert(input.substr(read), &out[0] + written, out.size() - written, true);
        read += r.read;
        written += r.written;
        if (r.status == coder_status::input_empty) break;
        if (r.status == coder_status::output_full) {
            out.resize(written + Coder::max_output_length(input.size() - read));
            continue;
        }
        const std::string message = describe(kind, r.status, coder.error());
        std::snprintf(f.message, sizeof f.message, "%s", message.c_str());
        f.offset = coder.error().offset;
        return Result();
    }
    out.resize(written);
    return out;
}

}  // namespace

namespace detail {

// GBK text is mostly two-byte characters (2 to 3 bytes) and ASCII (1 to 1).
std::string gbk_to_utf8(std::string_view gbk, on_error mode, failure& f) {
    return convert_whole<gbk_to_utf8_decoder, std::string>(gbk, mode, input_kind::gbk,
                                                           gbk.size() + gbk.size() / 2 + 4, f);
}

std::string utf8_to_gbk(std::string_view utf8, on_error mode, failure& f) {
    return convert_whole<utf8_to_gbk_encoder, std::string>(utf8, mode, input_kind::utf8,
                                                           utf8.size(), f);
}

std::u16string gbk_to_utf16(std::string_view gbk, on_error mode, failure& f) {
    return convert_whole<gbk_to_utf16_decoder, std::u16string>(gbk, mode, input_kind::gbk,
                                                               gbk.size(), f);
}

std::string utf16_to_gbk(std::u16string_view utf16, on_error mode, failure& f) {
    return convert_whole<utf16_to_gbk_encoder, std::string>(utf16, mode, input_kind::utf16,
                                                            2 * utf16.size(), f);
}

}  // namespace detail
}  // namespace vantrel
