// SPDX-License-Identifier: Apache-2.0
// GBK to UTF-16, validating: the loop behind gbk_to_utf16_decoder.
//
// Ratios: ASCII, 80, FF: 1 byte to 1 unit. Pairs: 2 bytes to 1 unit. An
// invalid lead byte: 1 byte to 1 unit (U+FFFD), the byte after it read
// again.
//
// While 16 input bytes and 16 units of room remain, the loop takes blocks
// of 16 bytes: all ASCII is widened with two 16-byte stores; a leading run
// of ASCII is widened the same way (the units past the run are rewritten
// next); a run of pairs (lead bytes at even offsets, up to 8) is looked up
// in a table of units and stored as 8 units (past the run the unit of a
// fixed pair, rewritten next), with one test that none is a non-character.
// Anything else goes through the character-at-a-time step, which the last
// bytes use as well. The stores may write up to 16 units past the output
// they report, inside the room they were given.
#include "generic/ascii_run.h"
#include "avx512/intrinsics.h"
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "avx512/pair_block.h"
#include "standard/gbk_pairs.h"
#include "standard/kernel.h"
#include "avx512/table_gather.h"
#include "generic/unaligned.h"

namespace vantrel {
namespace codec {
namespace standard {
namespace {

// The index of D6 D0 (U+4E2D), a character.
constexpr std::size_t kSomePair = 0xD6D0 - 0x8000;

// The 16 bytes at in as 16 units at out.
inline void widen16(char16_t* out, const unsigned char* in) {
#if VANTREL_HAVE_SSE2
    if (kLittleEndian) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
        return;
    }
#endif
    for (int k = 0; k < 16; ++k) out[k] = in[k];
}

using result = kernel_result<unsigned char, char16_t>;

}  // namespace
}  // namespace standard

standard::kernel_result<unsigned char, char16_t> standard_gbk_to_utf16_plain(
    const unsigned char* in, const unsigned char* end, char16_t* out, char16_t* out_end,
    bool replace) {
    using namespace standard;
    std::size_t replaced = 0;
    for (;;) {
        while (end - in >= 16 && out_end - out >= 16) {
            const unsigned mask = high_bits16(in);
            if (mask == 0) {
                widen16(out, in);
                in += 16;
                out += 16;
                continue;
            }
            const unsigned ascii = static_cast<unsigned>(__builtin_ctz(mask));
            if (ascii != 0) {
                widen16(out, in);
                in += ascii;
                out += ascii;
                continue;
            }
            const unsigned leads = ~mask & 0x5555u;
            const unsigned pairs = leads == 0 ? 8 : static_cast<unsigned>(__builtin_ctz(leads)) / 2;
            unsigned missing = 0;
            for (unsigned k = 0; k < 8; ++k) {
                const char16_t u = kPairUnits.unit[k < pairs ? pair_index(in + 2 * k) : kSomePair];
                out[k] = u;
                missing |= static_cast<unsigned>(u == 0);
            }
            if (missing == 0) {
                in += 2 * pairs;
                out += pairs;
                continue;
            }
            break;  // 80, FF or a bad trail byte among them
        }
        if (in == end) return {in, out, kernel_stop::input_end, replaced};

        // One character.
        const unsigned char c = *in;
        if (out == out_end) return {in, out, kernel_stop::output_full, replaced};
        if (c < 0x80) {
            *out++ = c;
            ++in;
        } else if (is_gbk_single_high(c)) {
            *out++ = gbk_single_high(c);
            ++in;
        } else if (end - in < 2) {
            return {in, out, kernel_stop::cut, replaced};
        } else if (is_gbk_trail(in[1])) {
            *out++ = gbk_pair(c, in[1]);
            in += 2;
        } else {
            if (!replace) return {in, out, kernel_stop::bad, replaced};
            *out++ = kReplacementChar;
            ++in;
            ++replaced;
        }
    }
}

#if VANTREL_X86_VARIANTS
// The AVX-512 level (with VBMI, VBMI2 and BMI2): blocks of 32 bytes in one
// vector each. The lead bytes come from the high bits at once
// (avx512/pair_block.h) and the pairs' units are gathered from the
// table (avx512/table_gather.h); every byte widened to a unit, the
// pairs' units put in their lead bytes' lanes, and one compress by the
// characters' first bytes gives the block's units.
// A block with 80, FF or a bad trail byte (a zero unit in the table) goes,
// with the 64 bytes from it, through the plain loop.
VANTREL_TARGET_AVX512_VBMI standard::kernel_result<unsigned char, char16_t>
standard_gbk_to_utf16_avx512(const unsigned char* in, const unsigned char* end, char16_t* out,
                             char16_t* out_end, bool replace) {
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
            const unsigned count = static_cast<unsigned>(__builtin_popcountll(leads));
            const __mmask16 lanes = pair_block::first_lanes(count);
            const __m512i index = pair_block::pair_indices(text, leads);
            const __m256i units = _mm512_cvtepi32_epi16(
                table_gather::entries16(standard::kPairUnits.unit, index, lanes));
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
        if (standard::character_round(standard_gbk_to_utf16_plain, in, end, out, out_end, replace,
                                      96, 32, replaced, r)) {
            return r;
        }
    }
}
#endif

namespace standard {

result gbk_to_utf16(const unsigned char* in, const unsigned char* end, char16_t* out,
                    char16_t* out_end, bool replace) {
    if (end - in <= 64) return standard_gbk_to_utf16_plain(in, end, out, out_end, replace);
    return active_kernels.standard_gbk_to_utf16(in, end, out, out_end, replace);
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel
