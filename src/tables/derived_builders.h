// SPDX-License-Identifier: Apache-2.0
// The entries of the derived tables (tables/derived_tables.h), computed by
// the compiler from a unit or a code: shared by the code page 936 tables and
// the GB18030 ones, so that both are laid out alike.
#ifndef VANTREL_TABLES_DERIVED_BUILDERS_H
#define VANTREL_TABLES_DERIVED_BUILDERS_H

#include <cstdint>

#include "generic/unaligned.h"
#include "standard/kernel.h"

namespace vantrel {
namespace codec {
namespace derived {

// A unit's standard UTF-8 form, bytes in memory order, then its length in
// the fourth byte; 0 for 0 (a non-character).
constexpr std::uint32_t utf8_pair_word(std::uint16_t u) {
    if (u == 0) return 0;
    unsigned char b[4] = {};
    b[3] = static_cast<unsigned char>(standard::write_utf8(b, static_cast<char16_t>(u)));
    const std::uint32_t b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3];
    return kLittleEndian ? (b0 | b1 << 8 | b2 << 16 | b3 << 24)
                         : (b0 << 24 | b1 << 16 | b2 << 8 | b3);
}

// The fast encoders' word for code point u whose code is `code` (lead << 8
// | trail for a two-byte code, below 0x100 otherwise): the two-byte code in
// memory order from U+0800 up, 0 for everything else.
constexpr std::uint16_t fast_code(std::size_t u, std::uint16_t code) {
    const bool two_byte = u >= 0x800 && code > 0xFF;
    const std::uint16_t in_order =
        kLittleEndian ? static_cast<std::uint16_t>(code << 8 | code >> 8) : code;
    return two_byte ? in_order : 0;
}

}  // namespace derived
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_TABLES_DERIVED_BUILDERS_H
