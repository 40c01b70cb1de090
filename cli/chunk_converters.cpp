// SPDX-License-Identifier: Apache-2.0
#include "chunk_converters.h"

#include <cstring>

#include "Vantrel.h"

namespace vantrel {
namespace cli {
namespace {

char* chars(unsigned char* p) { return reinterpret_cast<char*>(p); }

// --- Where a chunk may end -------------------------------------------------

// The converters' reading of GBK text: a byte of 0x80 or above takes the
// next byte with it, whatever that byte is.
std::size_t gbk_prefix(const unsigned char* data, std::size_t size) {
    std::size_t j = 0;
    while (j < size) j += data[j] < 0x80 ? 1 : 2;
    return j > size ? size - 1 : size;
}

// The library's UTF-8: a byte of 0x80 or above starts a three-byte sequence.
std::size_t utf8_prefix(const unsigned char* data, std::size_t size) {
    std::size_t j = 0;
    while (j < size) j += data[j] < 0x80 ? 1 : 3;
    return j > size ? j - 3 : size;
}

bool is_mapping_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool is_mapping_trail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// The mapping's reading of GBK text: only a lead 0x81-0xFE with a valid
// trail is a two-byte character; any other byte stands alone and the walk
// goes on at the next byte. A lead as the last byte waits for its trail.
std::size_t mapping_prefix(const unsigned char* data, std::size_t size) {
    std::size_t j = 0;
    while (j < size) {
        if (!is_mapping_lead(data[j])) {
            j += 1;
        } else if (j + 1 == size) {
            return j;
        } else {
            j += is_mapping_trail(data[j + 1]) ? 2 : 1;
        }
    }
    return size;
}

// --- Conversions -----------------------------------------------------------

bool gbk_to_utf8(unsigned char* data, std::size_t size, std::vector<unsigned char>& out) {
    // Room as documented: 3 * ceil(size / 2) + 2.
    out.resize(3 * ((size + 1) / 2) + 2);
    const int written = GB2312ToUTF_8(chars(out.data()), chars(data), static_cast<int>(size));
    out.resize(static_cast<std::size_t>(written));
    return true;
}

// Code page 936 writes its one-byte characters as 0x00-0x80 and 0xFF, and
// every two-byte character with a first byte of 0x81-0xFE.
bool is_double_byte_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

bool utf8_to_gbk(unsigned char* data, std::size_t size, std::vector<unsigned char>& out) {
    // Room as documented: size + 2. The counted export copies zero bytes, so
    // the length of its result comes from walking input and output together
    // rather than from its terminator.
    out.resize(size + 2);
    UTF_8ToGB2312(chars(out.data()), chars(data), static_cast<int>(size));
    std::size_t i = 0;
    for (std::size_t j = 0; j < size;) {
        if (data[j] < 0x80) {
            i += 1;
            j += 1;
        } else {
            i += is_double_byte_lead(out[i]) ? 2 : 1;
            j += 3;
        }
    }
    out.resize(i);
    return true;
}

// GB2312ToUnicode reads every byte pair as one character, which is right for
// runs of two-byte characters only; an ASCII byte is one character and one
// unit of its own (the unit the library gives a byte below 0x80), so the
// output is the UTF-16 of the text also when the two are mixed.
bool gbk_to_utf16(unsigned char* data, std::size_t size, std::vector<unsigned char>& out) {
    out.resize(2 * size + 2);
    std::size_t i = 0;
    std::size_t j = 0;
    while (j < size) {
        if (data[j] < 0x80) {
            out[i] = data[j];
            out[i + 1] = 0;
            i += 2;
            j += 1;
            continue;
        }
        const std::size_t start = j;
        while (j < size && data[j] >= 0x80) j += 2;
        // A lead byte at the very end takes the zero after it as its trail.
        const std::size_t run = j - start;
        GB2312ToUnicode(chars(out.data() + i), chars(data + start), static_cast<int>(run));
        i += run;
    }
    out.resize(i);
    return true;
}

// The mapping works on terminated text, so each stretch between zero bytes
// is mapped on its own and the zero bytes pass through. A zero is never a
// trail byte, so a lead just before a zero stands alone either way.
template <int (*map)(char*)>
bool map_segments(unsigned char* data, std::size_t size, std::vector<unsigned char>& out) {
    out.assign(data, data + size);
    out.push_back(0);
    std::size_t start = 0;
    while (start < size) {
        const void* zero = std::memchr(out.data() + start, 0, size - start);
        const std::size_t end =
            zero != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - out.data())
                            : size;
        if (end > start && map(chars(out.data() + start)) != 0) return false;
        start = end + 1;
    }
    out.resize(size);
    return true;
}

constexpr ChunkConverter kGbkToUtf8{gbk_prefix, gbk_to_utf8};
constexpr ChunkConverter kUtf8ToGbk{utf8_prefix, utf8_to_gbk};
constexpr ChunkConverter kGbkToUtf16{gbk_prefix, gbk_to_utf16};
constexpr ChunkConverter kS2t{mapping_prefix, map_segments<GB2312ToGBK>};
constexpr ChunkConverter kT2s{mapping_prefix, map_segments<GBKToGB2321>};

}  // namespace

const ChunkConverter& chunk_converter(Command command) {
    switch (command) {
        case Command::GbkToUtf8: return kGbkToUtf8;
        case Command::Utf8ToGbk: return kUtf8ToGbk;
        case Command::GbkToUtf16: return kGbkToUtf16;
        case Command::S2t: return kS2t;
        case Command::T2s: return kT2s;
        case Command::Utf16ToGbk:  // these have no legacy export
        case Command::Gb18030ToUtf8:
        case Command::Utf8ToGb18030:
        case Command::Gb18030ToUtf16:
        case Command::Utf16ToGb18030: break;
    }
    return kGbkToUtf8;
}

}  // namespace cli
}  // namespace vantrel
