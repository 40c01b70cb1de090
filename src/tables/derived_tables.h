// SPDX-License-Identifier: Apache-2.0
// The tables derived from the generated code page 936 tables, each in the
// shape one converter's fast path reads. All are computed by the compiler
// in tables/cp936_tables.cpp, the one file that reads the generated tables,
// so that none can drift from them. Indexed like the decode table where
// they describe pairs: (lead - 0x80) * 256 + trail, the big-endian value of
// the pair minus 0x8000.
#ifndef VANTREL_TABLES_DERIVED_TABLES_H
#define VANTREL_TABLES_DERIVED_TABLES_H

#include <cstddef>
#include <cstdint>

#include "generic/visibility.h"

namespace vantrel {
namespace codec {

// The legacy three-byte form of every pair whose first byte is 0x80 or
// above, in the low three bytes of a word (first byte at the lowest address
// when stored in the machine's order, fourth byte zero): 32,768 words
// (128 KB).
struct PairWords {
    std::uint32_t word[128 * 256];
};
extern const PairWords kPairWords VANTREL_HIDDEN;

// The legacy UTF-16 unit of every byte pair, indexed by the pair's two
// bytes as a little-endian 16-bit word (first byte in the low half, so
// that a little-endian machine indexes by the word it loads, with no byte
// swap): the first byte itself when it is below 0x80, else the decode
// table's unit. 65,536 units (128 KB).
struct PairWordUnits {
    std::uint16_t unit[65536];
};
extern const PairWordUnits kPairWordUnits VANTREL_HIDDEN;

namespace standard {

constexpr std::size_t kPairCount = 128 * 256;

// The code page's unit of every pair that is one character, 0 for the
// others: lead 80 or FF (characters of one byte), or a trail byte outside
// 40-7E and 80-FE. 32,768 units (64 KB).
struct PairUnits {
    std::uint16_t unit[kPairCount];
};
extern const PairUnits kPairUnits VANTREL_HIDDEN;

// The shortest UTF-8 form of every pair's unit as a word for a 4-byte
// store: its bytes in memory order, then its length (2 or 3) in the fourth
// byte; 0 for a pair that is not one character. 32,768 words (128 KB).
struct Utf8PairWords {
    std::uint32_t word[kPairCount];
};
extern const Utf8PairWords kUtf8PairWords VANTREL_HIDDEN;

// For each code point from U+0800 up with a two-byte GBK code, that code
// as a 16-bit word whose bytes lie in memory order (lead first), so that it
// is stored as is; 0 for every other code point: below U+0800 (a
// three-byte form of one is overlong; two-byte characters are looked up
// elsewhere), surrogates, one-byte codes, and no GBK form. 65,536 words
// (128 KB), shared by the standard encoders' fast paths.
struct FastCodes {
    std::uint16_t code[65536];
};
extern const FastCodes kFast VANTREL_HIDDEN;

// The same three tables for GB18030 (tables/gb18030_tables.cpp), whose
// two-byte codes are the code page's but for a few: a pair led by 80 or FF,
// or with a trail byte 30-39 (the start of a four-byte code), is no
// character here, and the six two-byte codes of characters above U+FFFF
// have no unit (the character-at-a-time step reads them, tables/gb18030.h).
extern const PairUnits kGb18030PairUnits VANTREL_HIDDEN;
extern const Utf8PairWords kGb18030Utf8PairWords VANTREL_HIDDEN;
extern const FastCodes kGb18030Fast VANTREL_HIDDEN;

}  // namespace standard
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_TABLES_DERIVED_TABLES_H
