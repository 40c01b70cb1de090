// SPDX-License-Identifier: Apache-2.0
// GBK to standard UTF-8, validating: the loop behind gbk_to_utf8_decoder.
// ASCII: 1 to 1. 80, FF: 1 to 3. Pairs: 2 to 2 (below U+0800) or 2 to 3.
// Invalid lead: 1 to 3 (U+FFFD), the next byte read again.
#include "codec/standard_kernel.h"

namespace vantrel {
namespace codec {
namespace standard {

kernel_result<unsigned char, unsigned char> gbk_to_utf8(const unsigned char* in,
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
        if (out_end - out < utf8_length(u)) {
            if (u == kReplacementChar) --replaced;
            return {in, out, kernel_stop::output_full, replaced};
        }
        out += write_utf8(out, u);
        in += used;
    }
    return {in, out, kernel_stop::input_end, replaced};
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel
