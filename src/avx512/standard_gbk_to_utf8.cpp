// SPDX-License-Identifier: Apache-2.0
// The AVX-512 level (with VBMI, VBMI2 and BMI2): blocks of 32 bytes of
// ASCII and of pairs whose UTF-8 form is three bytes, each in one vector
// (avx512/pair_block.h), checked by the lengths in the gathered
// words: a byte 80 or FF, a bad trail byte and a pair below U+0800 all give
// a length other than 3. Such a block, with the 64 bytes from its start,
// goes through the plain level's loop (compiled here).
#include "avx512/begin.h"

#include "avx512/gather.h"
#include "avx512/pair_block.h"
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "standard/gbk_to_utf8_loop.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {
namespace {

// The plain level's loop compiled for this level, for the blocks the block
// loop does not take.
template <class Code>
VANTREL_TARGET_AVX512_VBMI standard::kernel_result<unsigned char, unsigned char> characters(
    const unsigned char* in, const unsigned char* end, unsigned char* out, unsigned char* out_end,
    bool replace, const unsigned char* stop, standard::FourByteCodes* kept) {
    return standard::gbk_to_utf8_characters<Code>(in, end, out, out_end, replace, stop, kept);
}


// The block loop, for code Code (standard/codes.h).
template <class Code>
VANTREL_TARGET_AVX512_VBMI standard::kernel_result<unsigned char, unsigned char>
blocks(const unsigned char* in, const unsigned char* end, unsigned char* out,
                            unsigned char* out_end, bool replace) {
    const __m512i three = _mm512_set1_epi32(3);
    // The four-byte codes' ranges, kept from round to round (GB18030).
    standard::FourByteCodes four_bytes;
    std::size_t replaced = 0;
    for (;;) {
        // Each 64-byte store lies inside the room: 64 bytes of it remain.
        while (end - in >= 96 && out_end - out >= 64) {
            __builtin_prefetch(out + 1024, 1, 3);
            const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
            const std::uint64_t high = static_cast<std::uint32_t>(_mm256_movemask_epi8(text));
            if (high == 0) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), text);
                in += 32;
                out += 32;
                continue;
            }
            // A lead byte followed by 30-39 (a GB18030 four-byte code; in
            // GBK a bad trail byte) is the character loop's: checked before
            // the gather, which would find no pair there.
            if (pair_block::digit_follows(text, pair_block::find_leads(high).leads) != 0) break;
            const pair_block::Block block = pair_block::analyse(text, high);
            const __mmask16 lanes = pair_block::pair_lanes(block);
            const __m512i words = gather16<4>(Code::utf8_words(), block.index, lanes);
            if (_mm512_mask_cmpneq_epi32_mask(lanes, _mm512_srli_epi32(words, 24), three) != 0) {
                break;
            }
            _mm512_storeu_si512(out, pair_block::output(block, words));
            in += block.taken;
            out += block.length;
        }
        standard::kernel_result<unsigned char, unsigned char> r{};
        if (standard::character_round(characters<Code>, in, end, out, out_end, replace,
                                      96, 64, replaced, r,
                                      standard::kRound<Code>,
                                      Code::kFourByte ? &four_bytes : nullptr)) {
            return r;
        }
    }
}

}  // namespace

VANTREL_TARGET_AVX512_VBMI standard::kernel_result<unsigned char, unsigned char> standard_gbk_to_utf8_avx512(
    const unsigned char* in, const unsigned char* end, unsigned char* out,
    unsigned char* out_end, bool replace) {
    return blocks<standard::Gbk>(in, end, out, out_end, replace);
}

VANTREL_TARGET_AVX512_VBMI standard::kernel_result<unsigned char, unsigned char> gb18030_to_utf8_avx512(
    const unsigned char* in, const unsigned char* end, unsigned char* out,
    unsigned char* out_end, bool replace) {
    return blocks<standard::Gb18030>(in, end, out, out_end, replace);
}

}  // namespace codec
}  // namespace vantrel
#endif

#include "avx512/end.h"
