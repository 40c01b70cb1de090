// SPDX-License-Identifier: Apache-2.0
// GBK to UTF-16, validating: the loop behind gbk_to_utf16_decoder.
// ASCII, 80, FF: 1 byte to 1 unit. Pairs: 2 bytes to 1 unit.
// Invalid lead: 1 byte to 1 unit (U+FFFD), the next byte read again.
#include "codec/standard_kernel.h"

namespace vantrel {
namespace codec {
namespace standard {

kernel_result<unsigned char, char16_t> gbk_to_utf16(const unsigned char* in,
                                                        const unsigned char* end,
                                                        char16_t* out,
                                                        char16_t* out_end, bool replace) {
    std::size_t replaced = 0;
    while (in < end) {
        const unsigned char c = *in;
        if (c < 0x80) {
            if (out == out_end) return {in, out, kernel_stop::output_full, replaced};
            *out++ = c;
            ++in;
            continue;
        }
        char16_t u;
        int used;
        if (is_gbk_single_high(c)) {
            u = gbk_single_high(c);
            used = 1;
        } else if (end - in < 2) {
            return {in, out, kernel_stop::cut, replaced};
        } else if (is_gbk_trail(in[1])) {
            u = gbk_pair(c, in[1]);
            used = 2;
        } else {
            if (!replace) return {in, out, kernel_stop::bad, replaced};
            u = kReplacementChar;
            used = 1;
            ++replaced;
        }
        if (out_end - out < 1) {
            if (u == kReplacementChar) --replaced;
            return {in, out, kernel_stop::output_full, replaced};
        }
        *out++ = u;
        in += used;
    }
    return {in, out, kernel_stop::input_end, replaced};
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel
