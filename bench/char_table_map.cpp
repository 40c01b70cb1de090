// SPDX-License-Identifier: Apache-2.0
#include "char_table_map.h"

namespace bench {

CharTableMap::CharTableMap(const std::function<std::string(const std::string&)>& map_one)
    : table_(65536) {
    // The table starts as the identity, so entries with an ASCII lead, trail 0x7F and characters
    // map_one leaves alone all map to themselves.
    for (unsigned code = 0; code < 65536; ++code) table_[code] = static_cast<std::uint16_t>(code);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const char ch[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::string to = map_one(std::string(ch, 2));
            // Only a two-byte result whose first byte is 0x81 or more replaces the identity entry.
            if (to.size() == 2 && static_cast<unsigned char>(to[0]) >= 0x81)
                table_[(lead << 8) | trail] = static_cast<std::uint16_t>(
                    (static_cast<unsigned char>(to[0]) << 8) | static_cast<unsigned char>(to[1]));
        }
    }
}

void CharTableMap::apply(char* text) const {
    auto* p = reinterpret_cast<unsigned char*>(text);
    const std::uint16_t* table = table_.data();  // byte stores may alias table_
    // The loop stops at the first zero byte.
    while (unsigned b = *p) {
        if (b < 0x80) {
            ++p;
            continue;
        }
        // A lead byte right before the terminator is left as it is.
        if (p[1] == 0) break;
        const std::uint16_t to = table[(b << 8) | p[1]];
        // The new pair is stored over the old one, high byte first, so the text keeps its length.
        p[0] = static_cast<unsigned char>(to >> 8);
        p[1] = static_cast<unsigned char>(to);
        p += 2;
    }
}

}  // namespace bench
