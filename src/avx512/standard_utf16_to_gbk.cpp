// SPDX-License-Identifier: Apache-2.0
// The AVX-512 level (with VBMI2): blocks of 32 units of ASCII and of
// characters from U+0800 up with two-byte codes, in one vector each. The
// codes are gathered from the fast paths' table (surrogates, characters
// below U+0800 and those without a two-byte code have none there); every
// unit gets two output slots, the second used only by a code, and two
// expands put the ASCII bytes and the codes' bytes in their places. Any
// other block goes, with the 64 units from it, through the plain level's loop (compiled here).
#include "avx512/begin.h"

#include "avx512/three_byte_block.h"
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "standard/utf16_to_gbk_loop.h"
#include <algorithm>

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {
namespace {

// The plain level's loop compiled for this level, for the blocks the block
// loop does not take.
template <class Code>
VANTREL_TARGET_AVX512_VBMI2 standard::kernel_result<char16_t, unsigned char> characters(
    const char16_t* in, const char16_t* end, unsigned char* out, unsigned char* out_end,
    bool replace, const char16_t* stop, standard::FourByteCodes* kept) {
    return standard::utf16_to_gbk_characters<Code>(in, end, out, out_end, replace, stop, kept);
}


// The block loop, for code Code (standard/codes.h), with the codes read
// from the table as kLookup says.
template <class Code, three_byte_block::Lookup kLookup>
VANTREL_TARGET_AVX512_VBMI2 standard::kernel_result<char16_t, unsigned char>
blocks(const char16_t* in, const char16_t* end, unsigned char* out,
                             unsigned char* out_end, bool replace) {
    constexpr std::uint64_t kFirstSlots = 0x5555555555555555ull;
    const __m512i ascii_limit = _mm512_set1_epi16(0x80);
    const __m512i lead_bit = _mm512_set1_epi16(static_cast<short>(standard::kLeadBit));
    // The four-byte codes' ranges, kept from round to round (GB18030).
    standard::FourByteCodes four_bytes;
    std::size_t replaced = 0;
    for (;;) {
        // Each 64-byte store lies inside the room: 64 bytes of it remain.
        while (end - in >= 96 && out_end - out >= 64) {
            const __m512i units = _mm512_loadu_si512(in);
            const auto ascii =
                static_cast<std::uint32_t>(_mm512_cmplt_epu16_mask(units, ascii_limit));
            const __m256i narrow = _mm512_cvtepi16_epi8(units);
            if (ascii == 0xFFFFFFFFu) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), narrow);
                in += 32;
                out += 32;
                continue;
            }
            const std::uint32_t others = ~ascii;
            const auto count = static_cast<unsigned>(__builtin_popcount(others));
            const __m512i codes = three_byte_block::entries<kLookup, 32>(
                Code::fast(), _mm512_maskz_compress_epi16(others, units), count);
            if (_mm512_mask_testn_epi16_mask(_bzhi_u32(~0u, count), codes, lead_bit) != 0) break;
            const std::uint64_t slots = kFirstSlots | _pdep_u64(others, ~kFirstSlots);
            const std::uint64_t ascii_out = _pext_u64(_pdep_u64(ascii, kFirstSlots), slots);
            const std::uint64_t code_out = _bzhi_u64(~0ull, 32 + count) & ~ascii_out;
            const __m512i placed_ascii = _mm512_maskz_expand_epi8(
                ascii_out, _mm512_zextsi256_si512(_mm256_maskz_compress_epi8(ascii, narrow)));
            _mm512_storeu_si512(out, _mm512_mask_expand_epi8(placed_ascii, code_out, codes));
            in += 32;
            out += 32 + count;
        }
        standard::kernel_result<char16_t, unsigned char> r{};
        if (standard::character_round(characters<Code>, in, end, out, out_end, replace,
                                      96, 64, replaced, r,
                                      standard::kRound<Code>,
                                      Code::kFourByte ? &four_bytes : nullptr)) {
            return r;
        }
    }
}

}  // namespace

VANTREL_TARGET_AVX512_VBMI2 standard::kernel_result<char16_t, unsigned char> standard_utf16_to_gbk_avx512(
    const char16_t* in, const char16_t* end, unsigned char* out,
    unsigned char* out_end, bool replace) {
    return blocks<standard::Gbk, three_byte_block::Lookup::gathers>(in, end, out, out_end, replace);
}

VANTREL_TARGET_AVX512_VBMI2 standard::kernel_result<char16_t, unsigned char> standard_utf16_to_gbk_avx512_zen(
    const char16_t* in, const char16_t* end, unsigned char* out,
    unsigned char* out_end, bool replace) {
    return blocks<standard::Gbk, three_byte_block::Lookup::loads>(in, end, out, out_end, replace);
}

VANTREL_TARGET_AVX512_VBMI2 standard::kernel_result<char16_t, unsigned char> utf16_to_gb18030_avx512(
    const char16_t* in, const char16_t* end, unsigned char* out,
    unsigned char* out_end, bool replace) {
    return blocks<standard::Gb18030, three_byte_block::Lookup::gathers>(in, end, out, out_end, replace);
}

VANTREL_TARGET_AVX512_VBMI2 standard::kernel_result<char16_t, unsigned char> utf16_to_gb18030_avx512_zen(
    const char16_t* in, const char16_t* end, unsigned char* out,
    unsigned char* out_end, bool replace) {
    return blocks<standard::Gb18030, three_byte_block::Lookup::loads>(in, end, out, out_end, replace);
}

}  // namespace codec
}  // namespace vantrel
#endif

#include "avx512/end.h"
