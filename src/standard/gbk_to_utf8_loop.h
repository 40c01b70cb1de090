// SPDX-License-Identifier: Apache-2.0
// GBK to standard UTF-8, validating: the loop behind gbk_to_utf8_decoder.
//
// Ratios: ASCII 1 to 1; a pair 2 to 2 (below U+0800) or 2 to 3; 80 and FF
// 1 to 3; an invalid lead byte 1 to 3 (U+FFFD), the byte after it read
// again.
//
// While 16 input bytes and 64 bytes of room remain, the loop takes blocks
// of 16 bytes: all ASCII is one copy; a leading run of ASCII is copied with
// one 16-byte store (the bytes past the run are rewritten next); a run of
// pairs (lead bytes at even offsets) is looked up in one table whose word
// holds the UTF-8 bytes and their length, stored 4 bytes at a time, with
// one test for the whole run. Anything else (80, FF, a bad trail byte) goes
// through the character-at-a-time step, which the last bytes use as well.
// Set to GB18030 (standard/codes.h), the loop reads that code's pair table,
// and a four-byte code starts a run of its own: more four-byte codes, with
// up to 15 ASCII bytes and lone pairs between them, one short step each.
// The stores may write up to 16 bytes past the output they report, inside
// the room they were given.
#ifndef VANTREL_STANDARD_GBK_TO_UTF8_LOOP_H
#define VANTREL_STANDARD_GBK_TO_UTF8_LOOP_H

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

// The index of D6 D0 (U+4E2D), a pair whose UTF-8 form takes three bytes.
constexpr std::size_t kThreeBytePair = 0xD6D0 - 0x8000;

// Writes the UTF-8 form of a code point of U+0080-U+FFFF; returns its
// length. The three-byte forms take one 4-byte store on little-endian
// machines (its last byte lies in the room that the caller's bounds leave).
VANTREL_ALWAYS_INLINE inline int store_utf8_of_range(unsigned char* out, char16_t u) {
    if (kLittleEndian && u >= 0x800) {
        store_u32(out, 0x8080E0u | u >> 12 | (u >> 6 & 0x3Fu) << 8 | (u & 0x3Fu) << 16);
        return 3;
    }
    return write_utf8(out, u);
}

