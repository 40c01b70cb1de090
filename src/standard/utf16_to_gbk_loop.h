// SPDX-License-Identifier: Apache-2.0
// UTF-16 to GBK, validating: the loop behind utf16_to_gbk_encoder.
//
// Ratios: ASCII: 1 unit to 1 byte; other BMP characters: 1 unit to 2 bytes
// (or 1 for U+20AC and U+F8F5). A surrogate pair and characters with no GBK
// form: to '?'. An unpaired surrogate: to '?'.
//
// While 8 units and 16 bytes of room remain, the loop takes the ASCII
// units that start the next 8 with one 8-byte store (the bytes past them
// are rewritten next), and otherwise one unit whose code takes two bytes (surrogates and characters with no GBK form
// have none). Anything else goes through the character-at-a-time step,
// which the last units use as well. Set to GB18030 (standard/codes.h), a
// unit with no two-byte code takes its four-byte form there too. The
// stores may write up to 8 bytes past
// the output they report, inside the room they were given.
#ifndef VANTREL_STANDARD_UTF16_TO_GBK_LOOP_H
#define VANTREL_STANDARD_UTF16_TO_GBK_LOOP_H

#include <algorithm>
#include "generic/ascii_run.h"
#include "generic/code_layout.h"
#include "generic/unaligned.h"
#include "standard/codes.h"
#include "standard/fast_codes.h"
#include "standard/kernel.h"

namespace vantrel {
namespace codec {
namespace standard {

// The 8 units at in as 8 bytes at out: right for the ASCII ones, the
// bytes of the others (saturated) to be rewritten.
inline void narrow8(unsigned char* out, const char16_t* in) {
#if VANTREL_HAVE_SSE2
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
#else
    for (int k = 0; k < 8; ++k) out[k] = static_cast<unsigned char>(in[k]);
#endif
}

// How many of the 8 units at in are below 0x80 before the first that is
// not, 8 when none is.
inline unsigned ascii_prefix_units8(const char16_t* in) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, in, 8);
    std::memcpy(&b, in + 4, 8);
    a &= 0xFF80FF80FF80FF80ull;
    b &= 0xFF80FF80FF80FF80ull;
    const auto first = [](std::uint64_t high) {
        return static_cast<unsigned>(kLittleEndian ? __builtin_ctzll(high) : __builtin_clzll(high)) / 16;
    };
    if (a != 0) return first(a);
    if (b != 0) return 4 + first(b);
    return 8;
}

// The plain level's loop, whole: inlined into each level's kernel so that
// it takes that level's target (the block loops of a level go back to it
// where a block is not theirs).
// Code is Gbk or Gb18030 (standard/codes.h).
template <class Code = Gbk>
VANTREL_ALWAYS_INLINE inline kernel_result<char16_t, unsigned char> utf16_to_gbk_characters(
    const char16_t* in, const char16_t* end, unsigned char* out, unsigned char* out_end,
    bool replace, const char16_t* stop = nullptr,
    FourByteCodes* kept = nullptr) {
    if (stop == nullptr) stop = end;
    [[maybe_unused]] KeptFourByteCodes kept_codes(kept);
    [[maybe_unused]] FourByteCodes& four_bytes = kept_codes.codes;
    std::size_t replaced = 0;
    for (;;) {
        while (in < stop && end - in >= 8 && out_end - out >= 16) {
            char16_t u = *in;
            if (u < 0x80) {
                // The ASCII units that start the next 8, in one store (the
                // bytes past them are rewritten next).
                narrow8(out, in);
                const unsigned ascii = ascii_prefix_units8(in);
                in += ascii;
                out += ascii;
                continue;
            }
            // A run of characters with two-byte codes (surrogates and
            // characters with no GBK form have none).
            const char16_t* const limit = in + std::min(end - in - 8, (out_end - out - 16) / 2);
            std::uint16_t code = Code::two_byte_code(u);
            if (code == 0) {
                if constexpr (Code::kFourByte) {
                    if (u < 0xD800 || u > 0xDFFF) {  // a four-byte form
                        four_bytes.write(u, out);
                        ++in;
                        out += 4;
                        continue;
                    }
                }
                break;
            }
            for (;;) {
                store_be16(out, code);
                ++in;
                out += 2;
                if (in > limit || (u = *in) < 0x80) break;
                code = Code::two_byte_code(u);
                if (code == 0) break;
            }
        }
        // One character at a time, checked against the units and the room
        // actually left: a short text, the last units of a long one, and
        // what the paths above do not take. ASCII goes 8 units at a time
        // and a character with a two-byte code (for GB18030, any that is
        // no surrogate) by its table, both without the validating step; the
        // loop goes back up only once the paths above could run again (the
        // units and the room left only shrink: in a short text, never).
        const bool rest = end - in < 8 || out_end - out < 16;
        for (;;) {
            if (in >= stop) return {in, out, kernel_stop::input_end, replaced};
            const char16_t u = *in;
            const std::ptrdiff_t room = out_end - out;
            if (u < 0x80) {
                if (end - in >= 8 && room >= 8) {
                    // The ASCII units that start the next 8, in one store
                    // (the bytes past them are rewritten next).
                    narrow8(out, in);
                    const unsigned ascii = ascii_prefix_units8(in);
                    in += ascii;
                    out += ascii;
                } else {
                    if (room == 0) return {in, out, kernel_stop::output_full, replaced};
                    *out++ = static_cast<unsigned char>(u);
                    ++in;
                }
                if (!rest) break;
                continue;
            }
            const std::uint16_t code = Code::two_byte_code(u);
            if (code != 0 && room >= 2) {
                store_be16(out, code);
                ++in;
                out += 2;
                if (!rest) break;
                continue;
            }
            if constexpr (Code::kFourByte) {
                if (code == 0 && (u < 0xD800 || u > 0xDFFF) && room >= 4) {
                    four_bytes.write(u, out);
                    ++in;
                    out += 4;
                    if (!rest) break;
                    continue;
                }
            }

            // The validating step.
            int used = 1;
            unsigned char bytes[4];
            int n = 0;
            if (u >= 0xD800 && u <= 0xDFFF) {
                if (u <= 0xDBFF) {
                    if (end - in < 2) return {in, out, kernel_stop::cut, replaced};
                    if (in[1] >= 0xDC00 && in[1] <= 0xDFFF) {  // a pair
                        used = 2;
                        n = Code::write(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                            (in[1] - 0xDC00u),
                                        bytes);
                    }
                }
            } else {
                n = Code::write(u, bytes);
            }
            const kernel_stop put = put_form<Code>(bytes, n, out, room, replace, replaced);
            if (put != kernel_stop::input_end) return {in, out, put, replaced};
            in += used;
            if (!rest) break;
        }
    }
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_STANDARD_UTF16_TO_GBK_LOOP_H
