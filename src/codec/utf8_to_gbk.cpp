// The library's UTF-8 to GBK text.
//
// The loop stays close to the plain one: a branch per character, on ASCII
// and on each character's width from the table. Predicted branches keep the
// output position independent of the table lookups, which measured faster
// than computing it from them. Runs of ASCII go 16 bytes at a time, except
// in the last 64 bytes, where the check would cost short texts more than it
// saves. Every character is written with its exact width, and nothing is
// written past the terminator.
#include <cstddef>
#include <cstring>

#include "codec/ascii_run.h"
#include "codec/char_codecs.h"
#include "codec/converters.h"

namespace vantrel {
namespace codec {
namespace {

// Writes the code page bytes of `unit`, one or two, and returns the output
// position after them.
inline unsigned char* put_unit(unsigned char* o, std::uint16_t unit) {
    const std::uint16_t code = platform::cp936_encode(unit);
    if (code > 0xFF) *o++ = static_cast<unsigned char>(code >> 8);
    *o++ = static_cast<unsigned char>(code);
    return o;
}

// kTerminated: the byte at `end` is the text's terminator and nothing after
// it may be read; a sequence cut short takes zero for its missing third byte.
// Otherwise up to two bytes past the count are read, as documented.
template <bool kTerminated>
void convert(unsigned char* out, const unsigned char* in, std::ptrdiff_t length) {
    const unsigned char* p = in;
    const unsigned char* const end = in + length;
    unsigned char* o = out;

    while (end - p >= 3) {
        if (*p < 0x80) {
            if (end - p >= 64 && high_bits16(p) == 0) {
                copy16(o, p);
                p += 16;
                o += 16;
            } else {
                *o++ = *p++;
            }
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
