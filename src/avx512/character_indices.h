// SPDX-License-Identifier: Apache-2.0
// The table indices of double-byte characters, AVX-512 level: the index
// (lead - 0x81) * 256 + trail of the mapping tables, for sixteen
// characters at a time, as the mapping block loops look them up.
#ifndef VANTREL_AVX512_CHARACTER_INDICES_H
#define VANTREL_AVX512_CHARACTER_INDICES_H

#include <immintrin.h>

#include "dispatch/isa_target.h"
#include "generic/code_layout.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

// The indices of sixteen characters, one in each 32-bit lane, from their
// lead and trail bytes in the low bytes of two vectors.
VANTREL_TARGET_AVX512 VANTREL_ALWAYS_INLINE inline __m512i character_indices(__m128i leads,
                                                                            __m128i trails) {
    return _mm512_or_si512(
        _mm512_slli_epi32(_mm512_maskz_sub_epi32(0xFFFF, _mm512_cvtepu8_epi32(leads),
                                                 _mm512_set1_epi32(0x81)),
                          8),
        _mm512_cvtepu8_epi32(trails));
}

}  // namespace codec
}  // namespace vantrel
#endif

#endif  // VANTREL_AVX512_CHARACTER_INDICES_H
