// SPDX-License-Identifier: Apache-2.0
// The end of a short terminated text and the high bits of its bytes, at the
// avx2 level: generic/terminator_search.h's search with aligned 32-byte
// blocks, so that a text of up to 32 bytes takes one or two blocks where
// 16-byte ones take two or three. The same guarantees: an aligned block
// that holds one of the text's bytes lies on that byte's page, and a block
// is loaded only while no terminator has been seen before it; the same
// result, whose bits past the terminator's are not to be read. The loads
// are written in assembly for the address sanitizer's sake, as there.
#ifndef VANTREL_AVX2_TERMINATOR_SEARCH_H
#define VANTREL_AVX2_TERMINATOR_SEARCH_H

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "dispatch/isa_target.h"
#include "generic/code_layout.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

// The 32 bytes of the aligned block at `block`.
VANTREL_TARGET_AVX2 VANTREL_ALWAYS_INLINE inline __m256i load_aligned_block32(
    const unsigned char* block) {
    __m256i v;
    __asm__("vmovdqa %1, %0" : "=x"(v) : "m"(*reinterpret_cast<const __m256i*>(block)));
    return v;
}

// As find_short_text_end (generic/terminator_search.h): a terminated text
// of fewer than 64 bytes gives true, its length and high bits (bit `length`
// set too, the bits above it not to be read); a longer one false, with
// nothing set.
VANTREL_TARGET_AVX2 VANTREL_ALWAYS_INLINE inline bool find_short_text_end_avx2(
    const unsigned char* text, std::size_t& length, std::uint64_t& high) {
    const auto offset = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(text) & 31);
    const unsigned char* block = text - offset;
    const __m256i zero = _mm256_setzero_si256();
    __m256i v = load_aligned_block32(block);
    std::uint64_t zeros =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, zero))) >> offset;
    std::uint64_t highs = static_cast<unsigned>(_mm256_movemask_epi8(v)) >> offset;
    // Bits of the text gathered so far; a block's bits past bit 63 are
    // dropped, and a terminator among them counts as a longer text.
    unsigned have = 32 - offset;
    while (zeros == 0) {
        if (have >= 64) return false;
        block += 32;
        v = load_aligned_block32(block);
        zeros = std::uint64_t{static_cast<unsigned>(
                    _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, zero)))}
                << have;
        highs |= std::uint64_t{static_cast<unsigned>(_mm256_movemask_epi8(v))} << have;
        have += 32;
    }
    length = static_cast<unsigned>(__builtin_ctzll(zeros));
    high = highs | zeros;
    return true;
}

}  // namespace codec
}  // namespace vantrel
#endif

#endif  // VANTREL_AVX2_TERMINATOR_SEARCH_H
