// SPDX-License-Identifier: Apache-2.0
#include "char_table_codec.h"

#include <cstring>

#include "iconv_peer.h"

namespace bench {

// Unmapped entries hold '?' in both tables. The first loop makes every ASCII unit encode to its
// own single byte.
CharTableCodec::CharTableCodec() : decode_(65536, '?'), encode_(65536, '?') {
    // Each GBK pair is converted on its own; convert resets the state on every call, so this one
    // descriptor serves all pairs.
    IconvPeer iconv("UTF-16LE", "CP936");
    for (unsigned b = 0; b < 0x80; ++b) encode_[b] = static_cast<std::uint16_t>(b);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            unsigned char unit[4];
            // Only a pair that yields exactly two bytes (one UTF-16 unit) is kept. A pair iconv
            // rejects, or turns into more bytes, is skipped and stays '?'.
            if (iconv.convert(reinterpret_cast<char*>(unit), sizeof unit, pair, 2) != 2) continue;
            const unsigned u = unit[0] | (unit[1] << 8);
            // The table index: for example, lead 0xB0 and trail 0xA1 give 0xB0A1.
            const unsigned code = (lead << 8) | trail;
            decode_[code] = static_cast<std::uint16_t>(u);
            // Codes are visited in rising order, so when several pairs give the same unit, the
            // lowest code is the one kept for encoding.
            if (encode_[u] == '?') encode_[u] = static_cast<std::uint16_t>(code);
        }
    }
}

size_t CharTableCodec::gbk_to_utf8(char* out, const char* in, size_t n) const {
    auto* o = reinterpret_cast<unsigned char*>(out);
    auto* p = reinterpret_cast<const unsigned char*>(in);
    const auto* end = p + n;
    const std::uint16_t* decode = decode_.data();  // byte stores may alias decode_
    while (p < end) {
        if (*p < 0x80) {
            *o++ = *p++;
            continue;
        }
        // A byte of 0x80 or more starts a pair, and its two bytes index the decode table directly.
        const unsigned u = decode[(p[0] << 8) | p[1]];
        // Every mapped unit is written as three bytes: for example, 0x4E2D gives E4 B8 AD.
        o[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        o += 3;
        p += 2;
    }
    return static_cast<size_t>(o - reinterpret_cast<unsigned char*>(out));
}

size_t CharTableCodec::utf8_to_gbk(char* out, const char* in, size_t n) const {
    auto* o = reinterpret_cast<unsigned char*>(out);
    auto* p = reinterpret_cast<const unsigned char*>(in);
    const auto* end = p + n;
    const std::uint16_t* encode = encode_.data();
    while (p < end) {
        if (*p < 0x80) {
            *o++ = *p++;
            continue;
        }
        // This reverses the three-byte form, so E4 B8 AD gives 0x4E2D again.
        const unsigned u = ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        const unsigned g = encode[u];
        // Table values above 0xFF are pairs and are written high byte first; the rest, ASCII or
        // '?', take one byte.
        if (g > 0xFF) *o++ = static_cast<unsigned char>(g >> 8);
        *o++ = static_cast<unsigned char>(g);
        p += 3;
    }
    return static_cast<size_t>(o - reinterpret_cast<unsigned char*>(out));
}

size_t CharTableCodec::gbk_to_utf16(char* out, const char* in, size_t n) const {
    auto* p = reinterpret_cast<const unsigned char*>(in);
    const std::uint16_t* decode = decode_.data();
    // Every two bytes form a pair whatever their value, so the input must hold only two-byte
    // characters. An odd last byte is ignored: n = 5 converts two pairs and returns 4.
    for (size_t k = 0; k < n / 2; ++k) {
        const std::uint16_t u = decode[(p[2 * k] << 8) | p[2 * k + 1]];
        std::memcpy(out + 2 * k, &u, 2);
    }
    return n / 2 * 2;
}

}  // namespace bench
