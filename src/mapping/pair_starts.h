// SPDX-License-Identifier: Apache-2.0
// Where the double-byte characters of a 64-byte block start, found for the
// whole block at once with masks, so that a walk over mixed ASCII and Han
// text takes no branch per run of either.
#ifndef VANTREL_MAPPING_PAIR_STARTS_H
#define VANTREL_MAPPING_PAIR_STARTS_H

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mapping/walk_steps.h"

namespace vantrel {
namespace mapping {

constexpr std::size_t kBlockBytes = 64;

// Bit i set when byte i of the block at p is a lead byte 0x81-0xFE.
inline std::uint64_t lead_range_mask(const unsigned char* p) {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    // As signed bytes, 0x81-0xFE are -127 to -2.
    const __m128i below = _mm_set1_epi8(-128);
    const __m128i above = _mm_set1_epi8(-1);
    for (unsigned k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i in = _mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmpgt_epi8(above, v));
        mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(in)))
                << (16 * k);
    }
#else
    for (unsigned k = 0; k < 8; ++k) {
        const std::uint64_t word = load8(p + 8 * k);
        // The high bit of each byte that is 0x81-0xFE: high bit set, low
        // seven bits neither 0x00 nor 0x7F (no sum carries out of its byte).
        const std::uint64_t low7 = word & 0x7F7F7F7F7F7F7F7Full;
        const std::uint64_t in = word & (low7 + 0x7F7F7F7F7F7F7F7Full) &
                                 ~(low7 + 0x0101010101010101ull) & 0x8080808080808080ull;
        // Gathers the eight high bits, byte j's into bit j.
        const std::uint64_t bits = ((in >> 7) * 0x0102040810204080ull) >> 56;
        mask |= bits << (8 * k);
    }
#endif
    return mask;
}

// The bytes of a block that start a double-byte character, given its
// lead-range bytes, when the block starts at a character. A lead byte is
// always taken with the byte after it, so within each run of lead-range bytes
// the characters start at the run's first byte and every second byte after
// it; a byte outside the range starts none (the last lead of an odd run takes
// it as its trail, and it could not start a character anyway).
inline std::uint64_t pair_starts(std::uint64_t leads) {
    constexpr std::uint64_t kEven = 0x5555555555555555ull;
    const std::uint64_t run_firsts = leads & ~(leads << 1);
    // Adding a run's first bit carries through the run: the runs that begin
    // at even offsets clear, the others stay.
    const std::uint64_t even_runs = leads & ~(leads + (run_firsts & kEven));
    return (even_runs & kEven) | (leads & ~even_runs & ~kEven);
}

}  // namespace mapping
}  // namespace vantrel

#endif  // VANTREL_MAPPING_PAIR_STARTS_H
