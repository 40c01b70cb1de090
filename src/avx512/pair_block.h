// SPDX-License-Identifier: Apache-2.0
// The vector steps shared by the AVX-512 block loops from GBK: 32 bytes of
// GBK text that start at a character, their lead bytes found at once, and
// for GBK to UTF-8 (the library's three-byte form and standard UTF-8),
// with every character ASCII or a pair whose UTF-8 form is three bytes,
// turned into their UTF-8 bytes in one vector.
//
// - Which bytes are lead bytes follows from the high bits alone: a byte of
//   0x80 or above at a character's start takes the next byte, whatever it
//   is, so every run of high bytes starts at a character and its lead bytes
//   are those at an even distance from the run's start. One addition finds
//   the runs that start at an even position. A lead byte at the block's
//   last byte starts the next block.
// - Where each byte goes (ASCII one byte, a pair three): every input byte
//   gets two slots, the first always used and the second only for a lead
//   byte; PEXT over the slots in use gives the output places of the ASCII
//   bytes, and the other output bytes are the pairs'.
// - The ASCII bytes go to their places by one compress and one expand; the
//   caller gathers the pairs' words (three UTF-8 bytes in the low three
//   bytes) from its table in the pairs' order, and one byte permute puts
//   the three bytes of each word in the pair's place.
#ifndef VANTREL_AVX512_PAIR_BLOCK_H
#define VANTREL_AVX512_PAIR_BLOCK_H

#include <immintrin.h>

#include <cstdint>

#include "dispatch/isa_target.h"
#include "generic/code_layout.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {
namespace pair_block {

// The lead bytes of 32 bytes that start at a character, from their high
// bits, and the bytes the block takes: all 32, or 31 when byte 31 is a lead
// byte (which then starts the next block).
struct Leads {
    std::uint64_t leads;
    unsigned taken;
};

VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline Leads find_leads(std::uint64_t high) {
    constexpr std::uint64_t kEven = 0x55555555u;
    const std::uint64_t starts = high & ~(high << 1);
    // A run that starts at an even position turns to zeros (64-bit sums: no
    // carry is lost).
    const std::uint64_t even_runs = high & ~(high + (starts & kEven));
    const std::uint64_t leads = (even_runs & kEven) | (high & ~even_runs & ~kEven);
    return {leads & 0x7FFFFFFFu, 32 - static_cast<unsigned>(leads >> 31)};
}

// The lead bytes among `leads` whose next byte is 30-39.
VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline std::uint64_t digit_follows(
    __m256i text, std::uint64_t leads) {
    const std::uint64_t digits = _mm256_cmpgt_epi8_mask(text, _mm256_set1_epi8(0x2F)) &
                                 _mm256_cmpgt_epi8_mask(_mm256_set1_epi8(0x3A), text);
    return leads & digits >> 1;
}

// The table indices of the pairs that start at `leads`, in order, in 32-bit
// lanes: (lead - 0x80) * 256 + trail.
VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline __m512i pair_indices(__m256i text,
                                                                            std::uint64_t leads) {
    // Word k = byte k << 8 | byte k + 1, for k = 0 to 31 (byte 32 is zero),
    // then the words at the lead bytes, in order.
    const __m512i kPairBytes = _mm512_set_epi8(
        31, 32, 30, 31, 29, 30, 28, 29, 27, 28, 26, 27, 25, 26, 24, 25, 23, 24, 22, 23, 21, 22,
        20, 21, 19, 20, 18, 19, 17, 18, 16, 17, 15, 16, 14, 15, 13, 14, 12, 13, 11, 12, 10, 11,
        9, 10, 8, 9, 7, 8, 6, 7, 5, 6, 4, 5, 3, 4, 2, 3, 1, 2, 0, 1);
    const __m512i words = _mm512_permutexvar_epi8(kPairBytes, _mm512_zextsi256_si512(text));
    const __m512i codes = _mm512_maskz_compress_epi16(static_cast<__mmask32>(leads), words);
    return _mm512_maskz_sub_epi32(0xFFFF, _mm512_cvtepu16_epi32(_mm512_castsi512_si256(codes)),
                                  _mm512_set1_epi32(0x8000));
}

// The lanes of the first `count` pairs.
VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline __mmask16 first_lanes(unsigned count) {
    return static_cast<__mmask16>(_bzhi_u32(0xFFFFu, count));
}

struct Block {
    unsigned taken;          // input bytes the block takes: 31 or 32
    unsigned length;         // output bytes it gives
    unsigned count;          // its pairs
    __m512i index;           // their table indices (pair_indices)
    __m512i placed_ascii;    // its ASCII bytes in their output places, zeros elsewhere
    std::uint64_t pair_out;  // the output bytes that are the pairs'
};

// The UTF-8 block of the 32 bytes `text` (at least one of them 0x80 or
// above), whose high bits are `high`.
VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline Block analyse(__m256i text,
                                                                     std::uint64_t high) {
    constexpr std::uint64_t kFirstSlots = 0x5555555555555555ull;
    const auto [leads, taken] = find_leads(high);
    const std::uint64_t ascii = ~(high | leads << 1) & _bzhi_u64(~0ull, taken);
    const unsigned count = static_cast<unsigned>(__builtin_popcountll(leads));
    const unsigned length = taken + count;

    const std::uint64_t slots = _bzhi_u64(kFirstSlots, 2 * taken) | _pdep_u64(leads, ~kFirstSlots);
    const std::uint64_t ascii_out = _pext_u64(_pdep_u64(ascii, kFirstSlots), slots);
    const __m512i packed = _mm512_zextsi256_si512(
        _mm256_maskz_compress_epi8(static_cast<__mmask32>(ascii), text));
    return {taken,
            length,
            count,
            pair_indices(text, leads),
            _mm512_maskz_expand_epi8(ascii_out, packed),
            _bzhi_u64(~0ull, length) & ~ascii_out};
}

// The lanes of the block's pairs.
VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline __mmask16 pair_lanes(const Block& b) {
    return first_lanes(b.count);
}

// The block's UTF-8 bytes, given the pairs' words in its pair lanes; zeros
// after them.
VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline __m512i output(const Block& b,
                                                                       __m512i words) {
    // The c-th byte of the pairs' bytes is byte c % 3 of word c / 3.
    const __m512i kWordBytes = _mm512_set_epi8(
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 62, 61, 60, 58, 57, 56, 54, 53, 52, 50, 49,
        48, 46, 45, 44, 42, 41, 40, 38, 37, 36, 34, 33, 32, 30, 29, 28, 26, 25, 24, 22, 21, 20, 18,
        17, 16, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0);
    return _mm512_mask_permutexvar_epi8(b.placed_ascii, b.pair_out,
                                        _mm512_maskz_expand_epi8(b.pair_out, kWordBytes), words);
}

}  // namespace pair_block
}  // namespace codec
}  // namespace vantrel
#endif

#endif  // VANTREL_AVX512_PAIR_BLOCK_H
