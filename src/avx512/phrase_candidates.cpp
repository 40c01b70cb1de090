// SPDX-License-Identifier: Apache-2.0
// The scan of the mapping by phrase, AVX-512 level (with VBMI and VBMI2):
// a 64-byte block a step. Its characters are found at once (as
// mapping/pair_starts.h finds them); those followed by a double-byte
// character are compressed to byte positions, each position becomes the
// 32-bit key of its bigram through one two-register byte permute, and the
// keys' filter bits are gathered sixteen at a time. Only the characters whose
// bit is set are then looked up in the dictionary, one at a time.
#include "avx512/begin.h"

#include <cstddef>
#include <cstdint>

#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "generic/code_layout.h"
#include "mapping/pair_starts.h"
#include "tables/script_tables.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {
namespace {

// Bytes 0x81-0xFE, the lead bytes' range.
VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline std::uint64_t lead_range(__m512i bytes) {
    return _mm512_mask_cmple_epu8_mask(
        _mm512_cmpge_epu8_mask(bytes, _mm512_set1_epi8(static_cast<char>(0x81))), bytes,
        _mm512_set1_epi8(static_cast<char>(0xFE)));
}

// The lanes of the sixteen characters at the byte positions of `positions`
// (in the low bytes of its 32-bit lanes) whose bigram passes the filter.
VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline __mmask16 pass_filter(
    __m512i positions, __mmask16 lanes, __m512i text, __m512i next, const std::uint64_t* filter,
    __m128i shift) {
    // Byte k of each lane from byte position + (2, 3, 1, 0)[k]: the key
    // (lead - 0x81) << 24 | trail << 16 | second trail << 8 | second lead.
    const __m512i index = _mm512_add_epi32(_mm512_mullo_epi32(positions, _mm512_set1_epi32(0x01010101)),
                                           _mm512_set1_epi32(0x00010302));
    const __m512i key = _mm512_sub_epi32(_mm512_permutex2var_epi8(text, index, next),
                                         _mm512_set1_epi32(0x81000000));
    const __m512i bit = _mm512_srl_epi32(
        _mm512_mullo_epi32(key, _mm512_set1_epi32(static_cast<int>(tables::kPhraseHash))), shift);
    const __m512i words = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes,
                                                      _mm512_srli_epi32(bit, 5), filter, 4);
    return _mm512_mask_test_epi32_mask(
        lanes, words,
        _mm512_sllv_epi32(_mm512_set1_epi32(1), _mm512_and_si512(bit, _mm512_set1_epi32(31))));
}

}  // namespace

VANTREL_TARGET_AVX512_VBMI void phrase_candidates_avx512(const std::uint64_t* filter, unsigned bits,
                                                         const unsigned char* p,
                                                         std::size_t blocks,
                                                         std::uint64_t* starts,
                                                         std::uint64_t* candidates) {
    const __m512i iota = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50,
                                         49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36,
                                         35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22,
                                         21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7,
                                         6, 5, 4, 3, 2, 1, 0);
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(32 - bits));
    __m512i text = _mm512_loadu_si512(p);
    std::uint64_t leads = lead_range(text);
    std::uint64_t carry = 0;  // a character at the last byte of the block before
    for (std::size_t b = 0; b < blocks; ++b, p += 64) {
        const __m512i next = _mm512_loadu_si512(p + 64);
        const std::uint64_t next_leads = lead_range(next);
        const std::uint64_t block_starts = mapping::pair_starts(leads & ~carry);
        carry = block_starts >> 63;
        starts[b] = block_starts;
        // Characters followed by a lead byte, that is by a double-byte
        // character.
        const std::uint64_t followed = block_starts & (leads >> 2 | next_leads << 62);
        std::uint64_t found = 0;
        if (followed != 0) {
            const unsigned count = static_cast<unsigned>(__builtin_popcountll(followed));
            const __m512i positions = _mm512_maskz_compress_epi8(followed, iota);
            std::uint32_t lanes = pass_filter(
                _mm512_cvtepu8_epi32(_mm512_castsi512_si128(positions)),
                static_cast<__mmask16>(_bzhi_u32(0xFFFFu, count)), text, next, filter, shift);
            if (count > 16) {
                lanes |= static_cast<std::uint32_t>(pass_filter(
                             _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(positions, 1)),
                             static_cast<__mmask16>(_bzhi_u32(0xFFFFu, count - 16)), text, next,
                             filter, shift))
                         << 16;
            }
            found = _pdep_u64(lanes, followed);
        }
        candidates[b] = found;
        text = next;
        leads = next_leads;
    }
}

}  // namespace codec
}  // namespace vantrel
#endif

#include "avx512/end.h"
