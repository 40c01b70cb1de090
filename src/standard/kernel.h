// SPDX-License-Identifier: Apache-2.0
// The shared vocabulary of the standard-form conversion loops behind
// vantrel.hpp: why a loop stopped, and the per-character steps (GBK bytes,
// standard UTF-8 reading and writing, GBK encoding of a code point).
//
// A loop converts from `in` to `end` into `out` .. `out_end` and stops at
// the first of: the end of the input, a character cut by the end of the
// input (kept by the caller for the next chunk), a character whose output
// does not fit, or (when not replacing) bad input. It never writes part of
// a character. The streaming objects in src/modern/ deal with the cut
// characters, byte order marks and error details around it.
#ifndef VANTREL_STANDARD_KERNEL_H
#define VANTREL_STANDARD_KERNEL_H

#include <cstddef>
#include <cstdint>

#include "tables/codepage.h"

namespace vantrel {
namespace codec {
namespace standard {

enum class kernel_stop {
    input_end,    // everything converted
    cut,          // `in` points at a character that the input's end cuts short
    output_full,  // `in` points at the character that does not fit
    bad,          // `in` points at bad input (only when not replacing)
};

template <class In, class Out>
struct kernel_result {
    const In* in;
    Out* out;
    kernel_stop stop;
    std::size_t replaced;
};

// What every level's kernel of a validating loop is: it converts from `in` to
// `end` into `out` up to `out_end`, replacing bad input when `replace`.
template <class In, class Out>
using kernel_fn = kernel_result<In, Out>(const In* in, const In* end, Out* out, Out* out_end,
                                         bool replace);

// ---------------------------------------------------------------------------
// GBK
// ---------------------------------------------------------------------------

// A byte that can follow a lead byte 81-FE in a two-byte character. Every
// such pair is one of the code page's 23,940 characters: the table
// generator stops unless ICU maps each of them.
inline bool is_gbk_trail(unsigned char b) { return b >= 0x40 && b != 0x7F && b != 0xFF; }

// A byte 80-FF that is a character by itself: 80 (U+20AC) and FF (U+F8F5).
inline bool is_gbk_single_high(unsigned char b) { return b == 0x80 || b == 0xFF; }

inline char16_t gbk_single_high(unsigned char b) { return b == 0x80 ? u'\u20AC' : u'\uF8F5'; }

inline char16_t gbk_pair(unsigned char lead, unsigned char trail) {
    return static_cast<char16_t>(tables::cp936_decode_lead(lead, trail));
}

// The GBK form of a code point: 1 or 2 bytes at out, or 0 when it has none.
// (The code page holds no character above U+FFFF.)
inline int gbk_encode(char32_t cp, unsigned char* out) {
    if (cp >= 0x10000) return 0;
    const std::uint16_t v = tables::cp936_encode(static_cast<std::uint16_t>(cp));
    if (v < 0x100) {
        if (v == tables::kDefaultChar && cp != tables::kDefaultChar) return 0;
        out[0] = static_cast<unsigned char>(v);
        return 1;
    }
    out[0] = static_cast<unsigned char>(v >> 8);
    out[1] = static_cast<unsigned char>(v);
    return 2;
}

// ---------------------------------------------------------------------------
// Standard UTF-8
// ---------------------------------------------------------------------------

constexpr char16_t kReplacementChar = u'\uFFFD';
constexpr char16_t kByteOrderMark = u'\uFEFF';

// Bytes of the UTF-8 form of a BMP code point.
inline int utf8_length(char16_t u) { return u < 0x80 ? 1 : u < 0x800 ? 2 : 3; }

// Writes the shortest UTF-8 form of a BMP code point; returns its length.
// The library's one writer of standard UTF-8 (the tables derived from the
// code page use it too).
constexpr int write_utf8(unsigned char* out, char16_t u) {
    if (u < 0x80) {
        out[0] = static_cast<unsigned char>(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        return 2;
    }
    out[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
    return 3;
}

// Writes the UTF-8 form of any code point (a valid one, U+10FFFF at most);
// returns its length, 1 to 4.
constexpr int write_utf8(unsigned char* out, char32_t cp) {
    if (cp < 0x10000) return write_utf8(out, static_cast<char16_t>(cp));
    out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

// Writes the UTF-16 form of any code point (a valid one, U+10FFFF at most):
// the unit, or a surrogate pair above U+FFFF; returns its length, 1 or 2.
constexpr int write_utf16(char16_t* out, char32_t cp) {
    if (cp < 0x10000) {
        out[0] = static_cast<char16_t>(cp);
        return 1;
    }
    out[0] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    return 2;
}

// One UTF-8 character read from `avail` bytes at p (avail >= 1).
// length > 0: a valid character of that many bytes, value cp.
// length < 0: malformed; -length bytes are its maximal subpart (the longest
//             start of a valid sequence, at least the first byte).
// length == 0: all `avail` bytes are a valid start that the end cuts short.
struct utf8_char {
    char32_t cp;
    int length;
};

inline utf8_char read_utf8(const unsigned char* p, std::size_t avail) {
    const unsigned char c = p[0];
    if (c < 0x80) return {c, 1};
    int need;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range (Unicode table 3-7)
    char32_t cp;
    if (c < 0xC2 || c > 0xF4) return {0, -1};
    if (c < 0xE0) {
        need = 2;
        cp = c & 0x1Fu;
    } else if (c < 0xF0) {
        need = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
        cp = c & 0x0Fu;
    } else {
        need = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
        cp = c & 0x07u;
    }
    for (int i = 1; i < need; ++i) {
        if (static_cast<std::size_t>(i) >= avail) return {0, 0};
        const unsigned char b = p[i];
        if (i == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return {0, -i};
        cp = cp << 6 | (b & 0x3Fu);
    }
    return {cp, need};
}

// True for a byte that may start a valid UTF-8 sequence of two or more.
inline bool is_utf8_lead(unsigned char c) { return c >= 0xC2 && c <= 0xF4; }

// ---------------------------------------------------------------------------
// The loops: the character loops in standard/*_loop.h, each level's kernel
// in its folder, the entry points in standard/converters.h
// ---------------------------------------------------------------------------

class FourByteCodes;  // standard/codes.h

// A character loop that stops once it has passed `stop` (at the end of a
// character at or after it), reading up to `end`: what a level's block loop
// runs between its blocks. `kept` holds what the block loop keeps across
// its rounds of the loop (GB18030's last ranges; null for GBK).
template <class In, class Out>
using round_fn = kernel_result<In, Out>(const In* in, const In* end, Out* out, Out* out_end,
                                        bool replace, const In* stop, FourByteCodes* kept);

// Where a level's block loop stops (fewer than `blocks_need` input
// elements or `room_need` output elements left, or a block it does not take
// at `in`): the character loop `loop` over the next `length` input elements
// (64 unless said; reading past them, so that its own fast paths run to
// their end), or over all the rest when that is what is left, handing it
// `kept`. Returns true when the conversion ends there, with its result
// (replacements counted since the start) in `r`; otherwise moves `in` and
// `out` to where the loop stopped.
template <class In, class Out>
inline bool character_round(round_fn<In, Out>* loop, const In*& in, const In* end, Out*& out,
                            Out* out_end, bool replace, std::ptrdiff_t blocks_need,
                            std::ptrdiff_t room_need, std::size_t& replaced,
                            kernel_result<In, Out>& r, std::ptrdiff_t length = 64,
                            FourByteCodes* kept = nullptr) {
    const bool last = end - in < blocks_need || out_end - out < room_need || end - in <= length;
    r = loop(in, end, out, out_end, replace, last ? end : in + length, kept);
    replaced += r.replaced;
    r.replaced = replaced;
    if (last || r.stop != kernel_stop::input_end || r.in == end) return true;
    in = r.in;
    out = r.out;
    return false;
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_STANDARD_KERNEL_H
