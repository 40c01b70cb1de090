// SPDX-License-Identifier: Apache-2.0
// Sixteen 32-bit loads from a table in one step, AVX-512 level: the lookup
// of every block loop here (the pairs' words and units, the codes of code
// points).
//
// Done as two gathers of eight lanes rather than one of sixteen: on AMD Zen 5
// the two take about 4 ns where the one takes 6 to 7 (measured with the
// indices of a 32,768-word table), and elsewhere they do the same work.
#ifndef VANTREL_AVX512_GATHER_H
#define VANTREL_AVX512_GATHER_H

#include <immintrin.h>

#include "dispatch/isa_target.h"
#include "generic/code_layout.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

// The 32-bit words at base + index * Scale bytes, for the sixteen indices of
// `index` (one in each 32-bit lane), in the lanes of `lanes`; zero in the
// others, which read nothing.
template <int Scale>
VANTREL_TARGET_AVX512 VANTREL_ALWAYS_INLINE inline __m512i gather16(const void* base,
                                                                   __m512i index,
                                                                   __mmask16 lanes) {
    const __m256i low = _mm256_mmask_i32gather_epi32(
        _mm256_setzero_si256(), static_cast<__mmask8>(lanes), _mm512_castsi512_si256(index),
        base, Scale);
    const __m256i high = _mm256_mmask_i32gather_epi32(
        _mm256_setzero_si256(), static_cast<__mmask8>(lanes >> 8),
        _mm512_extracti64x4_epi64(index, 1), base, Scale);
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

}  // namespace codec
}  // namespace vantrel
#endif

#endif  // VANTREL_AVX512_GATHER_H
