// SPDX-License-Identifier: Apache-2.0
// Byte pairs of GBK text to UTF-16 units, AVX-512 level: sixteen pairs a
// step, their units gathered in one instruction (avx512/table_gather.h)
// from the table indexed by the pair as loaded, which gives a pair whose
// first byte is below 0x80 that byte.
#include "avx512/begin.h"

#include "avx512/table_gather.h"
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "tables/derived_tables.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

VANTREL_TARGET_AVX512 Cursor gbk_to_utf16_long_avx512(const unsigned char* p,
                                                            const unsigned char* end,
                                                            unsigned char* o) {
    while (end - p >= 32) {
        // Each pair in a 32-bit lane as its little-endian word: the index
        // of its unit, whatever its first byte.
        const __m512i pair = _mm512_cvtepu16_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        const __m512i units = table_gather::entries16(kPairWordUnits.unit, pair, 0xFFFF);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm512_cvtepi32_epi16(units));
        p += 32;
        o += 32;
    }
    return {p, o};
}

}  // namespace codec
}  // namespace vantrel
#endif

#include "avx512/end.h"
