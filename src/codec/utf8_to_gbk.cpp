#include <cstring>

#include "codec/char_codecs.h"
#include "codec/converters.h"

namespace vantrel {
namespace codec {

void utf8_to_gbk(unsigned char* out, const unsigned char* in, int length) {
    int i = 0;
    int j = 0;
    while (j < length) {
        const unsigned char c = in[j];
        if (c < 0x80) {
            out[i++] = c;
            ++j;
        } else {
            i += unit_to_gbk(out + i, utf8_to_unit(c, in[j + 1], in[j + 2]));
            j += 3;
        }
    }
    out[i] = 0;
}

void terminated_utf8_to_gbk(unsigned char* out, const unsigned char* in) {
    const std::size_t size = std::strlen(reinterpret_cast<const char*>(in));
    const int length = static_cast<int>(size);
    int i = 0;
    int j = 0;
    while (j < length) {
        const unsigned char c = in[j];
        if (c < 0x80) {
            out[i++] = c;
            ++j;
        } else {
            // in[j + 1] is at most the terminator; a third byte beyond the
            // terminator is not read and counts as zero.
            const unsigned char b2 = j + 2 <= length ? in[j + 2] : 0;
            i += unit_to_gbk(out + i, utf8_to_unit(c, in[j + 1], b2));
            j += 3;
        }
    }
    out[i] = 0;
}

}  // namespace codec
}  // namespace vantrel
