// SPDX-License-Identifier: Apache-2.0
// Gathering entries of a table of 16-bit words by index, AVX-512 level: the
// lookup of the GBK to UTF-16 and mapping block loops, sixteen at a time.
// (The loops to GBK read theirs with three_byte_block::entries.)
#ifndef VANTREL_AVX512_TABLE_GATHER_H
#define VANTREL_AVX512_TABLE_GATHER_H

#include <immintrin.h>

#include <cstdint>

#include "avx512/gather.h"
#include "dispatch/isa_target.h"
#include "generic/code_layout.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {
namespace table_gather {

// The entries at the sixteen indices of `index` (one in each 32-bit lane),
// in the low half of the lanes of `lanes` (zero elsewhere). The table, of
// an even number of entries, is read as 32-bit words, two entries each, so
// that no read goes past its end.
VANTREL_TARGET_AVX512 VANTREL_ALWAYS_INLINE inline __m512i entries16(
    const std::uint16_t* table, __m512i index, __mmask16 lanes) {
    const __m512i words = gather16<4>(table, _mm512_srli_epi32(index, 1), lanes);
    // The entry in the word's low half for an even index, else the high half.
    return _mm512_srlv_epi32(words,
                             _mm512_slli_epi32(_mm512_and_si512(index, _mm512_set1_epi32(1)), 4));
}

}  // namespace table_gather
}  // namespace codec
}  // namespace vantrel
#endif

#endif  // VANTREL_AVX512_TABLE_GATHER_H
