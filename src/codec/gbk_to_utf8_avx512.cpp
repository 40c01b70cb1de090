// SPDX-License-Identifier: Apache-2.0
// GBK text to the library's UTF-8, AVX-512 level (with VBMI, VBMI2 and
// BMI2) of the long run of a text: 32 input bytes a step, without a branch
// on where ASCII and Chinese meet.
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
//   pairs' words are gathered from the table in the pairs' order, and one
//   byte permute puts the three bytes of each word in the pair's place. The
//   block's output is stored whole with a plain store: the bytes past it lie
//   inside what the rest of the text writes.
#include <cstdint>

#include "codec/avx512_intrinsics.h"
#include "codec/isa_target.h"
#include "codec/kernels.h"
#include "codec/pair_words.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

VANTREL_TARGET_AVX512_VBMI Cursor gbk_to_utf8_long_avx512(const unsigned char* p,
                                                          const unsigned char* end,
                                                          unsigned char* o) {
    constexpr std::uint64_t kEven = 0x55555555u;
    constexpr std::uint64_t kFirstSlots = 0x5555555555555555ull;
    // The c-th byte of the pairs' bytes is byte c % 3 of word c / 3.
    const __m512i kWordBytes = _mm512_set_epi8(
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 62, 61, 60, 58, 57, 56, 54, 53, 52, 50,
        49, 48, 46, 45, 44, 42, 41, 40, 38, 37, 36, 34, 33, 32, 30, 29, 28, 26, 25, 24, 22, 21, 20,
        18, 17, 16, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0);
    const __m512i low7 = _mm512_set1_epi32(0x7F);
    // While 64 or more input bytes remain they give at least 64 output
    // bytes: each 64-byte store lies inside the output.
    while (end - p >= 64) {
        __builtin_prefetch(o + 1024, 1, 3);
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const std::uint64_t high = static_cast<std::uint32_t>(_mm256_movemask_epi8(text));
        if (high == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), text);
            p += 32;
            o += 32;
            continue;
        }
        const std::uint64_t starts = high & ~(high << 1);
        // A run that starts at an even position turns to zeros (64-bit sums:
        // no carry is lost).
        const std::uint64_t even_runs = high & ~(high + (starts & kEven));
        std::uint64_t leads = (even_runs & kEven) | (high & ~even_runs & ~kEven);
        // A lead byte at byte 31 starts the next block.
        const unsigned taken = 32 - static_cast<unsigned>(leads >> 31);
        leads &= 0x7FFFFFFFu;
        const std::uint64_t trails = leads << 1;
        const std::uint64_t ascii = ~(high | trails) & _bzhi_u64(~0ull, taken);
        const unsigned count = static_cast<unsigned>(__builtin_popcountll(leads));
        const unsigned length = taken + count;

        const std::uint64_t slots = _bzhi_u64(kFirstSlots, 2 * taken) | _pdep_u64(leads, ~kFirstSlots);
        const std::uint64_t ascii_out = _pext_u64(_pdep_u64(ascii, kFirstSlots), slots);
        const __m512i packed = _mm512_zextsi256_si512(
            _mm256_maskz_compress_epi8(static_cast<__mmask32>(ascii), text));
        const __m512i placed_ascii = _mm512_maskz_expand_epi8(ascii_out, packed);

        // Table indices of the pairs, in order: (lead - 0x80) * 256 + trail.
        const __m512i lead_bytes = _mm512_cvtepu8_epi32(_mm256_castsi256_si128(
            _mm256_maskz_compress_epi8(static_cast<__mmask32>(leads), text)));
        const __m512i trail_bytes = _mm512_cvtepu8_epi32(_mm256_castsi256_si128(
            _mm256_maskz_compress_epi8(static_cast<__mmask32>(trails), text)));
        const __m512i index =
            _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(lead_bytes, low7), 8), trail_bytes);
        const __m512i words = _mm512_mask_i32gather_epi32(
            _mm512_setzero_si512(), static_cast<__mmask16>(_bzhi_u32(0xFFFFu, count)), index,
            kPairWords.word, 4);
        const std::uint64_t pair_out = _bzhi_u64(~0ull, length) & ~ascii_out;
        const __m512i result = _mm512_mask_permutexvar_epi8(
            placed_ascii, pair_out, _mm512_maskz_expand_epi8(pair_out, kWordBytes), words);
        _mm512_storeu_si512(o, result);
        p += taken;
        o += length;
    }
    return {p, o};
}

}  // namespace codec
}  // namespace vantrel
#endif
