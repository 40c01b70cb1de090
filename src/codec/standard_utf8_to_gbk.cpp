// SPDX-License-Identifier: Apache-2.0
// Standard UTF-8 to GBK, validating: the loop behind utf8_to_gbk_encoder.
//
// Ratios: ASCII 1 to 1; two- and three-byte characters to 2 bytes (or 1 for
// U+20AC and U+F8F5); four-byte characters and characters with no GBK form
// to '?'; a malformed maximal subpart (1 to 3 bytes) to '?'.
//
// While 32 input bytes and 32 bytes of room remain, the loop takes: 16
// bytes of ASCII in one copy; a leading run of ASCII with one 16-byte store
// (the bytes past the run are rewritten next); five three-byte sequences
// whose form one vector comparison checks (E0 leads excluded: they are
// overlong or have no GBK form) and whose five codes are all two-byte ones,
// in two stores; a single three- or two-byte character with a two-byte
// code. Anything else (and the last bytes) goes through the validating
// character-at-a-time step. The stores may write up to 16 bytes past the
// output they report, inside the room they were given.
#include "codec/ascii_run.h"
#include "codec/standard_kernel.h"
#include "codec/unaligned.h"

namespace vantrel {
namespace codec {
namespace standard {
namespace {

using result = kernel_result<unsigned char, unsigned char>;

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
// 10xxxxxx, none of them led by E0.
inline bool five_three_byte_forms(const unsigned char* p) {
#if VANTREL_HAVE_SSE2
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i form_mask = _mm_setr_epi8(
        -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, 0);
    const __m128i form = _mm_setr_epi8(
        -32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, 0);
    const unsigned shape = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, form_mask), form)));
    const unsigned e0 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(-32))));
    return shape == 0xFFFFu && (e0 & 0x1249u) == 0;
#else
    for (int k = 0; k < 15; k += 3) {
        if ((p[k] & 0xF0) != 0xE0 || p[k] == 0xE0 || (p[k + 1] & 0xC0) != 0x80 ||
            (p[k + 2] & 0xC0) != 0x80) {
            return false;
        }
    }
    return true;
#endif
}

}  // namespace

result utf8_to_gbk(const unsigned char* in, const unsigned char* end, unsigned char* out,
                   unsigned char* out_end, bool replace) {
    std::size_t replaced = 0;
    for (;;) {
        while (end - in >= 32 && out_end - out >= 32) {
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
                std::uint16_t code[5];
                if (kLittleEndian) {
                    const std::uint64_t u01 = two_three_byte_units(load_u64(in));
                    const std::uint64_t u23 = two_three_byte_units(load_u64(in + 6));
                    code[0] = platform::cp936_encode(static_cast<std::uint16_t>(u01));
                    code[1] = platform::cp936_encode(static_cast<std::uint16_t>(u01 >> 24));
                    code[2] = platform::cp936_encode(static_cast<std::uint16_t>(u23));
                    code[3] = platform::cp936_encode(static_cast<std::uint16_t>(u23 >> 24));
                } else {
                    for (unsigned k = 0; k < 4; ++k) code[k] = platform::cp936_encode(three_byte_unit(in + 3 * k));
                }
                code[4] = platform::cp936_encode(three_byte_unit(in + 12));
                // Two-byte codes have the top bit set; one-byte codes and '?'
                // for no GBK form do not.
                if ((code[0] & code[1] & code[2] & code[3] & code[4]) & 0x8000u) {
                    std::uint64_t four = std::uint64_t{code[0]} << 48 | std::uint64_t{code[1]} << 32 |
                                         std::uint64_t{code[2]} << 16 | code[3];
                    if (kLittleEndian) four = __builtin_bswap64(four);
                    store_u64(out, four);
                    store_be16(out + 8, code[4]);
                    in += 15;
                    out += 10;
                    continue;
                }
            }
            // One three-byte character (not led by E0).
            const unsigned char c = in[0];
            if ((c & 0xF0) == 0xE0 && c != 0xE0 && (in[1] & 0xC0) == 0x80 && (in[2] & 0xC0) == 0x80) {
                const std::uint16_t code = platform::cp936_encode(three_byte_unit(in));
                if (code & 0x8000u) {
                    store_be16(out, code);
                    in += 3;
                    out += 2;
                    continue;
                }
            } else if (c >= 0xC2 && c < 0xE0 && (in[1] & 0xC0) == 0x80) {
                // One two-byte character (C0 and C1 would be overlong).
                const std::uint16_t code = platform::cp936_encode(
                    static_cast<std::uint16_t>((c & 0x1Fu) << 6 | (in[1] & 0x3Fu)));
                if (code & 0x8000u) {
                    store_be16(out, code);
                    in += 2;
                    out += 2;
                    continue;
                }
            }
            break;
        }
        if (in == end) return {in, out, kernel_stop::input_end, replaced};

        // One character, validated.
        const unsigned char c = *in;
        if (c < 0x80) {
            if (out == out_end) return {in, out, kernel_stop::output_full, replaced};
            *out++ = c;
            ++in;
            continue;
        }
        const utf8_char ch = read_utf8(in, static_cast<std::size_t>(end - in));
        if (ch.length == 0) return {in, out, kernel_stop::cut, replaced};
        unsigned char bytes[2];
        const int n = ch.length > 0 ? gbk_encode(ch.cp, bytes) : 0;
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
        in += ch.length > 0 ? ch.length : -ch.length;
    }
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel
