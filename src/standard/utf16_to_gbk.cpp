// SPDX-License-Identifier: Apache-2.0
// UTF-16 to GBK, validating: the loop behind utf16_to_gbk_encoder.
//
// Ratios: ASCII: 1 unit to 1 byte; other BMP characters: 1 unit to 2 bytes
// (or 1 for U+20AC and U+F8F5). A surrogate pair and characters with no GBK
// form: to '?'. An unpaired surrogate: to '?'.
//
// While 8 units and 16 bytes of room remain, the loop takes 8 units of
// ASCII at a time (narrowed with one 8-byte store), and otherwise one unit
// whose code takes two bytes (surrogates and characters with no GBK form
// have none). Anything else goes through the character-at-a-time step,
// which the last units use as well. The stores may write up to 8 bytes past
// the output they report, inside the room they were given.
#include <algorithm>

#include "generic/ascii_run.h"
#include "avx512/intrinsics.h"
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "standard/fast_codes.h"
#include "standard/kernel.h"
#include "avx512/three_byte_block.h"
#include "generic/unaligned.h"

namespace vantrel {
namespace codec {
namespace standard {
namespace {

using result = kernel_result<char16_t, unsigned char>;

// True when the 8 units at in are all below 0x80.
inline bool ascii8(const char16_t* in) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, in, 8);
    std::memcpy(&b, in + 4, 8);
    return ((a | b) & 0xFF80FF80FF80FF80ull) == 0;
}

// The 8 units at in, all below 0x80, as 8 bytes at out.
inline void narrow8(unsigned char* out, const char16_t* in) {
#if VANTREL_HAVE_SSE2
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
#else
    for (int k = 0; k < 8; ++k) out[k] = static_cast<unsigned char>(in[k]);
#endif
}

}  // namespace
}  // namespace standard

standard::kernel_result<char16_t, unsigned char> standard_utf16_to_gbk_plain(
    const char16_t* in, const char16_t* end, unsigned char* out, unsigned char* out_end,
    bool replace) {
    using namespace standard;
    std::size_t replaced = 0;
    for (;;) {
        while (end - in >= 8 && out_end - out >= 16) {
            char16_t u = *in;
            if (u < 0x80) {
                if (ascii8(in)) {
                    narrow8(out, in);
                    in += 8;
                    out += 8;
                } else {
                    *out++ = static_cast<unsigned char>(u);
                    ++in;
                }
                continue;
            }
            // A run of characters with two-byte codes (surrogates and
            // characters with no GBK form have none).
            const char16_t* const limit = in + std::min(end - in - 8, (out_end - out - 16) / 2);
            std::uint16_t code = platform::cp936_encode(u);
            if (code <= 0xFF) break;
            for (;;) {
                store_be16(out, code);
                ++in;
                out += 2;
                if (in > limit || (u = *in) < 0x80) break;
                code = platform::cp936_encode(u);
                if (code <= 0xFF) break;
            }
        }
        if (in == end) return {in, out, kernel_stop::input_end, replaced};

        // One character.
        const char16_t u = *in;
        if (u < 0x80) {
            if (out == out_end) return {in, out, kernel_stop::output_full, replaced};
            *out++ = static_cast<unsigned char>(u);
            ++in;
            continue;
        }
        int used = 1;
        unsigned char bytes[2];
        int n = 0;
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (u <= 0xDBFF) {
                if (end - in < 2) return {in, out, kernel_stop::cut, replaced};
                if (in[1] >= 0xDC00 && in[1] <= 0xDFFF) used = 2;  // a pair: no GBK form
            }
        } else {
            n = gbk_encode(u, bytes);
        }
        if (n == 0) {
            if (!replace) return {in, out, kernel_stop::bad, replaced};
            if (out == out_end) return {in, out, kernel_stop::output_full, replaced};
            *out++ = platform::kDefaultChar;
            ++replaced;
        } else {
            if (out_end - out < n) return {in, out, kernel_stop::output_full, replaced};
            out[0] = bytes[0];
            if (n == 2) out[1] = bytes[1];
            out += n;
        }
        in += used;
    }
}

#if VANTREL_X86_VARIANTS
// The AVX-512 level (with VBMI2): blocks of 32 units of ASCII and of
// characters from U+0800 up with two-byte codes, in one vector each. The
// codes are gathered from the fast paths' table (surrogates, characters
// below U+0800 and those without a two-byte code have none there); every
// unit gets two output slots, the second used only by a code, and two
// expands put the ASCII bytes and the codes' bytes in their places. Any
// other block goes, with the 64 units from it, through the plain loop.
VANTREL_TARGET_AVX512_VBMI2 standard::kernel_result<char16_t, unsigned char>
standard_utf16_to_gbk_avx512(const char16_t* in, const char16_t* end, unsigned char* out,
                             unsigned char* out_end, bool replace) {
    constexpr std::uint64_t kFirstSlots = 0x5555555555555555ull;
    const __m512i ascii_limit = _mm512_set1_epi16(0x80);
    const __m512i lead_bit = _mm512_set1_epi16(static_cast<short>(standard::kLeadBit));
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
            const __m512i codes = three_byte_block::entries(
                standard::kFast.code, _mm512_maskz_compress_epi16(others, units), count);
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
        if (standard::character_round(standard_utf16_to_gbk_plain, in, end, out, out_end, replace,
                                      96, 64, replaced, r)) {
            return r;
        }
    }
}
#endif

namespace standard {

result utf16_to_gbk(const char16_t* in, const char16_t* end, unsigned char* out,
                    unsigned char* out_end, bool replace) {
    if (end - in <= 64) return standard_utf16_to_gbk_plain(in, end, out, out_end, replace);
    return active_kernels.standard_utf16_to_gbk(in, end, out, out_end, replace);
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel
