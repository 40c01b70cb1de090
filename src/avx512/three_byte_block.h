// SPDX-License-Identifier: Apache-2.0
// The vector steps shared by the AVX-512 block loops of UTF-8 to GBK (the
// library's three-byte form and standard UTF-8): a 64-byte block whose
// three-byte sequences start at the bits of `firsts`, with whole sequences
// only, turned into its GBK bytes in one vector. (The UTF-16 to GBK loop
// uses its table lookup, `entries`.)
#ifndef VANTREL_AVX512_THREE_BYTE_BLOCK_H
#define VANTREL_AVX512_THREE_BYTE_BLOCK_H

#include <immintrin.h>

#include <cstdint>

#include "avx512/gather.h"
#include "dispatch/isa_target.h"
#include "generic/code_layout.h"
#include "generic/sequence_starts.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {
namespace three_byte_block {

// The sequences that lie whole inside a block, given its high bits (when it
// starts at a character): a sequence at byte 62 or 63 goes on past the
// block, which then ends before it.
struct Starts {
    std::uint64_t firsts;  // where they start
    std::uint64_t inside;  // the bytes the block takes
    unsigned taken;        // how many: 62, 63 or 64
};

VANTREL_TARGET_AVX512_VBMI2 VANTREL_ALWAYS_INLINE inline Starts starts_inside(std::uint64_t high) {
    const std::uint64_t firsts = sequence_starts(high);
    const auto taken = static_cast<unsigned>(_tzcnt_u64(firsts & ~0ull << 62));
    const std::uint64_t inside = _bzhi_u64(~0ull, taken);
    return {firsts & inside, inside, taken};
}

// The code points of the block's sequences, in their order, one in each
// 16-bit lane (up to 21).
VANTREL_TARGET_AVX512_VBMI2 VANTREL_ALWAYS_INLINE inline __m512i units(__m512i text,
                                                                      std::uint64_t firsts) {
    const __m512i low6 = _mm512_set1_epi16(0x3F);
    const __m512i b0 = _mm512_maskz_compress_epi8(firsts, text);
    const __m512i b1 = _mm512_maskz_compress_epi8(firsts << 1, text);
    const __m512i b2 = _mm512_maskz_compress_epi8(firsts << 2, text);
    return _mm512_or_si512(
        _mm512_or_si512(
            _mm512_slli_epi16(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(b0)), 12),
            _mm512_slli_epi16(_mm512_and_si512(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(b1)), low6),
                              6)),
        _mm512_and_si512(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(b2)), low6));
}

// The entries of a 65,536-entry table of 16-bit words for sixteen code
// points (one in each 32-bit lane), in the lanes of `lanes`. The gather
// reads the 4 bytes that end with the entry: the entries of the code point
// before and of this one (of 0 and 1 for code point 0, whose entry is then
// wrong: callers refuse code point 0 by its entry, which no table here
// gives a two-byte code), always inside the table.
VANTREL_TARGET_AVX512_VBMI2 VANTREL_ALWAYS_INLINE inline __m512i entries16(
    const std::uint16_t* table, __m512i points, __mmask16 lanes) {
    const __m512i offsets = _mm512_maskz_sub_epi32(_mm512_test_epi32_mask(points, points),
                                                   _mm512_slli_epi32(points, 1), _mm512_set1_epi32(2));
    const __m512i pairs =
        gather16<1>(table, offsets, lanes);
    return _mm512_srli_epi32(pairs, 16);
}

// How the entries of a block's code points are read from the table.
enum class Lookup {
    // Sixteen at a time by gathers.
    gathers,
    // One at a time by scalar loads, four put together in a 64-bit word and
    // the words in a vector. On AMD Zen 5 the legacy loop took 48 µs on the
    // benchmark's 110 KB of Chinese with gathers, 32 µs so, 46 µs with the
    // entries stored one by one and loaded back as a vector (a load that
    // its own stores cannot forward to waits for them to be written), and
    // 14 µs with no lookup at all.
    loads,
};

