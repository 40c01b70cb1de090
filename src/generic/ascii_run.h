// SPDX-License-Identifier: Apache-2.0
// Finding runs of ASCII 16 bytes at a time: SSE2 on x86-64 (its baseline),
// a portable 8-byte-word version everywhere else.
#ifndef VANTREL_GENERIC_ASCII_RUN_H
#define VANTREL_GENERIC_ASCII_RUN_H

#include <cstddef>
#include <cstring>

#include "generic/unaligned.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define VANTREL_HAVE_SSE2 1
#else
#define VANTREL_HAVE_SSE2 0
#endif

namespace vantrel {
namespace codec {

// Bit k set when byte k of the 16 at `p` is 0x80 or above.
inline unsigned high_bits16(const unsigned char* p) {
#if VANTREL_HAVE_SSE2
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(v));
#else
    // The top bit of each byte gathered into the top byte of the product.
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    constexpr std::uint64_t kGather = 0x0002040810204081ull;
    std::uint64_t lo = load_u64(p);
    std::uint64_t hi = load_u64(p + 8);
    if (!kLittleEndian) {
        lo = __builtin_bswap64(lo);
        hi = __builtin_bswap64(hi);
    }
    return static_cast<unsigned>(((lo & kHigh) * kGather) >> 56) |
           static_cast<unsigned>(((hi & kHigh) * kGather) >> 56) << 8;
#endif
}

// Bit k set when byte k of the 8 at `p` is 0x80 or above.
inline unsigned high_bits8(const unsigned char* p) {
    std::uint64_t w = load_u64(p);
    if (!kLittleEndian) w = __builtin_bswap64(w);
    return static_cast<unsigned>(((w & 0x8080808080808080ull) * 0x0002040810204081ull) >> 56);
}

// Bit k set when byte k of the 4 at `p` is 0x80 or above: the four top
// bits multiplied into bits 32 to 35, apart and without carries.
inline unsigned high_bits4(const unsigned char* p) {
    std::uint32_t w = load_u32(p);
    if (!kLittleEndian) w = __builtin_bswap32(w);
    return static_cast<unsigned>((std::uint64_t{w & 0x80808080u} * 0x02040810u) >> 32) & 0xFu;
}

// The high bits of a text of 0 to 7 bytes: two overlapping 4-byte words,
// or for fewer than 4 bytes each byte in turn.
inline std::uint64_t high_bits_below8(const unsigned char* text, std::size_t length) {
    if (length >= 4) {
        return high_bits4(text) | std::uint64_t{high_bits4(text + length - 4)} << (length - 4);
    }
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < length; ++k) bits |= static_cast<std::uint64_t>(text[k] >> 7) << k;
    return bits;
}

// How many of the 8 bytes of w (as loaded from memory) are below 0x80
// before the first that is not, 8 when none is.
inline unsigned ascii_prefix8(std::uint64_t w) {
    const std::uint64_t high = w & 0x8080808080808080ull;
    if (high == 0) return 8;
    return static_cast<unsigned>(kLittleEndian ? __builtin_ctzll(high) : __builtin_clzll(high)) / 8;
}

// One step of a character loop over ASCII bytes to ASCII bytes, at `in`
// (a byte below 0x80) with `left` input bytes and `room` output bytes: the
// ASCII bytes that start the next 8 in one store where 8 of each remain
// (the bytes past them are rewritten next), else the one byte. False when
// there is no room for it.
inline bool ascii_step(const unsigned char*& in, unsigned char*& out, std::ptrdiff_t left,
                       std::ptrdiff_t room) {
    if (left >= 8 && room >= 8) {
        const std::uint64_t w = load_u64(in);
        store_u64(out, w);
        const unsigned ascii = ascii_prefix8(w);
        in += ascii;
        out += ascii;
        return true;
    }
    if (room == 0) return false;
    *out++ = *in++;
    return true;
}

// The high bits of the last min(length, 48) bytes of a text of `length`
// bytes at `text`, bit k for byte k of that window; `window` is set to its
// first byte. Reads only inside the text.
inline std::uint64_t last_high_bits(const unsigned char* text, std::size_t length,
                                    const unsigned char*& window) {
    const unsigned char* const end = text + length;
    if (length >= 48) {
        window = end - 48;
        return high_bits16(end - 48) | std::uint64_t{high_bits16(end - 32)} << 16 |
               std::uint64_t{high_bits16(end - 16)} << 32;
    }
    window = text;
    if (length >= 16) {
        std::uint64_t bits = high_bits16(text);
        if (length >= 32) bits |= std::uint64_t{high_bits16(text + 16)} << 16;
        return bits | std::uint64_t{high_bits16(end - 16)} << (length - 16);
    }
    if (length >= 8) return high_bits8(text) | std::uint64_t{high_bits8(end - 8)} << (length - 8);
    return high_bits_below8(text, length);
}

// Bit k set when byte k of the `length` bytes at `text` (fewer than 64) is
// 0x80 or above. Reads only inside the text.
inline std::uint64_t high_bits_of(const unsigned char* text, std::size_t length) {
    if (length >= 16) {
        // The whole blocks from the start, then the last 16 bytes (which
        // overlap them and give the same bits where they do).
        std::uint64_t bits = high_bits16(text);
        if (length >= 32) {
            bits |= std::uint64_t{high_bits16(text + 16)} << 16;
            if (length >= 48) bits |= std::uint64_t{high_bits16(text + 32)} << 32;
        }
        return bits | std::uint64_t{high_bits16(text + length - 16)} << (length - 16);
    }
    if (length >= 8) {
        return high_bits8(text) | std::uint64_t{high_bits8(text + length - 8)} << (length - 8);
    }
    return high_bits_below8(text, length);
}

// Copies 16 bytes; the regions must not overlap.
inline void copy16(unsigned char* dst, const unsigned char* src) {
#if VANTREL_HAVE_SSE2
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
#else
    std::memcpy(dst, src, 16);
#endif
}

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_GENERIC_ASCII_RUN_H
