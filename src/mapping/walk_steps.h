// SPDX-License-Identifier: Apache-2.0
// The steps shared by the mapping walks: word-wide loads, the store of a
// character, the ASCII skip.
#ifndef VANTREL_MAPPING_WALK_STEPS_H
#define VANTREL_MAPPING_WALK_STEPS_H

#include <cstdint>
#include <cstring>

#include "generic/unaligned.h"

namespace vantrel {
namespace mapping {

using codec::kLittleEndian;

// Eight bytes with the first one in the low bits.
inline std::uint64_t load8(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return kLittleEndian ? word : __builtin_bswap64(word);
}

// Stores a character given as lead << 8 | trail.
inline void store_pair(unsigned char* p, unsigned pair) {
    p[0] = static_cast<unsigned char>(pair >> 8);
    p[1] = static_cast<unsigned char>(pair);
}

// The first byte at or after p that is not ASCII, or end. In place, ASCII
// stays as it is, so the run is only read, eight bytes at a time.
inline unsigned char* skip_ascii(unsigned char* p, unsigned char* end) {
    while (end - p >= 8) {
        const std::uint64_t high = load8(p) & 0x8080808080808080ull;
        if (high != 0) return p + static_cast<unsigned>(__builtin_ctzll(high)) / 8;
        p += 8;
    }
    while (p < end && *p < 0x80) ++p;
    return p;
}

}  // namespace mapping
}  // namespace vantrel

#endif  // VANTREL_MAPPING_WALK_STEPS_H