// The entries of up to kMost code points (16-bit lanes, code point 0 in
// the lanes past the caller's count), in 16-bit lanes, by scalar loads.
template <unsigned kMost>
VANTREL_TARGET_AVX512_VBMI2 VANTREL_ALWAYS_INLINE inline __m512i entries_by_loads(
    const std::uint16_t* table, __m512i points) {
    static_assert(kMost <= 32, "one vector of 16-bit lanes");
    constexpr unsigned kWords = (kMost + 3) / 4;
    // Unaligned: a stack array's alignment above 16 is not kept by every
    // compiler this builds with (mingw-w64 GCC).
    std::uint16_t at[32];
    _mm512_storeu_si512(at, points);
    std::uint64_t word[8] = {};
    for (unsigned j = 0; j < kWords; ++j) {
        word[j] = std::uint64_t{table[at[4 * j]]} | std::uint64_t{table[at[4 * j + 1]]} << 16 |
                  std::uint64_t{table[at[4 * j + 2]]} << 32 |
                  std::uint64_t{table[at[4 * j + 3]]} << 48;
    }
    const auto pair = [&word](unsigned j) VANTREL_TARGET_AVX512_VBMI2 {
        return _mm_insert_epi64(_mm_cvtsi64_si128(static_cast<long long>(word[j])),
                                static_cast<long long>(word[j + 1]), 1);
    };
    const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(0)), pair(2), 1);
    if (kWords <= 4) return _mm512_zextsi256_si512(low);
    const __m256i high = kWords <= 6 ? _mm256_castsi128_si256(pair(4))
                                     : _mm256_inserti128_si256(_mm256_castsi128_si256(pair(4)),
                                                               pair(6), 1);
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// The entries of `count` code points (16-bit lanes), in 16-bit lanes, by
// gathers.
VANTREL_TARGET_AVX512_VBMI2 VANTREL_ALWAYS_INLINE inline __m512i entries_by_gathers(
    const std::uint16_t* table, __m512i points, unsigned count) {
    __m512i result = _mm512_zextsi256_si512(_mm512_cvtepi32_epi16(
        entries16(table, _mm512_cvtepu16_epi32(_mm512_castsi512_si256(points)),
                  static_cast<__mmask16>(_bzhi_u32(0xFFFFu, count)))));
    if (count > 16) {
        const __m512i more =
            entries16(table, _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(points, 1)),
                      static_cast<__mmask16>(_bzhi_u32(0xFFFFu, count - 16)));
        result = _mm512_inserti64x4(result, _mm512_cvtepi32_epi16(more), 1);
    }
    return result;
}

// The entries of `count` code points (16-bit lanes, code point 0 in the
// lanes past it; at most kMost), in 16-bit lanes, read as kLookup says.
template <Lookup kLookup, unsigned kMost>
VANTREL_TARGET_AVX512_VBMI2 VANTREL_ALWAYS_INLINE inline __m512i entries(
    const std::uint16_t* table, __m512i points, unsigned count) {
    if constexpr (kLookup == Lookup::loads) {
        // Half the loads where at most half the lanes are taken (text with
        // ASCII between its characters): on the benchmark's `mixed`, on AMD
        // Zen 5, the mapping by character 9%, the UTF-16 to GBK loop 11%
        // and the UTF-8 to GBK loop 2% faster; a third size, a quarter,
        // made the UTF-8 to GBK loop slower again.
        constexpr unsigned kHalf = (kMost / 2 + 3) / 4 * 4;
        if (count <= kHalf) return entries_by_loads<kHalf>(table, points);
        return entries_by_loads<kMost>(table, points);
    } else {
        return entries_by_gathers(table, points, count);
    }
}

// The block's GBK bytes: the bytes of `inside` without each sequence's
// third byte, moved together, with the two bytes of each code (16-bit
// lanes, the lead byte in the low byte) in place of its first two; zeros
// after.
VANTREL_TARGET_AVX512_VBMI2 VANTREL_ALWAYS_INLINE inline __m512i output(__m512i text,
                                                                       std::uint64_t firsts,
                                                                       std::uint64_t inside,
                                                                       __m512i code_bytes) {
    const std::uint64_t kept = inside & ~(firsts << 2);
    const std::uint64_t code_places = _pext_u64(firsts | firsts << 1, kept);
    return _mm512_mask_expand_epi8(_mm512_maskz_compress_epi8(kept, text), code_places, code_bytes);
}

}  // namespace three_byte_block
}  // namespace codec
}  // namespace vantrel
#endif

#endif  // VANTREL_AVX512_THREE_BYTE_BLOCK_H
