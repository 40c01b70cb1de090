// The library's UTF-8 to GBK text.
//
// Ratios: ASCII 1 to 1, a three-byte sequence 3 to 2 or 3 to 1 (a character
// the code page writes in one byte). The output never gets ahead of the
// input, and from any point on the rest of the input yields at least a third
// of its size. So 16 input bytes may be copied whole, even if only a prefix
// is ASCII, while at least 48 remain: the rest then writes at least 16 more
// bytes, so every copied byte past the prefix is overwritten before the
// terminator. Characters are written with their exact width, and nothing is
// written past the terminator.
//
// Each character's width depends on a table lookup; a branch on it (rather
// than an output position computed from it) lets the next stores go ahead on
// the prediction, which for Chinese text is nearly always "two bytes".
#include <cstddef>
#include <cstring>

#include "codec/ascii_run.h"
#include "codec/char_codecs.h"
#include "codec/converters.h"
#include "codec/unaligned.h"

namespace vantrel {
namespace codec {
namespace {

// Writes the code page bytes of `unit`, one or two, and returns the output
// position after them.
inline unsigned char* put_unit(unsigned char* o, std::uint16_t unit) {
    const std::uint16_t code = platform::cp936_encode(unit);
    if (code > 0xFF) {
        store_u16(o, kLittleEndian ? static_cast<std::uint16_t>(code << 8 | code >> 8) : code);
        return o + 2;
    }
    *o = static_cast<unsigned char>(code);
    return o + 1;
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
        if (*p < 0x80) {
            const unsigned mask = high_bits16(p);
            copy16(o, p);
            const unsigned ascii = mask == 0 ? 16u : static_cast<unsigned>(__builtin_ctz(mask));
            p += ascii;
            o += ascii;
            continue;
        }
        o = put_unit(o, utf8_to_unit(p[0], p[1], p[2]));
        p += 3;
    }
    while (p < end) {
        if (*p < 0x80) {
            *o++ = *p++;
            continue;
        }
        // p[1] is inside the count, or the terminator, or the documented
        // over-read.
        const unsigned char third = (kTerminated && end - p < 2) ? 0 : p[2];
        o = put_unit(o, utf8_to_unit(p[0], p[1], third));
        p += 3;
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
