// SPDX-License-Identifier: Apache-2.0
// The words of a bad-input message (modern/bad_input_text.h).
#include "modern/bad_input_text.h"

#include <cstdio>

namespace vantrel {

// Picks the message in this order: `unmappable` wins over `kind`, then a UTF-16 surrogate, then a
// byte sequence. Every snprintf is bounded by the 64 bytes of `out`.
std::size_t bad_input_text(char (&out)[kBadInputTextMax], input_kind kind, bool unmappable,
                           char32_t code_point, const unsigned char* bytes, std::size_t count,
                           const char* surrogate_prefix) {
    int n = 0;
    if (unmappable) {
        n = std::snprintf(out, sizeof out, "U+%04X has no GBK form",
                          static_cast<unsigned>(code_point));
    } else if (kind == input_kind::utf16) {
        n = std::snprintf(out, sizeof out, "malformed UTF-16: unpaired surrogate %.2s%04X",
                          surrogate_prefix, static_cast<unsigned>(code_point));
    } else {
        n = std::snprintf(out, sizeof out, "%s",
                          kind == input_kind::gbk       ? "invalid GBK sequence"
                          : kind == input_kind::gb18030 ? "invalid GB18030 sequence"
                                                        : "malformed UTF-8");
        // 24 letters and at most four " XX": the text always fits.
        for (std::size_t k = 0; k < count && k < 4 && n > 0; ++k) {
            // Each byte adds three characters at out + n. For example, bytes 81 20 after "invalid
            // GBK sequence" (20 characters) give n = 23, then 26. The n > 0 test stops the loop
            // once a write has failed.
            n += std::snprintf(out + n, sizeof out - static_cast<std::size_t>(n), " %02X",
                               static_cast<unsigned>(bytes[k]));
        }
    }
    // A negative n from snprintf becomes 0, so the string overload then builds an empty string.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace vantrel
