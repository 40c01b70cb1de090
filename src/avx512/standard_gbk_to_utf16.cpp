// SPDX-License-Identifier: Apache-2.0
// The AVX-512 level (with VBMI, VBMI2 and BMI2): blocks of 32 bytes in one
// vector each. The lead bytes come from the high bits at once
// (avx512/pair_block.h) and the pairs' units are gathered from the
// table (avx512/table_gather.h); every byte widened to a unit, the
// pairs' units put in their lead bytes' lanes, and one compress by the
// characters' first bytes gives the block's units.
// A block with 80, FF or a bad trail byte (a zero unit in the table) goes,
// with the 64 bytes from it, through the plain level's loop (compiled here).
#include "avx512/begin.h"

#include "avx512/pair_block.h"
#include "avx512/table_gather.h"
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "standard/gbk_to_utf16_loop.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {
namespace {

// The plain level's loop compiled for this level, for the blocks the block
// loop does not take.
template <class Code>
VANTREL_TARGET_AVX512_VBMI standard::kernel_result<unsigned char, char16_t> characters(
    const unsigned char* in, const unsigned char* end, char16_t* out, char16_t* out_end,
    bool replace, const unsigned char* stop, standard::FourByteCodes* kept) {
    return standard::gbk_to_utf16_characters<Code>(in, end, out, out_end, replace, stop, kept);
}


// The block loop, for code Code (standard/codes.h).
template <class Code>
VANTREL_TARGET_AVX512_VBMI standard::kernel_result<unsigned char, char16_t>
blocks(const unsigned char* in, const unsigned char* end, char16_t* out,
                             char16_t* out_end, bool replace) {
    // The four-byte codes' ranges, kept from round to round (GB18030).
    standard::FourByteCodes four_bytes;
    std::size_t replaced = 0;
    for (;;) {
        // Each 32-unit store lies inside the room: 32 units of it remain.
        while (end - in >= 96 && out_end - out >= 32) {
            const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
            const __m512i wide = _mm512_cvtepu8_epi16(text);
            const std::uint64_t high = static_cast<std::uint32_t>(_mm256_movemask_epi8(text));
            if (high == 0) {
                _mm512_storeu_si512(out, wide);
                in += 32;
                out += 32;
                continue;
            }
            const auto [leads, taken] = pair_block::find_leads(high);
            // A lead byte followed by 30-39 (a GB18030 four-byte code; in
            // GBK a bad trail byte) is the character loop's: checked before
            // the gather, which would find no pair there.
            if (pair_block::digit_follows(text, leads) != 0) break;
            const unsigned count = static_cast<unsigned>(__builtin_popcountll(leads));
            const __mmask16 lanes = pair_block::first_lanes(count);
            const __m512i index = pair_block::pair_indices(text, leads);
            const __m256i units = _mm512_cvtepi32_epi16(
                table_gather::entries16(Code::units(), index, lanes));
            if (_mm256_mask_testn_epi16_mask(lanes, units, units) != 0) break;
            // The characters' first bytes: ASCII and lead bytes (a lead byte
            // at byte 31, left to the next block, is neither).
            const auto firsts = static_cast<std::uint32_t>(~(high | leads << 1) | leads);
            const __m512i placed = _mm512_mask_expand_epi16(wide, static_cast<__mmask32>(leads),
                                                            _mm512_zextsi256_si512(units));
            _mm512_storeu_si512(
                out, _mm512_maskz_compress_epi16(static_cast<__mmask32>(firsts), placed));
            in += taken;
            out += __builtin_popcount(firsts);
        }
        standard::kernel_result<unsigned char, char16_t> r{};
        if (standard::character_round(characters<Code>, in, end, out, out_end, replace,
                                      96, 32, replaced, r,
                                      standard::kRound<Code>,
                                      Code::kFourByte ? &four_bytes : nullptr)) {
            return r;
        }
    }
}

}  // namespace

VANTREL_TARGET_AVX512_VBMI standard::kernel_result<unsigned char, char16_t> standard_gbk_to_utf16_avx512(
    const unsigned char* in, const unsigned char* end, char16_t* out,
    char16_t* out_end, bool replace) {
    return blocks<standard::Gbk>(in, end, out, out_end, replace);
}

VANTREL_TARGET_AVX512_VBMI standard::kernel_result<unsigned char, char16_t> gb18030_to_utf16_avx512(
    const unsigned char* in, const unsigned char* end, char16_t* out,
    char16_t* out_end, bool replace) {
    return blocks<standard::Gb18030>(in, end, out, out_end, replace);
}

}  // namespace codec
}  // namespace vantrel
#endif

#include "avx512/end.h"
