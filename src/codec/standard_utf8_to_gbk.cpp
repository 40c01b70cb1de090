// SPDX-License-Identifier: Apache-2.0
// Standard UTF-8 to GBK, validating: the loop behind utf8_to_gbk_encoder.
// ASCII: 1 to 1. Two- and three-byte characters: to 2 bytes (or 1 for
// U+20AC and U+F8F5). Four-byte characters and unmappable ones: to '?'.
// A malformed maximal subpart (1 to 3 bytes): to '?'.
#include "codec/standard_kernel.h"

namespace vantrel {
namespace codec {
namespace standard {

kernel_result<unsigned char, unsigned char> utf8_to_gbk(const unsigned char* in,
                                                        const unsigned char* end,
                                                        unsigned char* out,
                                                        unsigned char* out_end, bool replace) {
    std::size_t replaced = 0;
    while (in < end) {
        const unsigned char c = *in;
        if (c < 0x80) {
            if (out == out_end) return {in, out, kernel_stop::output_full, replaced};
            *out++ = c;
            ++in;
            continue;
        }
        const utf8_char ch = read_utf8(in, static_cast<std::size_t>(end - in));
        if (ch.length == 0) return {in, out, kernel_stop::cut, replaced};
        unsigned char bytes[2];
        int n = ch.length > 0 ? gbk_encode(ch.cp, bytes) : 0;
        if (n == 0) {
            if (!replace) return {in, out, kernel_stop::bad, replaced};
            if (out == out_end) return {in, out, kernel_stop::output_full, replaced};
            *out++ = platform::kDefaultChar;
            ++replaced;
        } else {
            if (out_end - out < n) return {in, out, kernel_stop::output_full, replaced};
            out[0] = bytes[0];
            if (n == 2) out[1] = bytes[1];
            out += n;
        }
        in += ch.length > 0 ? ch.length : -ch.length;
    }
    return {in, out, kernel_stop::input_end, replaced};
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel
