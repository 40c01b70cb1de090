// SPDX-License-Identifier: Apache-2.0
// What GB2312ToUTF_8 must do, spelled out plainly for the tests: the room a
// caller provides, the bytes cleared, and the conversion one character at a
// time through the exported single-character codecs.
#ifndef VANTREL_TESTS_GBK_TO_UTF8_REFERENCE_H
#define VANTREL_TESTS_GBK_TO_UTF8_REFERENCE_H

#include <cstddef>
#include <cstring>

#include "Vantrel.h"

namespace vantrel_test {

// The room the caller provides: 3 * ceil(length / 2) + 2, or 2.
inline std::size_t gbk_to_utf8_room(int length) {
    return length <= 0 ? 2 : 3 * ((static_cast<std::size_t>(length) + 1) / 2) + 2;
}

// The bytes cleared before converting.
inline std::size_t gbk_to_utf8_cleared(int length) {
    return length < -1 ? 0 : static_cast<std::size_t>(length + (length >> 2) + 2);
}

// The conversion the exports must match. The unit is reset for every pair.
inline int gbk_to_utf8_reference(unsigned char* out, const unsigned char* in, int length) {
    std::memset(out, 0, gbk_to_utf8_cleared(length));
    int i = 0;
    for (int j = 0; j < length;) {
        if (in[j] < 0x80) {
            out[i++] = in[j++];
            continue;
        }
        unsigned short unit = 0;
        char pair[2] = {static_cast<char>(in[j]), static_cast<char>(in[j + 1])};
        Gb2312ToUnicode(&unit, pair);
        UnicodeToUTF_8(reinterpret_cast<char*>(out + i), &unit);
        i += 3;
        j += 2;
    }
    out[i] = 0;
    return i;
}

}  // namespace vantrel_test

#endif  // VANTREL_TESTS_GBK_TO_UTF8_REFERENCE_H
