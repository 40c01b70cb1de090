#include <cstring>

#include "codec/char_codecs.h"
#include "codec/converters.h"

namespace vantrel {
namespace codec {

int gbk_to_utf8(unsigned char* out, const unsigned char* in, int length) {
    if (length < -1) {
        out[0] = 0;
        return 0;
    }
    // Callers may rely on these zeros: length + length / 4 + 2 bytes.
    std::memset(out, 0, static_cast<std::size_t>(length + (length >> 2) + 2));
    int i = 0;
    int j = 0;
    while (j < length) {
        const unsigned char c = in[j];
        if (c < 0x80) {
            out[i++] = c;
            ++j;
        } else {
            unit_to_utf8(out + i, platform::cp936_decode_lead(c, in[j + 1]));
            i += 3;
            j += 2;
        }
    }
    out[i] = 0;
    return i;
}

}  // namespace codec
}  // namespace vantrel
