// SPDX-License-Identifier: Apache-2.0
// The single-character steps shared by the exported codecs and the text
// converters: code page 936 pair <-> UTF-16 unit <-> three-byte form.
#ifndef VANTREL_LEGACY_CHAR_CODECS_H
#define VANTREL_LEGACY_CHAR_CODECS_H

#include <cstdint>

#include "generic/code_layout.h"
#include "generic/unaligned.h"
#include "tables/codepage.h"

namespace vantrel {
namespace codec {

// Writes the code page 936 bytes of `unit` and returns how many (1 or 2).
// For a one-byte result out[1] is left as it was.
inline int unit_to_gbk(unsigned char* out, std::uint16_t unit) {
    const std::uint16_t code = tables::cp936_encode(unit);
    if (code < 0x100) {
        out[0] = static_cast<unsigned char>(code);
        return 1;
    }
    out[0] = static_cast<unsigned char>(code >> 8);
    out[1] = static_cast<unsigned char>(code & 0xFF);
    return 2;
}

// 1110xxxx 10xxxxxx 10xxxxxx, for every unit 0x0000-0xFFFF.
inline void unit_to_utf8(unsigned char* out, std::uint16_t unit) {
    out[0] = static_cast<unsigned char>(0xE0 | (unit >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
}

// The three bytes of unit_to_utf8 in the low three bytes of a word, first
// byte at the lowest address when stored in the machine's order; the fourth
// byte is zero. Lets a converter write 4 bytes and advance 3.
constexpr std::uint32_t unit_to_utf8_word(std::uint32_t unit) {
    const std::uint32_t b0 = 0xE0u | (unit >> 12);
    const std::uint32_t b1 = 0x80u | ((unit >> 6) & 0x3Fu);
    const std::uint32_t b2 = 0x80u | (unit & 0x3Fu);
    return kLittleEndian ? (b0 | b1 << 8 | b2 << 16) : (b0 << 24 | b1 << 16 | b2 << 8);
}

// Inverse of unit_to_utf8; the marker bits are not examined.
inline std::uint16_t utf8_to_unit(unsigned char b0, unsigned char b1, unsigned char b2) {
    return static_cast<std::uint16_t>(((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu));
}

// utf8_to_unit of the three bytes at p, as the UTF-8 to GBK loops take a
// sequence's unit at the plain level.
struct UnitOfThreeBytes {
    VANTREL_ALWAYS_INLINE std::uint16_t operator()(const unsigned char* p) const {
        return utf8_to_unit(p[0], p[1], p[2]);
    }
};

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_LEGACY_CHAR_CODECS_H
