// SPDX-License-Identifier: Apache-2.0
// The library's one formatter of bad-input messages: what a bad input is, in
// words, for vantrel_describe (and so encoding_error::what()) and for the
// vantrel tool, which each add where it is.
#ifndef VANTREL_MODERN_BAD_INPUT_TEXT_H
#define VANTREL_MODERN_BAD_INPUT_TEXT_H

#include <cstddef>
#include <string>

namespace vantrel {

enum class input_kind { gbk, utf8, utf16, gb18030 };

// Room for the longest text, terminator included.
constexpr std::size_t kBadInputTextMax = 64;

// Writes "invalid GBK sequence 81 20", "invalid GB18030 sequence 81 30 20",
// "malformed UTF-8 C0 80",
// "U+1F600 has no GBK form" (when `unmappable`), or
// "malformed UTF-16: unpaired surrogate <prefix>DC00" into `out`, terminated,
// and returns its length. `bytes` are the bytes to show for byte input,
// `count` of them (at most 4 are shown); `code_point` the character with no
// GBK form or the unpaired surrogate; `surrogate_prefix` (at most 2
// characters) comes before the surrogate's digits ("U+" in the tool, none in
// encoding_error). Allocates nothing.
std::size_t bad_input_text(char (&out)[kBadInputTextMax], input_kind kind, bool unmappable,
                           char32_t code_point, const unsigned char* bytes, std::size_t count,
                           const char* surrogate_prefix = "");

// The same text as a string.
inline std::string bad_input_text(input_kind kind, bool unmappable, char32_t code_point,
                                  const unsigned char* bytes, std::size_t count,
                                  const char* surrogate_prefix = "") {
    char out[kBadInputTextMax];
    const std::size_t length =
        bad_input_text(out, kind, unmappable, code_point, bytes, count, surrogate_prefix);
    return std::string(out, length);
}

}  // namespace vantrel

#endif  // VANTREL_MODERN_BAD_INPUT_TEXT_H
