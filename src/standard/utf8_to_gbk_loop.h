// SPDX-License-Identifier: Apache-2.0
// Standard UTF-8 to GBK, validating: the loop behind utf8_to_gbk_encoder.
//
// Ratios: ASCII 1 to 1; two- and three-byte characters to 2 bytes (or 1 for
// U+20AC and U+F8F5); four-byte characters and characters with no GBK form
// to '?'; a malformed maximal subpart (1 to 3 bytes) to '?'.
//
// While 32 input bytes and 32 bytes of room remain, the loop takes: 16
// bytes of ASCII in one copy; a leading run of ASCII with one 16-byte store
// (the bytes past the run are rewritten next); runs of five three-byte
// sequences whose form one vector comparison checks and whose five codes
// (from a table that turns overlong forms away) are all two-byte ones, in
// two stores each; single three- or two-byte characters with a two-byte
// code. Anything else (and the last bytes) goes through the validating
// character-at-a-time step. Set to GB18030 (standard/codes.h), the loop
// reads that code's table, and its three- and two-byte characters (with
// two- or four-byte codes) and the ASCII between them go through one run
// of short steps (the bound of the fast paths moving back by the bytes a
// four-byte form gains). The stores may write up to 16 bytes past the
// output they report (the AVX-512 level's blocks up to 22), inside the room
// they were given.
//
// The levels' kernels (src/plain, src/avx2, src/avx512): plain takes the
// code points of the five sequences two at a time from 8-byte words
// (PlainUnits); the AVX2 level (where PEXT runs in hardware) one PEXT each
// (PextUnits); the AVX-512 level takes 64-byte blocks in one vector each and
// leaves the rest to this loop with PextUnits.
#ifndef VANTREL_STANDARD_UTF8_TO_GBK_LOOP_H
#define VANTREL_STANDARD_UTF8_TO_GBK_LOOP_H

#include <algorithm>

#include "dispatch/isa_target.h"

#include "generic/ascii_run.h"
#include "generic/code_layout.h"
#include "generic/unaligned.h"
#include "standard/codes.h"
#include "standard/fast_codes.h"
#include "standard/kernel.h"

namespace vantrel {
namespace codec {
namespace standard {

// The code point of a three-byte sequence whose form is known to be right.
inline std::uint16_t three_byte_unit(const unsigned char* q) {
    return static_cast<std::uint16_t>((q[0] & 0x0Fu) << 12 | (q[1] & 0x3Fu) << 6 | (q[2] & 0x3Fu));
}

// The code points of the two three-byte sequences in the first six bytes of
// the little-endian word x, at bits 0-15 and 24-39 of the result: the
// payload bits of both moved into place with one mask and shift per byte
// position.
inline std::uint64_t two_three_byte_units(std::uint64_t x) {
    return (x & 0x0F00000Full) << 12 | (x & 0x3F00003F00ull) >> 2 | (x & 0x3F00003F0000ull) >> 16;
}

// True when the 15 bytes at p are five sequences 1110xxxx 10xxxxxx
// 10xxxxxx. (Led by E0 they may be overlong: kFast turns those away.)
inline bool five_three_byte_forms(const unsigned char* p) {
#if VANTREL_HAVE_SSE2
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i form_mask = _mm_setr_epi8(
        -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, 0);
    const __m128i form = _mm_setr_epi8(
        -32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, 0);
    const unsigned shape = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, form_mask), form)));
    return shape == 0xFFFFu;
#else
    for (int k = 0; k < 15; k += 3) {
        if ((p[k] & 0xF0) != 0xE0 || (p[k + 1] & 0xC0) != 0x80 ||
            (p[k + 2] & 0xC0) != 0x80) {
            return false;
        }
    }
    return true;
#endif
}

// The code points of the five sequences at p (forms known right) without
// PEXT: two at a time from 8-byte words on little-endian machines.
struct PlainUnits {
    VANTREL_ALWAYS_INLINE void operator()(const unsigned char* p, std::uint16_t* unit) const {
        if (kLittleEndian) {
            const std::uint64_t u01 = two_three_byte_units(load_u64(p));
            const std::uint64_t u23 = two_three_byte_units(load_u64(p + 6));
            unit[0] = static_cast<std::uint16_t>(u01);
            unit[1] = static_cast<std::uint16_t>(u01 >> 24);
            unit[2] = static_cast<std::uint16_t>(u23);
            unit[3] = static_cast<std::uint16_t>(u23 >> 24);
        } else {
            for (unsigned k = 0; k < 4; ++k) unit[k] = three_byte_unit(p + 3 * k);
        }
        unit[4] = three_byte_unit(p + 12);
    }
    VANTREL_ALWAYS_INLINE std::uint16_t one(const unsigned char* p) const { return three_byte_unit(p); }
};

