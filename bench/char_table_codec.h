// SPDX-License-Identifier: Apache-2.0
// The plain way to convert: flat 64K-entry tables (GBK pair -> UTF-16 unit
// and back, filled from iconv) and one byte loop per direction, a character
// at a time. A yardstick for the converters, not a peer.
// The loops are compiled out of line: inlined into the benchmark, their
// speed changed by half with unrelated edits around them.
#ifndef VANTREL_BENCH_CHAR_TABLE_CODEC_H
#define VANTREL_BENCH_CHAR_TABLE_CODEC_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

class CharTableCodec {
public:
    CharTableCodec();  // throws std::runtime_error when iconv cannot open

    // Each returns the bytes written. Non-ASCII characters are the library's
    // three-byte form of UTF-8; unmapped ones become '?'.
    size_t gbk_to_utf8(char* out, const char* in, size_t n) const;
    size_t utf8_to_gbk(char* out, const char* in, size_t n) const;
    // Byte pairs to UTF-16LE units (little-endian host assumed).
    size_t gbk_to_utf16(char* out, const char* in, size_t n) const;

private:
    std::vector<std::uint16_t> decode_;  // 128 KB: lead << 8 | trail -> unit
    std::vector<std::uint16_t> encode_;  // 128 KB: unit -> pair, or the byte
};

}  // namespace bench

#endif  // VANTREL_BENCH_CHAR_TABLE_CODEC_H
