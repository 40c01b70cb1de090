// SPDX-License-Identifier: Apache-2.0
// Tables of the code page's two-byte characters for the standard-form
// decoders, computed by the compiler from the generated code page 936
// decode table, so that they cannot drift from it. Each is indexed by
// (lead - 0x80) * 256 + trail, the big-endian value of the pair minus
// 0x8000, and holds 0 where the two bytes are not one character: lead 80
// or FF (characters of one byte), or a trail byte outside 40-7E and 80-FE.
// The computation checks that the decode table agrees with that trail
// rule, and stops the build if not.
#ifndef VANTREL_STANDARD_GBK_PAIRS_H
#define VANTREL_STANDARD_GBK_PAIRS_H

#include <cstddef>
#include <cstdint>

#include "generic/unaligned.h"

namespace vantrel {
namespace codec {
namespace standard {

constexpr std::size_t kPairCount = 128 * 256;

constexpr bool pair_is_character(unsigned lead, unsigned trail) {
    return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

// The code page's unit of every index: the generated table itself.
struct PairUnits {
    std::uint16_t unit[kPairCount];
};

constexpr PairUnits checked_pair_units() {
    PairUnits t{{
#include "tables/generated/cp936_decode.inc"
    }};
    for (std::size_t k = 0; k < kPairCount; ++k) {
        const bool character = pair_is_character(0x80 + static_cast<unsigned>(k >> 8),
                                                 static_cast<unsigned>(k & 0xFF));
        // Every character decodes to a unit of U+0080 or above (its UTF-8
        // form takes two or three bytes), and every non-character to U+003F.
        if (character ? t.unit[k] < 0x80 : (k >= 256 && k < 127 * 256 && t.unit[k] != 0x3F)) {
            throw "the code page 936 decode table disagrees with the trail byte rule";
        }
        if (!character) t.unit[k] = 0;
    }
    return t;
}

// Shortest UTF-8 form of a pair's unit as a word for a 4-byte store: its
// bytes in memory order, then its length (2 or 3) in the fourth byte; 0 for
// a non-character.
constexpr std::uint32_t utf8_pair_word(std::uint16_t u) {
    if (u == 0) return 0;
    std::uint32_t b[4] = {};
    if (u < 0x800) {
        b[0] = 0xC0u | (u >> 6u);
        b[1] = 0x80u | (u & 0x3Fu);
        b[3] = 2;
    } else {
        b[0] = 0xE0u | (u >> 12u);
        b[1] = 0x80u | ((u >> 6u) & 0x3Fu);
        b[2] = 0x80u | (u & 0x3Fu);
        b[3] = 3;
    }
    return kLittleEndian ? (b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24)
                         : (b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]);
}

// The length byte of a word (0 for a non-character).
constexpr unsigned utf8_word_length_of(std::uint32_t w) { return kLittleEndian ? w >> 24 : w & 0xFFu; }
inline unsigned utf8_word_length(std::uint32_t w) { return utf8_word_length_of(w); }

// Index of the pair at p, whose first byte is 80-FF.
inline std::size_t pair_index(const unsigned char* p) {
    return static_cast<std::size_t>(load_be16(p)) - 0x8000u;
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_STANDARD_GBK_PAIRS_H
