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
// - 16 input bytes are copied whole when at least 16 remain, even if only a
//   prefix of them is ASCII: the rest of the conversion writes at least 16
//   more bytes from that point, so every copied byte past the prefix is
//   overwritten before the terminator.
// Nothing is ever written past the terminator except the cleared zeros.
#include <cstddef>
#include <cstring>

#include "codec/ascii_run.h"
#include "codec/char_codecs.h"
#include "codec/converters.h"
#include "codec/unaligned.h"

namespace vantrel {
namespace codec {
namespace {

// One character whose first byte is 0x80 or above: 4 bytes stored, 3 kept.
inline unsigned char* put_pair(unsigned char* o, const unsigned char* p) {
    store_u32(o, unit_to_utf8_word(platform::cp936_decode_lead(p[0], p[1])));
    return o + 3;
}

}  // namespace

int gbk_to_utf8(unsigned char* out, const unsigned char* in, int length) {
    // The cleared size is length + (length >> 2) + 2 with an arithmetic
    // shift: 0 bytes for -1, and nothing at all below that.
    const std::ptrdiff_t cleared =
        length < -1 ? 0 : static_cast<std::ptrdiff_t>(length) + (length >> 2) + 2;
    if (length <= 0) {
        std::memset(out, 0, static_cast<std::size_t>(cleared));
        out[0] = 0;
        return 0;
    }

    const unsigned char* p = in;
    const unsigned char* const end = in + length;
    unsigned char* o = out;

    while (end - p >= 16) {
        const unsigned ascii = ascii_prefix16(p);
        copy16(o, p);
        p += ascii;
        o += ascii;
        if (ascii == 16) continue;
        // A run of two-byte characters; every pair read here is inside the
        // count or is the documented one-byte over-read.
        do {
            o = put_pair(o, p);
            p += 2;
        } while (p < end && *p >= 0x80);
    }
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            *o++ = c;
            ++p;
        } else {
            o = put_pair(o, p);
            p += 2;
        }
    }
    *o = 0;

    // The zeros the caller may rely on: the cleared region minus what the
    // conversion wrote. Clearing after converting touches only these bytes
    // and leaves the buffer exactly as clearing first would.
    const std::ptrdiff_t written = o - out + 1;
    if (cleared > written) {
        std::memset(o + 1, 0, static_cast<std::size_t>(cleared - written));
    }
    return static_cast<int>(o - out);
}

}  // namespace codec
}  // namespace vantrel
