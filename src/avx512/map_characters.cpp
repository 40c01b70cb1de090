// SPDX-License-Identifier: Apache-2.0
// Character-by-character mapping in place, AVX-512 level (with VBMI2): a
// 64-byte block a step. The characters of the block are found at once (as
// mapping/pair_starts.h finds them), their lead and trail bytes gathered by
// two compresses, their new forms gathered from the table
// (avx512/table_gather.h), put back in
// place by two expands, and the block stored whole: its other bytes are
// written back as they were. A character at the block's last byte starts
// the next block.
#include "avx512/begin.h"

#include <cstdint>

#include "avx512/table_gather.h"
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "mapping/pair_starts.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

VANTREL_TARGET_AVX512_VBMI2 unsigned char* map_characters_long_avx512(const std::uint16_t* table,
                                                                      unsigned char* p,
                                                                      const unsigned char* end) {
    const __m512i first_lead = _mm512_set1_epi8(static_cast<char>(0x81));
    const __m512i last_lead = _mm512_set1_epi8(static_cast<char>(0xFE));
    const __m512i lead_base = _mm512_set1_epi32(0x81);
    while (end - p > 64) {
        const __m512i text = _mm512_loadu_si512(p);
        // Bytes 0x81-0xFE, the lead bytes' range.
        const std::uint64_t leads = _mm512_mask_cmple_epu8_mask(
            _mm512_cmpge_epu8_mask(text, first_lead), text, last_lead);
        if (leads == 0) {
            p += 64;
            continue;
        }
        std::uint64_t starts = mapping::pair_starts(leads);
        const unsigned step = 64 - static_cast<unsigned>(starts >> 63);
        starts &= ~(1ull << 63);
        const unsigned count = static_cast<unsigned>(__builtin_popcountll(starts));
        const __m512i lead_bytes = _mm512_maskz_compress_epi8(starts, text);
        const __m512i trail_bytes = _mm512_maskz_compress_epi8(starts << 1, text);
        // Index (lead - 0x81) * 256 + trail, sixteen characters at a time.
        const __m512i index_lo = _mm512_or_si512(
            _mm512_slli_epi32(_mm512_maskz_sub_epi32(
                                  0xFFFF, _mm512_cvtepu8_epi32(_mm512_castsi512_si128(lead_bytes)),
                                  lead_base),
                              8),
            _mm512_cvtepu8_epi32(_mm512_castsi512_si128(trail_bytes)));
        const __m512i new_lo = table_gather::entries16(
            table, index_lo, static_cast<__mmask16>(_bzhi_u32(0xFFFFu, count)));
        __m256i new_leads = _mm256_zextsi128_si256(_mm512_cvtepi32_epi8(_mm512_srli_epi32(new_lo, 8)));
        __m256i new_trails = _mm256_zextsi128_si256(_mm512_cvtepi32_epi8(new_lo));
        if (count > 16) {
            const __m512i index_hi = _mm512_or_si512(
                _mm512_slli_epi32(
                    _mm512_maskz_sub_epi32(
                        0xFFFF, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(lead_bytes, 1)),
                        lead_base),
                    8),
                _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(trail_bytes, 1)));
            const __m512i new_hi = table_gather::entries16(
                table, index_hi, static_cast<__mmask16>(_bzhi_u32(0xFFFFu, count - 16)));
            new_leads = _mm256_inserti128_si256(new_leads,
                                                _mm512_cvtepi32_epi8(_mm512_srli_epi32(new_hi, 8)), 1);
            new_trails = _mm256_inserti128_si256(new_trails, _mm512_cvtepi32_epi8(new_hi), 1);
        }
        __m512i result = _mm512_mask_expand_epi8(text, starts, _mm512_zextsi256_si512(new_leads));
        result = _mm512_mask_expand_epi8(result, starts << 1, _mm512_zextsi256_si512(new_trails));
        _mm512_storeu_si512(p, result);
        p += step;
    }
    return p;
}

}  // namespace codec
}  // namespace vantrel
#endif

#include "avx512/end.h"
