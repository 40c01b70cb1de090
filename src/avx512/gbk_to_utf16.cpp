// SPDX-License-Identifier: Apache-2.0
// Byte pairs of GBK text to UTF-16 units, AVX-512 level: sixteen pairs a
// step, their units gathered from the decode table in one instruction
// (avx512/table_gather.h); a pair whose first byte is below 0x80
// gives that byte.
#include "avx512/begin.h"

#include "avx512/table_gather.h"
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "tables/codepage.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

VANTREL_TARGET_AVX512 Cursor gbk_to_utf16_long_avx512(const unsigned char* p,
                                                            const unsigned char* end,
                                                            unsigned char* o) {
    const __m512i low7 = _mm512_set1_epi32(0x7F);
    const __m512i low8 = _mm512_set1_epi32(0xFF);
    while (end - p >= 32) {
        // Each pair in a 32-bit lane: first byte in bits 0-7, second in 8-15.
        const __m512i pair = _mm512_cvtepu16_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        const __m512i first = _mm512_and_si512(pair, low8);
        const __m512i index = _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(first, low7), 8),
                                              _mm512_srli_epi32(pair, 8));
        const __m512i units =
            table_gather::entries16(tables::cp936_internal::kDecode, index, 0xFFFF);
        const __mmask16 ascii = _mm512_cmplt_epu32_mask(first, _mm512_set1_epi32(0x80));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                            _mm512_cvtepi32_epi16(_mm512_mask_mov_epi32(units, ascii, first)));
        p += 32;
        o += 32;
    }
    return {p, o};
}

}  // namespace codec
}  // namespace vantrel
#endif

#include "avx512/end.h"
