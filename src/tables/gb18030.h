// SPDX-License-Identifier: Apache-2.0
// GB18030 lookups: the tables of src/tables/gb18030_tables.cpp, built from
// the generated GB18030 data (tools/gen_gb18030_tables.py) over the code
// page 936 decode table, and the one-character lookups over them.
#ifndef VANTREL_TABLES_GB18030_H
#define VANTREL_TABLES_GB18030_H

#include <cstddef>
#include <cstdint>

#include "generic/visibility.h"
#include "tables/derived_tables.h"

namespace vantrel {
namespace tables {
namespace gb18030 {

// Trail bytes of a two-byte code: 40-7E and 80-FE (index trail - 0x40; the
// unused 7F and FF columns hold 0).
constexpr std::size_t kTrailColumns = 0xFF - 0x40 + 1;

// BMP encode: the two-byte code (lead << 8 | trail) of a code point, the
// 2005 one-way forms included; 0 when its form has one or four bytes.
struct EncodeTable {
    std::uint16_t code[65536];
};
extern const EncodeTable kEncodeBmp VANTREL_HIDDEN;

// A run of four-byte codes of the BMP: `count` consecutive linear indices
// from `linear` map to consecutive code points from `cp`.
struct range {
    std::uint16_t linear;
    std::uint16_t cp;
    std::uint16_t count;
};

// The dense Latin area of the four-byte codes, looked up directly: the code
// point of each linear index below kLowLinearCount (0 where none maps), and
// the linear index of each code point from kLowCpFirst below kLowCpEnd
// (meaningful where the code point has a four-byte form).
constexpr std::uint32_t kLowLinearCount = 512;
constexpr char16_t kLowCpFirst = 0x80;
constexpr char16_t kLowCpEnd = 0x280;
struct LowLinearCodePoints {
    std::uint16_t cp[kLowLinearCount];
};
struct LowCodePointLinears {
    std::uint16_t linear[kLowCpEnd - kLowCpFirst];
};
extern const LowLinearCodePoints kLowLinearCp VANTREL_HIDDEN;
extern const LowCodePointLinears kLowCpLinear VANTREL_HIDDEN;

// The code point of a four-byte BMP code's linear index (0 .. 39419), the
// 2005 one-way forms included; 0 when it maps to nothing.
char32_t four_byte_bmp(std::uint32_t linear) noexcept VANTREL_HIDDEN;

// The range that holds a BMP code point's four-byte form, or one of count 0
// when it has none.
range four_byte_range(char16_t cp) noexcept VANTREL_HIDDEN;

// The range that holds a four-byte BMP code's linear index, or one of
// count 0 (the 2005 one-way forms are in none).
range four_byte_range_of_linear(std::uint32_t linear) noexcept VANTREL_HIDDEN;

// The linear index of a BMP code point's four-byte form; -1 when it has none.
std::int32_t four_byte_linear(char16_t cp) noexcept VANTREL_HIDDEN;

// The two-byte code of a code point above U+FFFF that has one (FE51 is
// U+20087), 0 otherwise.
std::uint16_t supplementary_two_byte(char32_t cp) noexcept VANTREL_HIDDEN;

// Four-byte linear indices: codes 81 30 81 30 .. 84 31 A4 39 hold the BMP,
// 90 30 81 30 onwards hold U+10000 + n.
constexpr std::uint32_t kBmpLinearCount = 39420;
constexpr std::uint32_t kSupplementaryLinear = 189000;  // of 90 30 81 30

// The character above U+FFFF of a two-byte code (FE51 is U+20087), 0 for
// any other code.
char32_t supplementary_of_two_byte(std::uint16_t code) noexcept VANTREL_HIDDEN;

// The code point of a pair led by 81-FE with a trail byte (40-7E, 80-FE),
// 0 when it maps to nothing.
inline char32_t two_byte(unsigned char lead, unsigned char trail) {
    const std::uint16_t unit =
        codec::standard::kGb18030PairUnits.unit[(static_cast<unsigned>(lead) - 0x80u) * 256u + trail];
    if (unit != 0) return unit;
    return supplementary_of_two_byte(static_cast<std::uint16_t>(lead << 8 | trail));
}

}  // namespace gb18030
}  // namespace tables
}  // namespace vantrel

#endif  // VANTREL_TABLES_GB18030_H
