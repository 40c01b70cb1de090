// SPDX-License-Identifier: Apache-2.0
// GBK text to the library's UTF-8.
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
#include <cstddef>
#include <cstdint>

#include "dispatch/kernels.h"
#include "generic/ascii_run.h"
#include "generic/code_layout.h"
#include "generic/debug_check.h"
#include "generic/small_copy.h"
#include "generic/unaligned.h"
#include "legacy/char_codecs.h"
#include "legacy/converters.h"
#include "legacy/pair_words.h"

namespace vantrel {
namespace codec {

namespace {

// The end of the room a caller provides for a text of `length` bytes, 1 or
// more: 3 * ceil(length / 2) + 2 (the debug checks' bound for every store).
inline unsigned char* room_end(unsigned char* out, std::size_t length) {
    return out + 3 * ((length + 1) / 2) + 2;
}

// The last bytes of a text, from p (at a character) to end: fewer than 32,
// or the whole of a short text. Bit k of `high` tells whether the byte at
// p + k is 0x80 or above, for the bytes up to end, and bit end - p is set to
// stop the last run of ASCII there. A run of ASCII is found in one step and
// copied exactly; after a run always comes a character of two
// bytes or the end, so that path needs no test. Returns where the
// terminator goes. `limit` is the end of the caller's room, for the debug
// checks only.
VANTREL_ALWAYS_INLINE inline unsigned char* convert_last(unsigned char* o, const unsigned char* p,
                                   const unsigned char* end, std::uint64_t high,
                                   [[maybe_unused]] unsigned char* limit) {
    VANTREL_DEBUG_CHECK(end - p > 0 && end - p < 64);
    VANTREL_DEBUG_CHECK((high >> (end - p) & 1) != 0);
    if ((high & 1) != 0) goto pairs;
    for (;;) {
        {
            const std::size_t run = static_cast<unsigned>(__builtin_ctzll(high));
            VANTREL_DEBUG_CHECK(o + run <= limit);
            if (end - p >= 16 && run <= 16) {
                // The 16 or more input bytes left give at least 16 output
                // bytes, which overwrite whatever of the copy lies past
                // the run.
                copy16(o, p);
            } else {
                copy_small(o, p, run);
            }
            o += run;
            p += run;
            high >>= run;
            if (p >= end) return o;
        }
    pairs:
        do {
            // Here the byte at p is a lead byte (bit 0 of high is set): two
            // characters when the byte two on is one too and inside the text.
            if ((high & 0x4) != 0 && p + 2 < end) {
                // Two characters in one step.
                VANTREL_DEBUG_CHECK(o + 7 <= limit);
                const std::uint32_t first = lead_pair_word(p);
                const std::uint32_t second = lead_pair_word(p + 2);
                store_u32(o, first);
                store_u32(o + 3, second);
                o += 6;
                p += 4;
                high >>= 4;
            } else {
                VANTREL_DEBUG_CHECK(o + 4 <= limit);
                store_u32(o, lead_pair_word(p));
                o += 3;
                p += 2;
                high >>= 2;
            }
            if (p >= end) return o;
        } while ((high & 1) != 0);
    }
}

// A text of 1 to 31 bytes. Between its terminator and the end of the cleared
// bytes lie at most length / 4 + 1 bytes, 8 at most, so one 8-byte store
// clears them before converting, and the conversion overwrites whatever of
// it falls inside the text.
VANTREL_ALWAYS_INLINE inline int convert_short(unsigned char* out, const unsigned char* in, int length) {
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
    unsigned char* const o = convert_last(out, in, in + n, high, limit);
    *o = 0;
    return static_cast<int>(o - out);
}

}  // namespace

int gbk_to_utf8_short(unsigned char* out, const unsigned char* in, int length) {
    return convert_short(out, in, length);
}

int gbk_to_utf8_other(unsigned char* out, const unsigned char* in, int length) {
    // The cleared size is length + (length >> 2) + 2 with an arithmetic
    // shift: 0 bytes for -1, and nothing at all below that.
    const std::ptrdiff_t cleared =
        length < -1 ? 0 : static_cast<std::ptrdiff_t>(length) + (length >> 2) + 2;
    if (length <= 0) {
        zero_bytes(out, static_cast<std::size_t>(cleared));
        out[0] = 0;
        return 0;
    }

    const unsigned char* p = in;
    const unsigned char* const end = in + length;
    unsigned char* o = out;
    [[maybe_unused]] unsigned char* const limit = room_end(out, static_cast<std::size_t>(length));

    // A level's kernel for the long run of the text, where it has one, from
    // 128 bytes: on less, its setup and a single block's lookups cost more
    // than the steps below (64-byte texts on AMD Zen 5: 42 against 33 ns).
    LongLoop* const long_loop = active_kernels.long_loop(Kernel::gbk_to_utf8_long);
    if (long_loop != nullptr && end - p >= 128) {
        const Cursor at = long_loop(p, end, o);
        p = at.p;
        o = at.o;
    }
    while (end - p >= 32) {
        // The output 1 KB ahead, for writing (the input needs no such help
        // here: bench/README.md).
        __builtin_prefetch(o + 1024, 1, 3);
        const unsigned mask = high_bits16(p);
        VANTREL_DEBUG_CHECK(o + 25 <= limit);
        if (mask == 0) {
            copy16(o, p);
            p += 16;
            o += 16;
            continue;
        }
        const unsigned ascii = static_cast<unsigned>(__builtin_ctz(mask));
        if (ascii != 0) {
            copy16(o, p);
            p += ascii;
            o += ascii;
            continue;
        }
        // p is at a lead byte: the pairs run on while the bytes at even
        // offsets are lead bytes.
        const unsigned leads = ~mask & 0x5555u;
        if (leads == 0) {
            for (unsigned k = 0; k < 8; ++k) store_u32(o + 3 * k, lead_pair_word(p + 2 * k));
            p += 16;
            o += 24;
            continue;
        }
        const unsigned pairs = static_cast<unsigned>(__builtin_ctz(leads)) / 2;
        for (unsigned k = 0; k < 8; ++k) store_u32(o + 3 * k, pair_word(p + 2 * k));
        p += 2 * pairs;
        o += 3 * pairs;
    }
    // The last bytes, fewer than 32.
    const unsigned char* window = nullptr;
    const std::uint64_t bits = last_high_bits(in, static_cast<std::size_t>(length), window);
    const std::uint64_t high = bits >> (p - window) | std::uint64_t{1} << (end - p);
    o = convert_last(o, p, end, high, limit);
    *o = 0;

    // The zeros the caller may rely on: the cleared region minus what the
    // conversion wrote. Clearing after converting touches only these bytes
    // and leaves the buffer exactly as clearing first would.
    const std::ptrdiff_t written = o - out + 1;
    if (cleared > written) zero_bytes(o + 1, static_cast<std::size_t>(cleared - written));
    return static_cast<int>(o - out);
}

}  // namespace codec
}  // namespace vantrel
