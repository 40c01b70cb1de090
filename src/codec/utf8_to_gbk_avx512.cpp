// SPDX-License-Identifier: Apache-2.0
// UTF-8 to GBK text, AVX-512 level (with VBMI2) of the long texts' loop: 64
// input bytes a step, without a branch on where ASCII and Chinese meet.
//
// - Which bytes start a sequence follows from the high bits: a byte of 0x80
//   or above at a character's start takes the next two bytes, so when every
//   run of high bytes is made of whole sequences, its first bytes are those
//   at a distance of 0, 3, 6... from the run's start. One addition per
//   residue of the position modulo 3 finds the runs that start there. A
//   sequence that goes past the block's end starts the next block.
// - The three bytes of each sequence are gathered by three compresses, the
//   units computed sixteen at a time, and their codes gathered from the
//   encode table.
// - The output is the block without each sequence's third byte (one
//   compress), with the code's two bytes put in place of the first two (one
//   expand and a blend), stored whole with a plain store: the bytes past
//   the block's output lie inside what the rest of the text writes.
// A block that is not all ASCII and whole three-byte sequences of two-byte
// characters (a one-byte code, the default character, a stray byte) goes
// through the AVX2-level loop instead.
#include <cstdint>

#include "codec/avx512_intrinsics.h"
#include "codec/code_layout.h"
#include "codec/isa_target.h"
#include "codec/kernels.h"
#include "codec/unaligned.h"
#include "codec/utf8_to_gbk_loops.h"
#include "platform/codepage.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

using namespace utf8_to_gbk_internal;

namespace {

// The unit taken by PEXT from the big-endian word at q: bits 0-3 of the
// first byte, 0-5 of the second and of the third.
VANTREL_TARGET_AVX512_VBMI2 VANTREL_ALWAYS_INLINE inline std::uint16_t pext_unit(
    const unsigned char* q) {
    return static_cast<std::uint16_t>(
        __builtin_ia32_pext_si(__builtin_bswap32(load_u32(q)), 0x0F3F3F00u));
}

// The AVX2-level loop (shifts by PEXT), while 64 bytes remain before end.
VANTREL_TARGET_AVX512_VBMI2 inline Cursor sequence_loop(const unsigned char* p,
                                                        const unsigned char* end,
                                                        unsigned char* o) {
    return convert_long_with(p, end, o, [](const unsigned char* q)
                                            VANTREL_TARGET_AVX512_VBMI2 { return pext_unit(q); });
}

// The codes of sixteen units (one in each 32-bit lane), in the lanes of
// `lanes`. The gather reads 4 bytes that end with the unit's entry: the
// entries of unit - 1 and unit (of 0 and 1 for unit 0, whose code has one
// byte and is refused anyway), inside the table.
VANTREL_TARGET_AVX512_VBMI2 inline __m512i encode16(__m512i units, __mmask16 lanes) {
    const __m512i offsets = _mm512_maskz_sub_epi32(_mm512_test_epi32_mask(units, units),
                                                   _mm512_slli_epi32(units, 1), _mm512_set1_epi32(2));
    const __m512i entries = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, offsets,
                                                        platform::cp936_internal::kEncode, 1);
    return _mm512_srli_epi32(entries, 16);
}

}  // namespace

VANTREL_TARGET_AVX512_VBMI2 Cursor utf8_to_gbk_long_avx512(const unsigned char* p,
                                                           const unsigned char* end,
                                                           unsigned char* o) {
    // Bits 0, 3, 6, ... 63, and the same shifted by one and by two.
    constexpr std::uint64_t kThirds = 0x9249249249249249ull;
    const __m512i low6 = _mm512_set1_epi16(0x3F);
    // While 128 or more input bytes remain, the 64 or more after this block
    // give at least 43 output bytes, and this block at least 22: each
    // 64-byte store lies inside the output.
    while (end - p >= 128) {
        __builtin_prefetch(p + 1024, 0, 0);
        __builtin_prefetch(o + 1024, 1, 3);
        const __m512i text = _mm512_loadu_si512(p);
        const std::uint64_t high = _mm512_movepi8_mask(text);
        if (high == 0) {
            _mm512_storeu_si512(o, text);
            p += 64;
            o += 64;
            continue;
        }
        const std::uint64_t starts = high & ~(high << 1);
        // A run that starts at the residue turns to zeros (a carry out of
        // bit 63 is lost with the run it ends).
        const std::uint64_t runs0 = high & ~(high + (starts & kThirds));
        const std::uint64_t runs1 = high & ~(high + (starts & kThirds << 1));
        const std::uint64_t runs2 = high & ~(high + (starts & kThirds << 2));
        std::uint64_t firsts = (runs0 & kThirds) | (runs1 & kThirds << 1) | (runs2 & kThirds << 2);
        // A sequence at byte 62 or 63 goes on past the block: the block ends
        // before it.
        const auto taken = static_cast<unsigned>(_tzcnt_u64(firsts & ~0ull << 62));
        const std::uint64_t inside = _bzhi_u64(~0ull, taken);
        firsts &= inside;
        const unsigned count = static_cast<unsigned>(__builtin_popcountll(firsts));
        bool whole = ((firsts << 1 | firsts << 2) & ~high & inside) == 0;

        // The units, in the sequences' order.
        const __m512i b0 = _mm512_maskz_compress_epi8(firsts, text);
        const __m512i b1 = _mm512_maskz_compress_epi8(firsts << 1, text);
        const __m512i b2 = _mm512_maskz_compress_epi8(firsts << 2, text);
        const __m512i units = _mm512_or_si512(
            _mm512_or_si512(
                _mm512_slli_epi16(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(b0)), 12),
                _mm512_slli_epi16(
                    _mm512_and_si512(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(b1)), low6), 6)),
            _mm512_and_si512(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(b2)), low6));
        __m512i codes = _mm512_zextsi256_si512(_mm512_cvtepi32_epi16(
            encode16(_mm512_cvtepu16_epi32(_mm512_castsi512_si256(units)),
                     static_cast<__mmask16>(_bzhi_u32(0xFFFFu, count)))));
        if (count > 16) {
            const __m512i more = encode16(_mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(units, 1)),
                                          static_cast<__mmask16>(_bzhi_u32(0xFFFFu, count - 16)));
            codes = _mm512_inserti64x4(codes, _mm512_cvtepi32_epi16(more), 1);
        }
        // Every code of two bytes (a one-byte code is below 0x100).
        whole = whole && _mm512_mask_cmplt_epu16_mask(_bzhi_u32(~0u, count), codes,
                                                      _mm512_set1_epi16(0x100)) == 0;
        if (!whole) {
            // This block through the sequence loop: it stops at a character
            // fewer than 64 bytes before p + 128, so past 64 bytes of it.
            const Cursor at = sequence_loop(p, p + 128, o);
            p = at.p;
            o = at.o;
            continue;
        }
        // Each code's lead byte first: swap the bytes of each 16-bit lane.
        const __m512i code_bytes = _mm512_or_si512(_mm512_slli_epi16(codes, 8),
                                                   _mm512_srli_epi16(codes, 8));
        const std::uint64_t kept = inside & ~(firsts << 2);
        const std::uint64_t code_places = _pext_u64(firsts | firsts << 1, kept);
        const __m512i result = _mm512_mask_expand_epi8(_mm512_maskz_compress_epi8(kept, text),
                                                       code_places, code_bytes);
        _mm512_storeu_si512(o, result);
        p += taken;
        o += taken - count;
    }
    return sequence_loop(p, end, o);
}

}  // namespace codec
}  // namespace vantrel
#endif
