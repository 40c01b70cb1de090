#include "char_table_codec.h"

#include "iconv_peer.h"

namespace bench {

CharTableCodec::CharTableCodec() : decode_(65536, '?'), encode_(65536, '?') {
    IconvPeer iconv("UTF-16LE", "CP936");
    for (unsigned b = 0; b < 0x80; ++b) encode_[b] = static_cast<std::uint16_t>(b);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            unsigned char unit[4];
            if (iconv.convert(reinterpret_cast<char*>(unit), sizeof unit, pair, 2) != 2) continue;
            const unsigned u = unit[0] | (unit[1] << 8);
            const unsigned code = (lead << 8) | trail;
            decode_[code] = static_cast<std::uint16_t>(u);
            if (encode_[u] == '?') encode_[u] = static_cast<std::uint16_t>(code);
        }
    }
}

}  // namespace bench
