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
// bytes use as well. Set to GB18030 (standard/codes.h), the loop reads
// that code's pair table, and a four-byte code starts a run of its own:
// more four-byte codes, with up to 15 ASCII bytes and lone pairs between
// them, one short step each. The stores may write up to 16 units past the
// output they report, inside the room they were given.
#ifndef VANTREL_STANDARD_GBK_TO_UTF16_LOOP_H
#define VANTREL_STANDARD_GBK_TO_UTF16_LOOP_H

#include <algorithm>

#include "generic/ascii_run.h"
#include "generic/code_layout.h"
#include "generic/unaligned.h"
#include "standard/codes.h"
#include "standard/gbk_pairs.h"
#include "standard/kernel.h"

namespace vantrel {
namespace codec {
namespace standard {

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

// The 8 bytes at in as 8 units at out.
inline void widen8(char16_t* out, const unsigned char* in) {
#if VANTREL_HAVE_SSE2
    if (kLittleEndian) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
        return;
    }
#endif
    for (int k = 0; k < 8; ++k) out[k] = in[k];
}

// The plain level's loop, whole: inlined into each level's kernel so that
// it takes that level's target (the block loops of a level go back to it
// where a block is not theirs).
// Code is Gbk or Gb18030 (standard/codes.h).
template <class Code = Gbk>
VANTREL_ALWAYS_INLINE inline kernel_result<unsigned char, char16_t> gbk_to_utf16_characters(
    const unsigned char* in, const unsigned char* end, char16_t* out, char16_t* out_end,
    bool replace, const unsigned char* stop = nullptr,
    FourByteCodes* kept = nullptr) {
    if (stop == nullptr) stop = end;
    const std::uint16_t* const units = Code::units();
    [[maybe_unused]] KeptFourByteCodes kept_codes(kept);
    [[maybe_unused]] FourByteCodes& four_bytes = kept_codes.codes;
    std::size_t replaced = 0;
    for (;;) {
        while (in < stop && end - in >= 16 && out_end - out >= 16) {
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
            unsigned leads = ~mask & 0x5555u;
            if constexpr (Code::kFourByte) {
                // A pair run also stops at a four-byte code (a lead byte
                // followed by 30-39); the code at `in` is taken here.
                leads |= digit_bits16(in) >> 1 & 0x5555u;
                if (leads & 1u) {
                    const char32_t cp = four_bytes.read(in);
                    if (cp == 0) break;
                    out += write_utf16(out, cp);
                    in += 4;
                    // Text in a script outside GBK: more four-byte codes,
                    // with a few ASCII bytes (spaces, letters without
                    // marks) and lone two-byte codes between them, a short
                    // step each, until 16 bytes of ASCII or two two-byte
                    // codes in a row (the blocks') come.
                    // One bound on the input stands for the blocks' three:
                    // a step writes at most a unit a byte it reads.
                    const unsigned char* const run_end =
                        in + std::min({stop - in, end - 16 - in, out_end - out - 16});
                    while (in < run_end) {
                        if (in[0] < 0x80) {
                            const unsigned high = high_bits16(in);
                            if (high == 0) break;
                            const unsigned ascii = static_cast<unsigned>(__builtin_ctz(high));
                            widen16(out, in);
                            in += ascii;
                            out += ascii;
                            if (ascii > 12) continue;  // fewer than 4 bytes known readable
                        }
                        if (is_gb18030_digit(in[1])) {
                            const char32_t next = four_bytes.read(in);
                            if (next == 0) break;
                            out += write_utf16(out, next);
                            in += 4;
                        } else if (in[2] < 0x80) {
                            const char16_t u = units[pair_index(in)];
                            if (u == 0) break;
                            *out++ = u;
                            in += 2;
                        } else {
                            break;
                        }
                    }
                    continue;
                }
            }
            const unsigned pairs = leads == 0 ? 8 : static_cast<unsigned>(__builtin_ctz(leads)) / 2;
            unsigned missing = 0;
            for (unsigned k = 0; k < 8; ++k) {
                const char16_t u = units[k < pairs ? pair_index(in + 2 * k) : kSomePair];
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
        // One character at a time, checked against the bytes and the room
        // actually left: a short text, the last bytes of a long one, and
        // what the blocks do not take. ASCII goes 8 bytes at a time and a
        // pair through the pair table, both without the validating step;
        // the loop goes back up only once the blocks could run again
        // (the bytes and the room left only shrink: in a short text,
        // never).
        const bool rest = end - in < 16 || out_end - out < 16;
        for (;;) {
            if (in >= stop) return {in, out, kernel_stop::input_end, replaced};
            const std::ptrdiff_t room = out_end - out;
            if (room == 0) return {in, out, kernel_stop::output_full, replaced};
            const unsigned char c = *in;
            const std::ptrdiff_t left = end - in;
            if (c < 0x80) {
                if (left >= 8 && room >= 8) {
                    // The ASCII bytes that start the next 8, in one store
                    // (the units past them are rewritten next).
                    widen8(out, in);
                    const unsigned ascii = ascii_prefix8(load_u64(in));
                    in += ascii;
                    out += ascii;
                } else {
                    *out++ = c;
                    ++in;
                }
            } else {
                // A pair's unit (0 for no character: the validating step
                // decides).
                const char16_t u = left >= 2 ? units[pair_index(in)] : 0;
                if (u != 0) {
                    *out++ = u;
                    in += 2;
                } else {
                    // The validating step.
                    const decoded d = Code::read(in, end);
                    if (d.used == 0) return {in, out, kernel_stop::cut, replaced};
                    if (d.bad && !replace) return {in, out, kernel_stop::bad, replaced};
                    if (d.cp < 0x10000) {
                        *out++ = d.bad ? kReplacementChar : static_cast<char16_t>(d.cp);
                    } else {
                        if (room < 2) return {in, out, kernel_stop::output_full, replaced};
                        out += write_utf16(out, d.cp);
                    }
                    in += d.used;
                    replaced += d.bad ? 1 : 0;
                }
            }
            if (!rest) break;
        }
    }
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_STANDARD_GBK_TO_UTF16_LOOP_H
