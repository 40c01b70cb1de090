// SPDX-License-Identifier: Apache-2.0
// Where the three-byte sequences of a 64-byte block of UTF-8 start, from
// the block's high bits alone, for the AVX-512 block loops.
#ifndef VANTREL_GENERIC_SEQUENCE_STARTS_H
#define VANTREL_GENERIC_SEQUENCE_STARTS_H

#include <cstdint>

namespace vantrel {
namespace codec {

// Bits 0, 3, 6, ... 63; shifted by one and by two, the other residues.
constexpr std::uint64_t kThirds = 0x9249249249249249ull;

// The bytes of a block that start a sequence, given its high bits (bit k
// for byte k), when the block starts at a character and each run of high
// bytes is made of whole three-byte sequences (the caller checks the bytes
// at the places this gives): a run's first bytes lie at a distance of 0, 3,
// 6... from its start. A run that starts at a residue turns to zeros when
// its first bit is added (a carry out of bit 63 is lost with the run it
// ends).
inline std::uint64_t sequence_starts(std::uint64_t high) {
    const std::uint64_t starts = high & ~(high << 1);
    const std::uint64_t runs0 = high & ~(high + (starts & kThirds));
    const std::uint64_t runs1 = high & ~(high + (starts & kThirds << 1));
    const std::uint64_t runs2 = high & ~(high + (starts & kThirds << 2));
    return (runs0 & kThirds) | (runs1 & kThirds << 1) | (runs2 & kThirds << 2);
}

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_GENERIC_SEQUENCE_STARTS_H
