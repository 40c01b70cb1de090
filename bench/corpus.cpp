// SPDX-License-Identifier: Apache-2.0
#include "corpus.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bench {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // Binary mode keeps every byte, so GBK and UTF-8 texts come back unchanged.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string utf8_to_utf16le(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        char32_t c;
        size_t n;
        // The lead byte gives the sequence length and its payload bits. A stray continuation byte
        // (0x80 to 0xBF) is taken as a two-byte lead.
        if (b < 0x80) {
            c = b, n = 1;
        } else if (b < 0xE0) {
            c = b & 0x1F, n = 2;
        } else if (b < 0xF0) {
            c = b & 0x0F, n = 3;
        } else {
            c = b & 0x07, n = 4;
        }
        // Each continuation byte adds six bits. A sequence cut off by the end of the string adds
        // only the bytes present, and i then passes the end, which ends the loop.
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        auto put = [&out](char32_t u) {
            // The low byte goes first, as UTF-16LE requires.
            out.push_back(static_cast<char>(u & 0xFF));
            out.push_back(static_cast<char>(u >> 8));
        };
        // Above U+FFFF a surrogate pair is written: for example, U+1F600 gives 0xD83D, then
        // 0xDE00.
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

namespace {

// The two-byte characters of a GBK text, in order.
std::string strip_ascii(const std::string& gbk) {
    std::string out;
    for (size_t i = 0; i < gbk.size();) {
        if (static_cast<unsigned char>(gbk[i]) < 0x80) {
            ++i;
        } else {
            // A lead byte takes its trail byte with it; a lead byte at the very end is appended
            // alone.
            out.append(gbk, i, 2);
            i += 2;
        }
    }
    return out;
}

std::string strip_ascii_utf8(const std::string& utf8) {
    std::string out;
    // Every byte of a multi-byte UTF-8 sequence is 0x80 or more, so whole non-ASCII characters are
    // kept and ASCII is dropped.
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) out.push_back(c);
    return out;
}

}  // namespace

Corpus load_corpus(const std::string& dir, const std::string& name) {
    const std::string base = dir + "/" + name;
    Corpus c;
    c.name = name;
    c.gbk = read_file(base + ".gbk");
    c.utf8 = read_file(base + ".utf8");
    c.pairs = strip_ascii(c.gbk);
    // This is derived from the UTF-8 text rather than from pairs, so it does not depend on the GBK
    // side.
    c.pairs_utf16 = utf8_to_utf16le(strip_ascii_utf8(c.utf8));
    c.s2t_utf8 = read_file(base + ".s2t.utf8");
    c.trad_gbk = read_file(base + ".trad.gbk");
    c.trad_utf8 = read_file(base + ".trad.utf8");
    c.t2s_utf8 = read_file(base + ".t2s.utf8");
    return c;
}

}  // namespace bench
