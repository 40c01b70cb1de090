// SPDX-License-Identifier: Apache-2.0
// The steps shared by the mapping walks: word-wide loads and stores, the
// ASCII skip, and four double-byte characters mapped at once.
#ifndef VANTREL_SCRIPT_WALK_STEPS_H
#define VANTREL_SCRIPT_WALK_STEPS_H

#include <cstdint>
#include <cstring>

namespace vantrel {
namespace script {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool kLittleEndian = false;
#else
constexpr bool kLittleEndian = true;
#endif

// Eight bytes with the first one in the low bits.
inline std::uint64_t load8(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return kLittleEndian ? word : __builtin_bswap64(word);
}

inline void store8(unsigned char* p, std::uint64_t word) {
    if (!kLittleEndian) word = __builtin_bswap64(word);
    std::memcpy(p, &word, sizeof word);
}

// Four bytes with the first one in the low bits.
inline std::uint32_t load4(const unsigned char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return kLittleEndian ? word : __builtin_bswap32(word);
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

// Whether each of the four bytes at even offsets of `word` (first byte in the
// low bits) is a lead byte 0x81-0xFE: its high bit is set and its low seven
// bits are neither 0x00 nor 0x7F. Every byte is worked on in a 16-bit lane,
// so no sum carries into the next one.
inline bool four_leads(std::uint64_t word) {
    const std::uint64_t leads = word & 0x00FF00FF00FF00FFull;
    const std::uint64_t low7 = leads & 0x007F007F007F007Full;
    const std::uint64_t ok =
        leads & (low7 + 0x007F007F007F007Full) & ~(low7 + 0x0001000100010001ull);
    return (ok & 0x0080008000800080ull) == 0x0080008000800080ull;
}

// The four pairs of `word`, whose bytes at even offsets are lead bytes, each
// replaced by its entry of `table` (platform/script_tables.h: every pair has
// one, itself where nothing changes). No branch depends on the text.
inline std::uint64_t map_four(const std::uint16_t* table, std::uint64_t word) {
    std::uint64_t mapped = 0;
    for (unsigned k = 0; k < 4; ++k) {
        const unsigned lead = static_cast<unsigned>(word >> (16 * k)) & 0xFFu;
        const unsigned trail = static_cast<unsigned>(word >> (16 * k + 8)) & 0xFFu;
        const unsigned pair = table[(lead - 0x81u) * 256u + trail];
        // lead, trail in memory order: lead in the low byte
        const std::uint64_t lane = (pair >> 8) | (pair & 0xFFu) << 8;
        mapped |= lane << (16 * k);
    }
    return mapped;
}

}  // namespace script
}  // namespace vantrel

#endif  // VANTREL_SCRIPT_WALK_STEPS_H
