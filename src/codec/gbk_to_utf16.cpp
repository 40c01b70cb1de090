#include "codec/converters.h"
#include "platform/codepage.h"

namespace vantrel {
namespace codec {

void gbk_to_utf16(unsigned char* out, const unsigned char* in, int length) {
    const int n = length / 2;
    for (int k = 0; k < n; ++k) {
        const std::uint16_t unit = platform::cp936_decode(in[2 * k], in[2 * k + 1]);
        out[2 * k] = static_cast<unsigned char>(unit & 0xFF);
        out[2 * k + 1] = static_cast<unsigned char>(unit >> 8);
    }
}

}  // namespace codec
}  // namespace vantrel
