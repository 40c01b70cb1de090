// SPDX-License-Identifier: Apache-2.0
// GBK text to the library's UTF-8, AVX-512 level (with VBMI, VBMI2 and
// BMI2) of the long run of a text: 32 input bytes a step, without a branch
// on where ASCII and Chinese meet (avx512/pair_block.h). The block's
// output is stored whole with a plain store: the bytes past it lie inside
// what the rest of the text writes.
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

VANTREL_TARGET_AVX512_VBMI Cursor gbk_to_utf8_long_avx512(const unsigned char* p,
                                                          const unsigned char* end,
                                                          unsigned char* o) {
    // While 64 or more input bytes remain they give at least 64 output
    // bytes: each 64-byte store lies inside the output.
    while (end - p >= 64) {
        __builtin_prefetch(o + 1024, 1, 3);
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const std::uint64_t high = static_cast<std::uint32_t>(_mm256_movemask_epi8(text));
        if (high == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), text);
            p += 32;
            o += 32;
            continue;
        }
        const pair_block::Block block = pair_block::analyse(text, high);
        const __m512i words =
            gather16<4>(kPairWords.word, block.index, pair_block::pair_lanes(block));
        _mm512_storeu_si512(o, pair_block::output(block, words));
        p += block.taken;
        o += block.length;
    }
    return {p, o};
}

}  // namespace codec
}  // namespace vantrel
#endif

#include "avx512/end.h"
