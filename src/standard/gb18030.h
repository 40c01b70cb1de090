// SPDX-License-Identifier: Apache-2.0
// GB18030 one character at a time: reading one character or bad sequence
// from bytes, and writing the form of one code point. The conversion loops
// (standard/codes.h) and the streaming coders (src/modern/) are
// built on these two steps.
//
// Bad input follows the WHATWG gb18030 decoder: 80 and FF are bad on their
// own; a lead byte 81-FE followed by a byte that is neither a trail byte
// (40-7E, 80-FE) nor 30-39 is bad, and that byte is read again when it is
// ASCII; a four-byte code cut short by a byte out of its range is bad from
// its lead byte, and the bytes after the lead are read again; a well-formed
// code that maps to nothing is bad as a whole.
#ifndef VANTREL_STANDARD_GB18030_H
#define VANTREL_STANDARD_GB18030_H

#include <cstddef>
#include <cstdint>

#include "generic/unaligned.h"
#include "standard/kernel.h"
#include "tables/gb18030.h"

namespace vantrel {
namespace codec {
namespace standard {

// One character or bad sequence read from `avail` bytes at p (avail >= 1).
struct gb18030_char {
    char32_t cp;          // the character (when length > 0)
    int length;           // > 0: a character of that many bytes;
                          // < 0: bad, -length bytes consumed (one replacement);
                          // 0: the bytes are a start the end cuts short
    int shown;            // bad: the bytes that show why (the bad one included)
};

inline bool is_gb18030_digit(unsigned char b) { return b >= 0x30 && b <= 0x39; }
inline bool is_gb18030_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
inline bool is_gb18030_trail(unsigned char b) { return b >= 0x40 && b != 0x7F && b != 0xFF; }

// The code point of four-byte code p[0..3] (lead, digit, lead-range, digit),
// 0 when it maps to nothing.
inline char32_t gb18030_four_byte(const unsigned char* p) {
    const std::uint32_t linear =
        ((static_cast<std::uint32_t>(p[0] - 0x81) * 10 + (p[1] - 0x30)) * 126 + (p[2] - 0x81)) *
            10 + (p[3] - 0x30);
    if (linear < tables::gb18030::kBmpLinearCount) return tables::gb18030::four_byte_bmp(linear);
    if (linear >= tables::gb18030::kSupplementaryLinear &&
        linear - tables::gb18030::kSupplementaryLinear <= 0xFFFFF) {
        return 0x10000 + (linear - tables::gb18030::kSupplementaryLinear);
    }
    return 0;
}

// Reads the character at p. `final` says that the input ends after the
// `avail` bytes (a start cut short is then bad: all of it, one replacement).
inline gb18030_char read_gb18030(const unsigned char* p, std::size_t avail, bool final) {
    const unsigned char b0 = p[0];
    if (b0 < 0x80) return {b0, 1, 0};
    if (!is_gb18030_lead(b0)) return {0, -1, 1};
    const auto cut = [&]() -> gb18030_char {
        if (!final) return {0, 0, 0};
        return {0, -static_cast<int>(avail), static_cast<int>(avail)};
    };
    if (avail < 2) return cut();
    const unsigned char b1 = p[1];
    if (is_gb18030_digit(b1)) {
        if (avail < 3) return cut();
        if (!is_gb18030_lead(p[2])) return {0, -1, 3};
        if (avail < 4) return cut();
        if (!is_gb18030_digit(p[3])) return {0, -1, 4};
        const char32_t cp = gb18030_four_byte(p);
        if (cp == 0) return {0, -4, 4};
        return {cp, 4, 0};
    }
    if (is_gb18030_trail(b1)) {
        const char32_t cp = tables::gb18030::two_byte(b0, b1);
        if (cp != 0) return {cp, 2, 0};
    }
    // A byte that ends the sequence: read again when ASCII.
    return {0, b1 < 0x80 ? -1 : -2, 2};
}

// Four-byte codes come in rows of 1,260 linear indices that share their
// first two bytes (lead, 30-39); within a row, index r has the last two
// bytes 81 + r / 10 and 30 + r % 10.
constexpr std::uint32_t kFourByteRow = 1260;

// The first two bytes of the codes of a row, as a 16-bit value in memory
// order (lead byte first).
constexpr std::uint16_t four_byte_row_bytes(std::uint32_t row) {
    const unsigned lead = 0x81 + row / 10;
    const unsigned digit = 0x30 + row % 10;
    return static_cast<std::uint16_t>(kLittleEndian ? digit << 8 | lead : lead << 8 | digit);
}

// Writes the code at index r (below kFourByteRow) of the row whose first two
// bytes are `row_bytes` (four_byte_row_bytes), with one 4-byte store.
inline void write_four_byte_in_row(unsigned char* out, std::uint16_t row_bytes, std::uint32_t r) {
    const std::uint32_t tens = r * 6554 >> 16;  // r / 10 for r below 16,384
    const std::uint32_t third = 0x81 + tens;
    const std::uint32_t fourth = 0x30 + r - 10 * tens;
    store_u32(out, kLittleEndian ? fourth << 24 | third << 16 | row_bytes
                                 : std::uint32_t{row_bytes} << 16 | third << 8 | fourth);
}

// Writes the four-byte code of a linear index (lead, 30-39, 81-FE, 30-39).
inline void write_four_byte(unsigned char* out, std::uint32_t linear) {
    const std::uint32_t row = linear / kFourByteRow;
    write_four_byte_in_row(out, four_byte_row_bytes(row), linear - row * kFourByteRow);
}

// Writes the GB18030 form of a scalar value (never a surrogate): 1, 2 or 4
// bytes; returns the count. Every scalar value has a form.
inline int write_gb18030(unsigned char* out, char32_t cp) {
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    std::uint32_t linear;
    if (cp < 0x10000) {
        const std::uint16_t code = tables::gb18030::kEncodeBmp.code[cp];
        if (code != 0) {
            out[0] = static_cast<unsigned char>(code >> 8);
            out[1] = static_cast<unsigned char>(code);
            return 2;
        }
        linear = static_cast<std::uint32_t>(
            tables::gb18030::four_byte_linear(static_cast<char16_t>(cp)));
    } else {
        const std::uint16_t code = tables::gb18030::supplementary_two_byte(cp);
        if (code != 0) {
            out[0] = static_cast<unsigned char>(code >> 8);
            out[1] = static_cast<unsigned char>(code);
            return 2;
        }
        linear = tables::gb18030::kSupplementaryLinear + (cp - 0x10000);
    }
    write_four_byte(out, linear);
    return 4;
}

// U+FFFD's form, written for bad input when replacing.
constexpr unsigned char kGb18030Replacement[4] = {0x84, 0x31, 0xA4, 0x37};

}  // namespace standard
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_STANDARD_GB18030_H
