// SPDX-License-Identifier: Apache-2.0
// Character-by-character mapping in place, AVX-512 level (with VBMI2): a
// 64-byte block a step. The characters of the block are found at once (as
// mapping/pair_starts.h finds them), their lead and trail bytes gathered by
// two compresses, their new forms read from the table (by gathers,
// avx512/table_gather.h, or on AMD Zen by scalar loads, the `_zen` version,
// as avx512/three_byte_block.h reads codes), put back in place by two
// expands, and the block stored whole: its other bytes are written back as
// they were. A character at the block's last byte starts the next block.
#include "avx512/begin.h"

#include <cstdint>

#include "avx512/character_indices.h"
#include "avx512/table_gather.h"
#include "avx512/three_byte_block.h"
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "mapping/pair_starts.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

namespace {

// The new forms of the `count` characters whose lead and trail bytes are
// the first `count` bytes of `leads` and `trails`, in 16-bit lanes, from
// the table as kLookup says.
template <three_byte_block::Lookup kLookup>
VANTREL_TARGET_AVX512_VBMI2 VANTREL_ALWAYS_INLINE inline __m512i new_forms(
    const std::uint16_t* table, __m512i leads, __m512i trails, unsigned count) {
    if constexpr (kLookup == three_byte_block::Lookup::loads) {
        // Index (lead - 0x81) * 256 + trail; 0 past the count, where the
        // bytes are zero, so that every lane reads inside the table.
        const __m512i index = _mm512_or_si512(
            _mm512_slli_epi16(
                _mm512_maskz_sub_epi16(_bzhi_u32(0xFFFFFFFFu, count),
                                       _mm512_cvtepu8_epi16(_mm512_castsi512_si256(leads)),
                                       _mm512_set1_epi16(0x81)),
                8),
            _mm512_cvtepu8_epi16(_mm512_castsi512_si256(trails)));
        return three_byte_block::entries<kLookup, 32>(table, index, count);
    } else {
        __m512i forms = _mm512_zextsi256_si512(_mm512_cvtepi32_epi16(table_gather::entries16(
            table,
            character_indices(_mm512_castsi512_si128(leads), _mm512_castsi512_si128(trails)),
            static_cast<__mmask16>(_bzhi_u32(0xFFFFu, count)))));
        if (count > 16) {
            const __m512i high = table_gather::entries16(
                table,
                character_indices(_mm512_extracti32x4_epi32(leads, 1),
                                  _mm512_extracti32x4_epi32(trails, 1)),
                static_cast<__mmask16>(_bzhi_u32(0xFFFFu, count - 16)));
            forms = _mm512_inserti64x4(forms, _mm512_cvtepi32_epi16(high), 1);
        }
        return forms;
    }
}

// The block loop, with the new forms read from the table as kLookup says.
template <three_byte_block::Lookup kLookup>
VANTREL_TARGET_AVX512_VBMI2 VANTREL_ALWAYS_INLINE inline unsigned char* blocks(
    const std::uint16_t* table, unsigned char* p, const unsigned char* end) {
    const __m512i first_lead = _mm512_set1_epi8(static_cast<char>(0x81));
    const __m512i last_lead = _mm512_set1_epi8(static_cast<char>(0xFE));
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
        const __m512i forms = new_forms<kLookup>(table, _mm512_maskz_compress_epi8(starts, text),
                                                 _mm512_maskz_compress_epi8(starts << 1, text),
                                                 count);
        const __m512i new_leads =
            _mm512_zextsi256_si512(_mm512_cvtepi16_epi8(_mm512_srli_epi16(forms, 8)));
        const __m512i new_trails = _mm512_zextsi256_si512(_mm512_cvtepi16_epi8(forms));
        __m512i result = _mm512_mask_expand_epi8(text, starts, new_leads);
        result = _mm512_mask_expand_epi8(result, starts << 1, new_trails);
        _mm512_storeu_si512(p, result);
        p += step;
    }
    return p;
}

}  // namespace

VANTREL_TARGET_AVX512_VBMI2 unsigned char* map_characters_long_avx512(const std::uint16_t* table,
                                                                      unsigned char* p,
                                                                      const unsigned char* end) {
    return blocks<three_byte_block::Lookup::gathers>(table, p, end);
}

VANTREL_TARGET_AVX512_VBMI2 unsigned char* map_characters_long_avx512_zen(
    const std::uint16_t* table, unsigned char* p, const unsigned char* end) {
    return blocks<three_byte_block::Lookup::loads>(table, p, end);
}

}  // namespace codec
}  // namespace vantrel
#endif

#include "avx512/end.h"
