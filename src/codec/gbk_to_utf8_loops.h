// SPDX-License-Identifier: Apache-2.0
// The portable loops of GBK text to the library's UTF-8, shared by the
// variants in gbk_to_utf8.cpp (plain) and gbk_to_utf8_avx512.cpp: each
// variant compiles them for its own level, with its own way of copying a
// run of ASCII.
//
// Ratios: ASCII 1 to 1, a two-byte character 2 to 3, a lead byte at the last
// counted byte 1 to 3 (its trail is the byte past the count). So after any
// prefix of the input, the output written so far is at most 3/2 of it, and
// whatever input is left produces at least as many bytes as it holds. Both
// facts make the wide stores below safe:
// - a character is stored as a 4-byte word and the output advances by 3: the
//   fourth byte lies inside the documented room and is overwritten by the
//   next character or the terminator;
// - 16 input bytes are copied whole when at least 32 remain, even if only a
//   prefix of them is ASCII: the rest of the conversion writes at least 16
//   more bytes from that point, so every copied byte past the prefix is
//   overwritten before the terminator;
// - a block of 16 input bytes that starts with a lead byte has its 8 pairs
//   stored (25 bytes) while at least 32 input bytes remain, and only the
//   leading run of real pairs is kept; the rest is overwritten the same way.
// The last bytes, and the whole of a text under 32 bytes, are copied exactly.
// Nothing is ever written past the terminator except the cleared zeros.
#ifndef VANTREL_CODEC_GBK_TO_UTF8_LOOPS_H
#define VANTREL_CODEC_GBK_TO_UTF8_LOOPS_H

#include <cstddef>
#include <cstdint>

#include "codec/ascii_run.h"
#include "codec/debug_check.h"
#include "codec/small_copy.h"
#include "codec/unaligned.h"

namespace vantrel {
namespace codec {
namespace gbk_to_utf8_internal {

// The three-byte form of every pair whose first byte is 0x80 or above, as a
// word ready for a 4-byte store: 32,768 words (128 KB), index
// (lead - 0x80) * 256 + trail. Defined in gbk_to_utf8.cpp.
struct PairWords {
    std::uint32_t word[128 * 256];
};
// (Windows DLLs export only what is marked for export: no visibility there.)
#if defined(__GNUC__) && !defined(_WIN32)
extern const PairWords kPairWords __attribute__((visibility("hidden")));
#else
extern const PairWords kPairWords;
#endif

// The end of the room a caller provides for a text of `length` bytes, 1 or
// more: 3 * ceil(length / 2) + 2 (the debug checks' bound for every store).
inline unsigned char* room_end(unsigned char* out, std::size_t length) {
    return out + 3 * ((length + 1) / 2) + 2;
}

// The word of the pair at p; a first byte below 0x80 is folded into the
// table's range (the caller then ignores the word).
inline std::uint32_t pair_word(const unsigned char* p) {
    return kPairWords.word[(p[0] & 0x7Fu) << 8 | p[1]];
}

// The word of a pair known to start with a lead byte: its big-endian value
// is 0x8000 or above, and the table starts at lead 0x80.
inline std::uint32_t lead_pair_word(const unsigned char* p) {
    return kPairWords.word[static_cast<std::ptrdiff_t>(load_be16(p)) - 0x8000];
}

// The last bytes of a text, from p (at a character) to end: fewer than 32,
// or the whole of a short text. Bit k of `high` tells whether the byte at
// p + k is 0x80 or above, for the bytes up to end, and bit end - p is set to
// stop the last run of ASCII there. A run of ASCII is found in one step and
// copied exactly by `copy`; after a run always comes a character of two
// bytes or the end, so that path needs no test. Returns where the
// terminator goes. `limit` is the end of the caller's room, for the debug
// checks only.
template <class Copy>
VANTREL_ALWAYS_INLINE inline unsigned char* convert_last(unsigned char* o, const unsigned char* p,
                                                         const unsigned char* end,
                                                         std::uint64_t high, Copy copy,
                                                         [[maybe_unused]] unsigned char* limit) {
    VANTREL_DEBUG_CHECK(end - p > 0 && end - p < 64);
    VANTREL_DEBUG_CHECK((high >> (end - p) & 1) != 0);
    if ((high & 1) != 0) goto pairs;
    for (;;) {
        {
            const std::size_t run = static_cast<unsigned>(__builtin_ctzll(high));
            VANTREL_DEBUG_CHECK(o + run <= limit);
            copy(o, p, run);
            o += run;
            p += run;
            high >>= run;
            if (p >= end) return o;
        }
    pairs:
        do {
            VANTREL_DEBUG_CHECK(o + 4 <= limit);
            store_u32(o, lead_pair_word(p));
            o += 3;
            p += 2;
            high >>= 2;
            if (p >= end) return o;
        } while ((high & 1) != 0);
    }
}

// A text of 1 to 31 bytes. Between its terminator and the end of the cleared
// bytes lie at most length / 4 + 1 bytes, 8 at most, so one 8-byte store
// clears them before converting, and the conversion overwrites whatever of
// it falls inside the text.
template <class Copy>
VANTREL_ALWAYS_INLINE inline int convert_short(unsigned char* out, const unsigned char* in,
                                               int length, Copy copy) {
    VANTREL_DEBUG_CHECK(length >= 1 && length <= 31);
    const std::size_t n = static_cast<std::size_t>(length);
    if (n >= 32) __builtin_unreachable();
    const std::size_t cleared = n + n / 4 + 2;
    unsigned char* const limit = room_end(out, n);
    VANTREL_DEBUG_CHECK(out + cleared <= limit);
    if (n >= 5) {
        store_u64(out + cleared - 8, 0);
    } else {
        zero_bytes(out, cleared);
    }
    const unsigned char* window = nullptr;
    const std::uint64_t high = last_high_bits(in, n, window) | std::uint64_t{1} << n;
    unsigned char* const o = convert_last(out, in, in + n, high, copy, limit);
    *o = 0;
    return static_cast<int>(o - out);
}

}  // namespace gbk_to_utf8_internal
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_CODEC_GBK_TO_UTF8_LOOPS_H
