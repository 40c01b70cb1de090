// SPDX-License-Identifier: Apache-2.0
#include "bad_input_text.h"

#include <cstdio>

#include "fd_io.h"
#include "modern/bad_input_text.h"

namespace vantrel {
namespace cli {
namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::string describe_bad_input(InputKind kind, const bad_input& error, bool unmappable,
                               std::string_view after, bool at_end) {
    const std::string end = at_end ? " at the end of the input" : "";
    switch (kind) {
        case InputKind::Gbk:
            return bad_input_text(input_kind::gbk, unmappable, error.code_point, error.bytes,
                                  error.byte_count) +
                   (unmappable ? "" : end);
        case InputKind::Utf8: {
            if (unmappable) {
                return bad_input_text(input_kind::utf8, true, error.code_point, nullptr, 0);
            }
            // The maximal subpart that is bad, then the continuation bytes
            // that follow it (C0 80, ED A0 80: a reader takes them as part
            // of the same damage), or else the byte that cut it short
            // (E4 B8 41).
            unsigned char shown[4];
            std::size_t count = 0;
            const std::size_t length = error.length < 4 ? error.length : 4;
            if (after.empty()) {
                count = error.byte_count;
                for (std::size_t k = 0; k < count; ++k) shown[k] = error.bytes[k];
            } else {
                for (; count < length; ++count) shown[count] = error.bytes[count];
                for (const char c : after) {
                    const auto b = static_cast<unsigned char>(c);
                    if (count == 4) break;
                    if (is_continuation(b)) {
                        shown[count++] = b;
                        continue;
                    }
                    if (count == length && error.byte_count > length) shown[count++] = b;
                    break;
                }
            }
            // Only a sequence with a proper lead byte can be cut short.
            const bool cut = error.bytes[0] >= 0xC2 && error.bytes[0] <= 0xF4;
            return bad_input_text(input_kind::utf8, false, 0, shown, count) + (cut ? end : "");
        }
        case InputKind::Gb18030: {
            // A code cut by the end shows only its own bytes, the last a
            // lead byte or a digit (81, 81 30, 81 30 81).
            const std::size_t n = error.byte_count;
            const unsigned char b = n != 0 ? error.bytes[n - 1] : 0;
            const bool cut = n == error.length && n < 4 && ((b >= 0x81 && b <= 0xFE) ||
                                                            (n > 1 && b >= 0x30 && b <= 0x39));
            return bad_input_text(input_kind::gb18030, false, 0, error.bytes, n) +
                   (cut ? end : "");
        }
        case InputKind::Utf16:
            return bad_input_text(input_kind::utf16, unmappable, error.code_point, nullptr, 0,
                                  "U+");
    }
    return "bad input";
}

std::string bytes_after(int fd, std::string_view at_hand, bool input_ended) {
    std::string after(at_hand.substr(0, kBytesShownAfter));
    if (after.size() < kBytesShownAfter && !input_ended) {
        unsigned char more[kBytesShownAfter];
        const long got = read_full(fd, more, kBytesShownAfter - after.size());
        if (got > 0) after.append(reinterpret_cast<const char*>(more), static_cast<std::size_t>(got));
    }
    return after;
}

std::string describe_odd_byte(unsigned char byte) {
    char text[64];
    std::snprintf(text, sizeof text, "malformed UTF-16: a lone byte %02X at the end of the input",
                  static_cast<unsigned>(byte));
    return text;
}

}  // namespace cli
}  // namespace vantrel
