// SPDX-License-Identifier: Apache-2.0
// GBK text to the library's UTF-8, AVX-512 level (with VBMI, VBMI2 and
// BMI2) of the long run of a text: 32 input bytes a block, two blocks a
// step, without a branch on where ASCII and Chinese meet
// (avx512/pair_block.h). A block's output is stored whole with a plain
// store: the bytes past it lie inside what the rest of the text writes.
#include "avx512/begin.h"

#include <cstdint>

#include "avx512/gather.h"
#include "avx512/pair_block.h"
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "legacy/pair_words.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

namespace {

// The words of a block's pairs, from the table.
VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline __m512i words_of(
    const pair_block::Block& block) {
    return gather16<4>(kPairWords.word, block.index, pair_block::pair_lanes(block));
}

VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline void put(unsigned char*& o,
                                                                const pair_block::Block& block,
                                                                __m512i words) {
    _mm512_storeu_si512(o, pair_block::output(block, words));
    o += block.length;
}

VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline void put_ascii(unsigned char*& o,
                                                                      __m256i text) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), text);
    o += 32;
}

}  // namespace

VANTREL_TARGET_AVX512_VBMI Cursor gbk_to_utf8_long_avx512(const unsigned char* p,
                                                          const unsigned char* end,
                                                          unsigned char* o) {
    // While 64 or more input bytes remain they give at least 64 output
    // bytes: each 64-byte store lies inside the output.
    // Two blocks a step where 128 bytes remain, in this order: the first
    // block's analysis, the second block's load, the first's lookups, the
    // second's analysis and lookups, then both outputs. Each block's work
    // then overlaps the next one's; a block at a time, or the second load
    // after the first lookups, runs 10 to 20% slower on AMD Zen 5
    // (bench/README.md).
    while (end - p >= 128) {
        __builtin_prefetch(o + 1024, 1, 3);
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const std::uint64_t high = static_cast<std::uint32_t>(_mm256_movemask_epi8(text));
        if (high == 0) {
            put_ascii(o, text);
            p += 32;
            continue;
        }
        const pair_block::Block first = pair_block::analyse(text, high);
        p += first.taken;
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const std::uint64_t next_high = static_cast<std::uint32_t>(_mm256_movemask_epi8(next));
        const __m512i first_words = words_of(first);
        if (next_high == 0) {
            put(o, first, first_words);
            put_ascii(o, next);
            p += 32;
            continue;
        }
        const pair_block::Block second = pair_block::analyse(next, next_high);
        p += second.taken;
        const __m512i second_words = words_of(second);
        put(o, first, first_words);
        put(o, second, second_words);
    }
    while (end - p >= 64) {
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const std::uint64_t high = static_cast<std::uint32_t>(_mm256_movemask_epi8(text));
        if (high == 0) {
            put_ascii(o, text);
            p += 32;
            continue;
        }
        const pair_block::Block block = pair_block::analyse(text, high);
        p += block.taken;
        put(o, block, words_of(block));
    }
    return {p, o};
}

}  // namespace codec
}  // namespace vantrel
#endif

#include "avx512/end.h"
