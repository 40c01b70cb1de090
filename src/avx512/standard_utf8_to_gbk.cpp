// SPDX-License-Identifier: Apache-2.0
// Standard UTF-8 to GBK, validating, AVX-512 level (with VBMI2): 64-byte
// blocks of ASCII and three-byte characters with two-byte codes in one
// vector each, as the library's own UTF-8 to GBK takes them
// (avx512/three_byte_block.h), with the form
// of every sequence checked in the vector: first bytes 1110xxxx, the two
// after 10xxxxxx, every other byte ASCII; overlong forms and surrogates
// have no kFast code. Any other block (two- and four-byte characters, bad
// bytes, one-byte codes) goes, with the 64 bytes from it, through the
// character loop of standard/utf8_to_gbk_loop.h with PEXT, compiled here.
#include "avx512/begin.h"

#include "avx512/three_byte_block.h"
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "standard/utf8_to_gbk_loop.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {
namespace {

// The character loop with PEXT, compiled for this level.
template <class Code>
VANTREL_TARGET_AVX512_VBMI2 standard::kernel_result<unsigned char, unsigned char> characters(
    const unsigned char* in, const unsigned char* end, unsigned char* out, unsigned char* out_end,
    bool replace, const unsigned char* stop, standard::FourByteCodes* kept) {
    return standard::utf8_to_gbk_characters<Code>(in, end, out, out_end, replace, standard::PextUnits{},
                                                   stop, kept);
}


// The block loop, for code Code (standard/codes.h), with the codes read
// from the table as kLookup says.
template <class Code, three_byte_block::Lookup kLookup>
VANTREL_TARGET_AVX512_VBMI2 standard::kernel_result<unsigned char, unsigned char>
blocks(const unsigned char* in, const unsigned char* end, unsigned char* out,
                            unsigned char* out_end, bool replace) {
    // The four-byte codes' ranges, kept from round to round (GB18030).
    standard::FourByteCodes four_bytes;
    std::size_t replaced = 0;
    for (;;) {
        // Each 64-byte store lies inside the room: 64 bytes of it remain.
        while (end - in >= 128 && out_end - out >= 64) {
            const __m512i text = _mm512_loadu_si512(in);
            const std::uint64_t high = _mm512_movepi8_mask(text);
            if (high == 0) {
                _mm512_storeu_si512(out, text);
                in += 64;
                out += 64;
                continue;
            }
            const auto [firsts, inside, taken] = three_byte_block::starts_inside(high);
            const std::uint64_t follows = (firsts << 1 | firsts << 2) & inside;
            const __mmask64 bad_first = _mm512_mask_cmpneq_epi8_mask(
                firsts, _mm512_and_si512(text, _mm512_set1_epi8(-16)), _mm512_set1_epi8(-32));
            const __mmask64 bad_follow = _mm512_mask_cmpneq_epi8_mask(
                follows, _mm512_and_si512(text, _mm512_set1_epi8(-64)), _mm512_set1_epi8(-128));
            if ((high & inside) != (firsts | follows) || (bad_first | bad_follow) != 0) break;
            const unsigned count = static_cast<unsigned>(__builtin_popcountll(firsts));
            // kFast's words hold the lead byte in memory order, as stored.
            const __m512i codes = three_byte_block::entries<kLookup, 21>(
                Code::fast(), three_byte_block::units(text, firsts), count);
            if (_mm512_mask_testn_epi16_mask(_bzhi_u32(~0u, count), codes,
                                             _mm512_set1_epi16(static_cast<short>(standard::kLeadBit))) != 0) {
                break;
            }
            _mm512_storeu_si512(out, three_byte_block::output(text, firsts, inside, codes));
            in += taken;
            out += taken - count;
        }
        // GB18030 rounds of 1,024 bytes: in text that needs four-byte codes
        // most blocks fail, each after its gather of codes (measured 1.1x
        // faster on Korean and Vietnamese text than rounds of 256 bytes).
        standard::kernel_result<unsigned char, unsigned char> r{};
        if (standard::character_round(characters<Code>, in, end, out, out_end, replace,
                                      128, 64, replaced, r,
                                      4 * standard::kRound<Code>,
                                      Code::kFourByte ? &four_bytes : nullptr)) {
            return r;
        }
    }
}

}  // namespace

VANTREL_TARGET_AVX512_VBMI2 standard::kernel_result<unsigned char, unsigned char> standard_utf8_to_gbk_avx512(
    const unsigned char* in, const unsigned char* end, unsigned char* out,
    unsigned char* out_end, bool replace) {
    return blocks<standard::Gbk, three_byte_block::Lookup::gathers>(in, end, out, out_end, replace);
}

VANTREL_TARGET_AVX512_VBMI2 standard::kernel_result<unsigned char, unsigned char> standard_utf8_to_gbk_avx512_zen(
    const unsigned char* in, const unsigned char* end, unsigned char* out,
    unsigned char* out_end, bool replace) {
    return blocks<standard::Gbk, three_byte_block::Lookup::loads>(in, end, out, out_end, replace);
}

VANTREL_TARGET_AVX512_VBMI2 standard::kernel_result<unsigned char, unsigned char> utf8_to_gb18030_avx512(
    const unsigned char* in, const unsigned char* end, unsigned char* out,
    unsigned char* out_end, bool replace) {
    return blocks<standard::Gb18030, three_byte_block::Lookup::gathers>(in, end, out, out_end, replace);
}

VANTREL_TARGET_AVX512_VBMI2 standard::kernel_result<unsigned char, unsigned char> utf8_to_gb18030_avx512_zen(
    const unsigned char* in, const unsigned char* end, unsigned char* out,
    unsigned char* out_end, bool replace) {
    return blocks<standard::Gb18030, three_byte_block::Lookup::loads>(in, end, out, out_end, replace);
}

}  // namespace codec
}  // namespace vantrel
#endif

#include "avx512/end.h"