// The character at `in` (its first byte 80-FF, `left` bytes readable,
// `room` bytes of room) when it is a two- or three-byte character with a
// two-byte code, or for GB18030 any two- or three-byte character that is
// no surrogate: written, `in` and `out` moved on, true. Otherwise false
// and nothing written (the validating step decides).
// (Reads only the character's bytes: a level's way of taking a code point
// from a word would read past the input's end here.)
template <class Code>
VANTREL_ALWAYS_INLINE inline bool step_one_utf8(const unsigned char*& in, std::ptrdiff_t left,
                                                unsigned char*& out, std::ptrdiff_t room,
                                                const std::uint16_t* fast_codes,
                                                [[maybe_unused]] FourByteCodes& four_bytes) {
    const unsigned char c = in[0];
    if (c >= 0xE0) {
        if (c >= 0xF0 || left < 3 || (in[1] & 0xC0) != 0x80 || (in[2] & 0xC0) != 0x80) {
            return false;
        }
        const std::uint16_t unit = three_byte_unit(in);
        const std::uint16_t code = fast_codes[unit];
        if ((code & kLeadBit) && room >= 2) {
            store_u16(out, code);
            in += 3;
            out += 2;
            return true;
        }
        if constexpr (Code::kFourByte) {
            // (Overlong forms and surrogates have no form.)
            if (!(code & kLeadBit) && unit >= 0x800 && (unit < 0xD800 || unit > 0xDFFF) &&
                room >= 4) {
                four_bytes.write(unit, out);
                in += 3;
                out += 4;
                return true;
            }
        }
        return false;
    }
    // A two-byte character (C0 and C1 would be overlong).
    if (c < 0xC2 || left < 2 || (in[1] & 0xC0) != 0x80) return false;
    const char16_t unit = static_cast<char16_t>((c & 0x1Fu) << 6 | (in[1] & 0x3Fu));
    const std::uint16_t code = Code::two_byte_code(unit);
    if (code != 0) {
        if (room < 2) return false;
        store_be16(out, code);
        in += 2;
        out += 2;
        return true;
    }
    if constexpr (Code::kFourByte) {
        if (room < 4) return false;
        four_bytes.write(unit, out);
        in += 2;
        out += 4;
        return true;
    }
    return false;
}