// The plain level's loop, whole: inlined into each level's kernel so that
// it takes that level's target (the block loops of a level go back to it
// where a block is not theirs).
// Code is Gbk or Gb18030 (standard/codes.h).
template <class Code = Gbk>
VANTREL_ALWAYS_INLINE inline kernel_result<unsigned char, unsigned char> gbk_to_utf8_characters(
    const unsigned char* in, const unsigned char* end, unsigned char* out, unsigned char* out_end,
    bool replace, const unsigned char* stop = nullptr,
    FourByteCodes* kept = nullptr) {
    if (stop == nullptr) stop = end;
    const std::uint32_t* const words = Code::utf8_words();
    [[maybe_unused]] KeptFourByteCodes kept_codes(kept);
    [[maybe_unused]] FourByteCodes& four_bytes = kept_codes.codes;
    std::size_t replaced = 0;
    for (;;) {
        // Blocks of 16 bytes.
        while (in < stop && end - in >= 16 && out_end - out >= 64) {
            const unsigned mask = high_bits16(in);
            if (mask == 0) {
                copy16(out, in);
                in += 16;
                out += 16;
                continue;
            }
            const unsigned ascii = static_cast<unsigned>(__builtin_ctz(mask));
            if (ascii != 0) {
                copy16(out, in);
                in += ascii;
                out += ascii;
                continue;
            }
            // in is at a byte 80-FF: pairs run while the bytes at even
            // offsets are too, up to 8. Most characters take three bytes:
            // 8 words are stored 3 bytes apart, those past the run taken
            // from one fixed three-byte pair (and rewritten later), so that
            // no branch depends on the run's length. The run counts if the
            // lengths of all 8 are 3 (their bitwise AND is 3).
            unsigned leads = ~mask & 0x5555u;
            if constexpr (Code::kFourByte) {
                // A pair run also stops at a four-byte code (a lead byte
                // followed by 30-39); the code at `in` is taken here.
                leads |= digit_bits16(in) >> 1 & 0x5555u;
                if (leads & 1u) {
                    const char32_t cp = four_bytes.read(in);
                    if (cp == 0) break;
                    out += write_utf8(out, cp);
                    in += 4;
                    // Text in a script outside GBK: more four-byte codes,
                    // with a few ASCII bytes (spaces, letters without
                    // marks) and lone two-byte codes between them, a short
                    // step each, until 16 bytes of ASCII or two two-byte
                    // codes in a row (the blocks') come.
                    // One bound on the input stands for the blocks' three:
                    // a step writes at most 1.5 bytes a byte it reads.
                    const unsigned char* const run_end =
                        in + std::min({stop - in, end - 16 - in, (out_end - out - 64) / 3 * 2});
                    while (in < run_end) {
                        if (in[0] < 0x80) {
                            const unsigned high = high_bits16(in);
                            if (high == 0) break;
                            const unsigned ascii = static_cast<unsigned>(__builtin_ctz(high));
                            copy16(out, in);
                            in += ascii;
                            out += ascii;
                            if (ascii > 12) continue;  // fewer than 4 bytes known readable
                        }
                        if (is_gb18030_digit(in[1])) {
                            const char32_t next = four_bytes.read(in);
                            if (next == 0) break;
                            out += next < 0x10000
                                       ? store_utf8_of_range(out, static_cast<char16_t>(next))
                                       : write_utf8(out, next);
                            in += 4;
                        } else if (in[2] < 0x80) {
                            const std::uint32_t w = words[pair_index(in)];
                            if (utf8_word_length(w) < 2) break;
                            store_u32(out, w);
                            out += utf8_word_length(w);
                            in += 2;
                        } else {
                            break;
                        }
                    }
                    continue;
                }
            }
            const unsigned pairs = leads == 0 ? 8 : static_cast<unsigned>(__builtin_ctz(leads)) / 2;
            std::uint32_t all = ~0u;
            for (unsigned k = 0; k < 8; ++k) {
                const std::size_t index = k < pairs ? pair_index(in + 2 * k) : kThreeBytePair;
                const std::uint32_t w = words[index];
                store_u32(out + 3 * k, w);
                all &= w;
            }
            if (utf8_word_length(all) == 3) {
                in += 2 * pairs;
                out += 3 * pairs;
                continue;
            }
            // Two-byte characters or something else among them: each word
            // with its own length, then one character at a time.
            unsigned char* o = out;
            all = ~0u;
            for (unsigned k = 0; k < pairs; ++k) {
                const std::uint32_t w = words[pair_index(in + 2 * k)];
                store_u32(o, w);
                o += utf8_word_length(w);
                all &= w;
            }
            if (utf8_word_length(all) >= 2) {
                in += 2 * pairs;
                out = o;
                continue;
            }
            break;  // something else among them: one character at a time
        }
        // One character at a time, checked against the bytes and the room
        // actually left: a short text, the last bytes of a long one, and
        // what the blocks do not take. ASCII goes 8 bytes at a time and a
        // pair through the pair table, both without the validating step;
        // the loop goes back up only once the blocks could run again
        // (the bytes and the room left only shrink: in a short text,
        // never).
        const bool rest = end - in < 16 || out_end - out < 64;
        for (;;) {
            if (in >= stop) return {in, out, kernel_stop::input_end, replaced};
            const unsigned char c = *in;
            const std::ptrdiff_t left = end - in;
            const std::ptrdiff_t room = out_end - out;
            if (c < 0x80) {
                if (!ascii_step(in, out, left, room)) {
                    return {in, out, kernel_stop::output_full, replaced};
                }
            } else {
                // A pair's word holds its UTF-8 bytes and their count (0 for
                // no character: the validating step decides).
                const std::uint32_t w = left >= 2 ? words[pair_index(in)] : 0;
                const unsigned n = utf8_word_length(w);
                if (n != 0 && room >= 4) {
                    store_u32(out, w);
                    in += 2;
                    out += n;
                } else {
                    // The validating step.
                    const decoded d = Code::read(in, end);
                    if (d.used == 0) return {in, out, kernel_stop::cut, replaced};
                    if (d.bad && !replace) return {in, out, kernel_stop::bad, replaced};
                    const char32_t cp = d.bad ? char32_t{kReplacementChar} : d.cp;
                    const int length = cp < 0x10000 ? utf8_length(static_cast<char16_t>(cp)) : 4;
                    if (room < length) return {in, out, kernel_stop::output_full, replaced};
                    out += write_utf8(out, cp);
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

#endif  // VANTREL_STANDARD_GBK_TO_UTF8_LOOP_H
