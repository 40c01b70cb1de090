// SPDX-License-Identifier: Apache-2.0
// UTF-16 to GBK, validating: the loop behind utf16_to_gbk_encoder.
// ASCII: 1 unit to 1 byte; other BMP characters: 1 unit to 2 bytes (or 1
// for U+20AC and U+F8F5). A surrogate pair and unmappable characters: to
// '?'. An unpaired surrogate: to '?'.
#include "codec/standard_kernel.h"

namespace vantrel {
namespace codec {
namespace standard {

kernel_result<char16_t, unsigned char> utf16_to_gbk(const char16_t* in, const char16_t* end,
                                                    unsigned char* out, unsigned char* out_end,
                                                    bool replace) {
    std::size_t replaced = 0;
    while (in < end) {
        const char16_t u = *in;
        if (u < 0x80) {
            if (out == out_end) return {in, out, kernel_stop::output_full, replaced};
            *out++ = static_cast<unsigned char>(u);
            ++in;
            continue;
        }
        int used = 1;
        unsigned char bytes[2];
        int n = 0;
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (u <= 0xDBFF) {
                if (end - in < 2) return {in, out, kernel_stop::cut, replaced};
                if (in[1] >= 0xDC00 && in[1] <= 0xDFFF) used = 2;  // a pair: no GBK form
            }
        } else {
            n = gbk_encode(u, bytes);
        }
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
        in += used;
    }
    return {in, out, kernel_stop::input_end, replaced};
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel
