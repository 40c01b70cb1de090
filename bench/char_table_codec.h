// The plain way to convert: flat 64K-entry tables (GBK pair -> UTF-16 unit
// and back, filled from iconv) and one byte loop per direction, a character
// at a time. A yardstick for the converters, not a peer.
#ifndef VANTREL_BENCH_CHAR_TABLE_CODEC_H
#define VANTREL_BENCH_CHAR_TABLE_CODEC_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

class CharTableCodec {
public:
    CharTableCodec();  // throws std::runtime_error when iconv cannot open

    // Each returns the bytes written. Non-ASCII characters are the library's
    // three-byte form of UTF-8; unmapped ones become '?'.
    size_t gbk_to_utf8(char* out, const char* in, size_t n) const {
        auto* o = reinterpret_cast<unsigned char*>(out);
        auto* p = reinterpret_cast<const unsigned char*>(in);
        const auto* end = p + n;
        while (p < end) {
            if (*p < 0x80) {
                *o++ = *p++;
                continue;
            }
            const unsigned u = decode_[(p[0] << 8) | p[1]];
            o[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
            o[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            o[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            o += 3;
            p += 2;
        }
        return static_cast<size_t>(o - reinterpret_cast<unsigned char*>(out));
    }

    size_t utf8_to_gbk(char* out, const char* in, size_t n) const {
        auto* o = reinterpret_cast<unsigned char*>(out);
        auto* p = reinterpret_cast<const unsigned char*>(in);
        const auto* end = p + n;
        while (p < end) {
            if (*p < 0x80) {
                *o++ = *p++;
                continue;
            }
            const unsigned u = ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            const unsigned g = encode_[u];
            if (g > 0xFF) *o++ = static_cast<unsigned char>(g >> 8);
            *o++ = static_cast<unsigned char>(g);
            p += 3;
        }
        return static_cast<size_t>(o - reinterpret_cast<unsigned char*>(out));
    }

    // Byte pairs to UTF-16LE units (little-endian host assumed).
    size_t gbk_to_utf16(char* out, const char* in, size_t n) const {
        auto* p = reinterpret_cast<const unsigned char*>(in);
        for (size_t k = 0; k < n / 2; ++k) {
            const std::uint16_t u = decode_[(p[2 * k] << 8) | p[2 * k + 1]];
            std::memcpy(out + 2 * k, &u, 2);
        }
        return n / 2 * 2;
    }

private:
    std::vector<std::uint16_t> decode_;  // 128 KB: lead << 8 | trail -> unit
    std::vector<std::uint16_t> encode_;  // 128 KB: unit -> pair, or the byte
};

}  // namespace bench

#endif  // VANTREL_BENCH_CHAR_TABLE_CODEC_H
