// The library's UTF-8 to GBK text.
//
// Ratios: ASCII 1 to 1, a three-byte sequence 3 to 2 or 3 to 1 (a character
// the code page writes in one byte). The output never gets ahead of the
// input, and from any point on the rest of the input yields at least a third
// of its size. So:
// - a character is stored as a 2-byte word and the output advances by 1 or 2:
//   a second byte not kept is overwritten by the next character or the
//   terminator, and lies inside the room of length + 1 bytes;
// - 16 input bytes are copied whole, even if only a prefix is ASCII, while at
//   least 48 remain: the rest then writes at least 16 more bytes, so every
//   copied byte past the prefix is overwritten before the terminator. Closer
//   to the end the loop writes exact bytes.
// Nothing is written past the terminator.
#include <cstddef>
#include <cstring>

#include "codec/ascii_run.h"
#include "codec/char_codecs.h"
#include "codec/converters.h"
#include "codec/small_copy.h"
#include "codec/unaligned.h"

namespace vantrel {
namespace codec {
namespace {

// Stores the code page bytes of `unit` as a 2-byte word; returns how many of
// them count (1 or 2).
inline unsigned put_unit(unsigned char* o, std::uint32_t unit) {
    const std::uint16_t code = platform::cp936_encode(static_cast<std::uint16_t>(unit));
    const bool two = code > 0xFF;
    // Lead byte first in memory; a one-byte result is followed by a zero.
    const std::uint16_t swapped = static_cast<std::uint16_t>(code << 8 | code >> 8);
    const std::uint16_t first_low = two ? swapped : code;
    store_u16(o, kLittleEndian ? first_low
                               : static_cast<std::uint16_t>(first_low << 8 | first_low >> 8));
    return 1u + two;
}

// The unit of the three-byte sequence at p, read with one 4-byte load (the
// caller guarantees four readable bytes).
inline std::uint32_t sequence_unit(const unsigned char* p) {
    std::uint32_t w = load_u32(p);
    if (!kLittleEndian) w = __builtin_bswap32(w);
    return (w & 0x0Fu) << 12 | (w & 0x3F00u) >> 2 | (w >> 16 & 0x3Fu);
}

// kTerminated: the byte at `end` is the text's terminator and nothing after
// it may be read; a sequence cut short takes zero for its missing third byte.
// Otherwise up to two bytes past the count are read, as documented.
template <bool kTerminated>
void convert(unsigned char* out, const unsigned char* in, std::ptrdiff_t length) {
    const unsigned char* p = in;
    const unsigned char* const end = in + length;
    unsigned char* o = out;

    while (end - p >= 48) {
        const unsigned mask = high_bits16(p);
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
        // p starts a sequence. When the bytes at offsets 0, 3, 6, 9 and 12
        // all do, five sequences follow one another.
        if ((~mask & 0x1249u) == 0) {
            for (unsigned k = 0; k < 5; ++k) o += put_unit(o, sequence_unit(p + 3 * k));
            p += 15;
            continue;
        }
        // Fewer: one of those offsets holds an ASCII byte, which ends the run.
        do {
            o += put_unit(o, sequence_unit(p));
            p += 3;
        } while (*p >= 0x80);
    }
    // The last bytes, fewer than 48 (or the whole of a short text): one look
    // at them tells where each run of ASCII stops, and the run is copied
    // exactly.
    const unsigned char* window = nullptr;
    const std::uint64_t bits = last_high_bits(in, static_cast<std::size_t>(length), window);
    while (p < end) {
        if (*p >= 0x80) {
            // p[1] is inside the count, or the terminator, or the documented
            // over-read.
            const unsigned char b2 = (kTerminated && end - p < 2) ? 0 : p[2];
            o += put_unit(o, utf8_to_unit(p[0], p[1], b2));
            p += 3;
            continue;
        }
        const std::uint64_t later = bits >> (p - window);
        const std::size_t left = static_cast<std::size_t>(end - p);
        const std::size_t run = later == 0 ? left : static_cast<std::size_t>(__builtin_ctzll(later));
        copy_small(o, p, run);
        p += run;
        o += run;
    }
    *o = 0;
}

}  // namespace

void utf8_to_gbk(unsigned char* out, const unsigned char* in, int length) {
    if (length <= 0) {
        out[0] = 0;
        return;
    }
    convert<false>(out, in, length);
}

void terminated_utf8_to_gbk(unsigned char* out, const unsigned char* in) {
    const std::size_t size = std::strlen(reinterpret_cast<const char*>(in));
    convert<true>(out, in, static_cast<std::ptrdiff_t>(size));
}

}  // namespace codec
}  // namespace vantrel
