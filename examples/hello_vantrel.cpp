// SPDX-License-Identifier: Apache-2.0
// A host program: GBK text to UTF-8 and back, then to traditional characters.
#include <cstdio>
#include <cstring>
#include <vector>

#include "Vantrel.h"

int main() {
    char gbk[] = "Vantrel: \xD6\xD0\xCE\xC4\xB9\xFA\xBC\xD2";  // "Vantrel: 中文国家" in GBK
    const int length = static_cast<int>(std::strlen(gbk));

    // GBK -> UTF-8 needs 3 * ceil(length / 2) + 2 bytes of room.
    std::vector<char> utf8(3 * ((length + 1) / 2) + 2);
    const int utf8_length = GB2312ToUTF_8(utf8.data(), gbk, length);
    std::printf("UTF-8:       %s (%d bytes)\n", utf8.data(), utf8_length);

    // UTF-8 -> GBK needs length + 2 bytes of room.
    std::vector<char> back(utf8_length + 2);
    UTF_8ToGB2312(back.data(), utf8.data(), utf8_length);
    const bool same = std::strcmp(back.data(), gbk) == 0;
    std::printf("Round trip:  %s\n", same ? "same bytes" : "DIFFERENT");

    // Simplified -> traditional in place; every character keeps its width.
    if (GB2312ToGBK(gbk) != 0) return 1;
    GB2312ToUTF_8(utf8.data(), gbk, length);
    std::printf("Traditional: %s\n", utf8.data());
    return same ? 0 : 1;
}