// The plain level's loop, whole; Units gives the code points of five
// three-byte sequences. Inlined into each level's kernel so that it takes
// that level's target.
// Code is Gbk or Gb18030 (standard/codes.h).
template <class Code = Gbk, class Units>
VANTREL_ALWAYS_INLINE inline kernel_result<unsigned char, unsigned char> utf8_to_gbk_characters(
    const unsigned char* in, const unsigned char* end, unsigned char* out, unsigned char* out_end,
    bool replace, Units units, const unsigned char* stop = nullptr,
    FourByteCodes* kept = nullptr) {
    if (stop == nullptr) stop = end;
    const std::uint16_t* const fast_codes = Code::fast();
    [[maybe_unused]] KeptFourByteCodes kept_codes(kept);
    [[maybe_unused]] FourByteCodes& four_bytes = kept_codes.codes;
    std::size_t replaced = 0;
    for (;;) {
        // The fast paths write no more bytes than they read, so below this
        // bound on the input 32 bytes of input and of room remain.
        const std::ptrdiff_t fast = std::min(end - in, out_end - out) - 32;
        // (A four-byte form written from a shorter sequence moves the bound
        // back by the difference.)
        const unsigned char* fast_end = in + (fast > 0 ? fast : 0);
        while (in < fast_end && in < stop) {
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
            if (five_three_byte_forms(in)) {
                const unsigned char* const start = in;
                do {
                    std::uint16_t unit[5];
                    units(in, unit);
                    std::uint16_t code[5];
                    for (unsigned k = 0; k < 5; ++k) code[k] = fast_codes[unit[k]];
                    if (((code[0] & code[1] & code[2] & code[3] & code[4]) & kLeadBit) == 0) break;
                    const std::uint64_t four =
                        kLittleEndian ? (std::uint64_t{code[3]} << 48 | std::uint64_t{code[2]} << 32 |
                                         std::uint64_t{code[1]} << 16 | code[0])
                                      : (std::uint64_t{code[0]} << 48 | std::uint64_t{code[1]} << 32 |
                                         std::uint64_t{code[2]} << 16 | code[3]);
                    store_u64(out, four);
                    store_u16(out + 8, code[4]);
                    in += 15;
                    out += 10;
                } while (in < fast_end && five_three_byte_forms(in));
                if (in != start) continue;
            }
            if constexpr (Code::kFourByte) {
                // Three- and two-byte characters with two- or four-byte
                // codes (overlong forms and surrogates have neither; every
                // other code point of the BMP has one), with short runs of
                // ASCII between them (spaces, letters without marks), a
                // step each: text in a script outside GBK. It ends at 16
                // bytes of ASCII, or at five three-byte characters after
                // ASCII (the blocks').
                const unsigned char* const start = in;
                while (in < fast_end && in < stop) {
                    const unsigned char c = in[0];
                    if (c < 0x80) {
                        const unsigned high = high_bits16(in);
                        if (high == 0) break;
                        const unsigned ascii = static_cast<unsigned>(__builtin_ctz(high));
                        copy16(out, in);
                        in += ascii;
                        out += ascii;
                        if (five_three_byte_forms(in)) break;
                        continue;
                    }
                    char16_t unit;
                    std::uint16_t code;
                    if ((c & 0xF0) == 0xE0 && (in[1] & 0xC0) == 0x80 && (in[2] & 0xC0) == 0x80) {
                        unit = units.one(in);
                        code = fast_codes[unit];
                        if (code & kLeadBit) {
                            store_u16(out, code);
                            in += 3;
                            out += 2;
                            continue;
                        }
                        if (unit < 0x800 || (unit >= 0xD800 && unit <= 0xDFFF)) break;
                        in += 3;
                        --fast_end;
                    } else if (c >= 0xC2 && c < 0xE0 && (in[1] & 0xC0) == 0x80) {
                        // (C0 and C1 would be overlong.)
                        unit = static_cast<char16_t>((c & 0x1Fu) << 6 | (in[1] & 0x3Fu));
                        code = Code::two_byte_code(unit);
                        if (code != 0) {
                            store_be16(out, code);
                            in += 2;
                            out += 2;
                            continue;
                        }
                        in += 2;
                        fast_end -= 2;
                    } else {
                        break;
                    }
                    four_bytes.write(unit, out);
                    out += 4;
                }
                if (in != start) continue;
            } else {
                // One three-byte character (overlong ones have no kFast code).
                const unsigned char c = in[0];
                if ((c & 0xF0) == 0xE0 && (in[1] & 0xC0) == 0x80 && (in[2] & 0xC0) == 0x80) {
                    std::uint16_t code = fast_codes[units.one(in)];
                    if (code & kLeadBit) {
                        // and the next ones while they are three-byte characters
                        do {
                            store_u16(out, code);
                            in += 3;
                            out += 2;
                            if (in >= fast_end || (in[0] & 0xF0) != 0xE0 ||
                                (in[1] & 0xC0) != 0x80 || (in[2] & 0xC0) != 0x80) {
                                break;
                            }
                            code = fast_codes[units.one(in)];
                        } while (code & kLeadBit);
                        continue;
                    }
                } else if (c >= 0xC2 && c < 0xE0 && (in[1] & 0xC0) == 0x80) {
                    // One two-byte character (C0 and C1 would be overlong).
                    const char16_t unit = static_cast<char16_t>((c & 0x1Fu) << 6 | (in[1] & 0x3Fu));
                    const std::uint16_t code = Code::two_byte_code(unit);
                    if (code != 0) {
                        store_be16(out, code);
                        in += 2;
                        out += 2;
                        continue;
                    }
                }
            }
            break;
        }
        // One character at a time, checked against the bytes and the room
        // actually left: a short text, the last bytes of a long one, and
        // what the paths above do not take. The common characters go
        // without the validating step; the loop goes back up only once the
        // paths above could run again (the bytes and the room left only
        // shrink: in a short text, never).
        const bool rest = end - in <= 32 || out_end - out <= 32;
        for (;;) {
            if (in >= stop) return {in, out, kernel_stop::input_end, replaced};
            const unsigned char c = *in;
            const std::ptrdiff_t left = end - in;
            const std::ptrdiff_t room = out_end - out;
            if (c < 0x80) {
                if (!ascii_step(in, out, left, room)) {
                    return {in, out, kernel_stop::output_full, replaced};
                }
            } else if (!step_one_utf8<Code>(in, left, out, room, fast_codes, four_bytes)) {
                // The validating step.
                const utf8_char ch = read_utf8(in, static_cast<std::size_t>(left));
                if (ch.length == 0) return {in, out, kernel_stop::cut, replaced};
                unsigned char bytes[4];
                const int n = ch.length > 0 ? Code::write(ch.cp, bytes) : 0;
                const kernel_stop put = put_form<Code>(bytes, n, out, room, replace, replaced);
                if (put != kernel_stop::input_end) return {in, out, put, replaced};
                in += ch.length > 0 ? ch.length : -ch.length;
            }
            if (!rest) break;
        }
    }
}

#if VANTREL_X86_VARIANTS
// The code points with PEXT, out of a byte-swapped word in one step (where
// PEXT runs in hardware: the AVX2 and AVX-512 levels).
struct PextUnits {
    VANTREL_TARGET_AVX2 void operator()(const unsigned char* p, std::uint16_t* unit) const {
        for (unsigned k = 0; k < 5; ++k) {
            unit[k] = static_cast<std::uint16_t>(
                __builtin_ia32_pext_si(__builtin_bswap32(load_u32(p + 3 * k)), 0x0F3F3F00u));
        }
    }
    VANTREL_TARGET_AVX2 std::uint16_t one(const unsigned char* p) const {
        return static_cast<std::uint16_t>(
            __builtin_ia32_pext_si(__builtin_bswap32(load_u32(p)), 0x0F3F3F00u));
    }
};
#endif

}  // namespace standard
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_STANDARD_UTF8_TO_GBK_LOOP_H
