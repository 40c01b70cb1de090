// SPDX-License-Identifier: Apache-2.0
#include "whole_text_reference.h"

#include <cstring>
#include <vector>

#include "Vantrel.h"
#include "vantrel.hpp"

namespace vantrel_test {
namespace {

// The input with two zero bytes after it: room for every documented read
// past the count.
std::vector<char> padded(const std::string& text) {
    // A copy of the text followed by two zero bytes.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.insert(buffer.end(), 2, '\0');
    return buffer;
}

// Maps each stretch of text between zero bytes in place. strlen finds the end of a stretch, and
// the step of +1 skips its zero. For example, "ab\0c" maps "ab" at index 0, then "c" at index 3,
// and stops at 4. Empty stretches are skipped. Any nonzero return replaces the whole result with
// "mapping failed". The padding gives strlen a zero after the last stretch.
std::string map_segments(const std::string& gbk, int (*map)(char*)) {
    std::vector<char> text = padded(gbk);
    for (std::size_t start = 0; start < gbk.size(); start += std::strlen(text.data() + start) + 1) {
        if (text[start] != '\0' && map(text.data() + start) != 0) return "mapping failed";
    }
    return std::string(text.data(), gbk.size());
}

}  // namespace

std::string reference_gbk_to_utf8(const std::string& gbk) {
    std::vector<char> in = padded(gbk);
    // Three output bytes for every input pair, with an odd byte rounded up, plus two bytes spare.
    std::vector<char> out(3 * ((gbk.size() + 1) / 2) + 2);
    const int written = GB2312ToUTF_8(out.data(), in.data(), static_cast<int>(gbk.size()));
    // The count the call returns is taken as the length of the output.
    return std::string(out.data(), static_cast<std::size_t>(written));
}

std::string reference_utf8_to_gbk(const std::string& utf8) {
    std::vector<char> in = padded(utf8);
    std::vector<char> zeros(utf8.size() + 2, '\0');
    std::vector<char> ones(utf8.size() + 2, '\xFF');
    UTF_8ToGB2312(zeros.data(), in.data(), static_cast<int>(utf8.size()));
    UTF_8ToGB2312(ones.data(), in.data(), static_cast<int>(utf8.size()));
    std::size_t end = 0;
    while (end < zeros.size() && zeros[end] == ones[end]) ++end;
    // The last byte written is the terminator.
    return std::string(zeros.data(), end - 1);
}

std::string reference_gbk_to_utf16(const std::string& gbk) {
    std::vector<char> in = padded(gbk);
    std::string out;
    for (std::size_t k = 0; k < gbk.size();) {
        unsigned short unit = 0;
        // The padding gives a final high byte a zero to read as its second byte.
        Gb2312ToUnicode(&unit, in.data() + k);
        // An ASCII byte is one character; any other byte takes the next byte with it.
        k += static_cast<unsigned char>(in[k]) < 0x80 ? 1 : 2;
        // Low byte first, so the output is UTF-16LE.
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

std::string reference_s2t(const std::string& gbk) { return map_segments(gbk, GB2312ToGBK); }
std::string reference_t2s(const std::string& gbk) { return map_segments(gbk, GBKToGB2321); }

std::string standard_gbk_to_utf8(const std::string& gbk) { return vantrel::gbk_to_utf8(gbk); }

std::string standard_utf8_to_gbk(const std::string& utf8) { return vantrel::utf8_to_gbk(utf8); }

std::string standard_gbk_to_utf16(const std::string& gbk) {
    std::string bytes;
    for (const char16_t unit : vantrel::gbk_to_utf16(gbk)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string standard_utf16_to_gbk(const std::string& utf16) {
    std::u16string units;
    // Bytes are paired as little-endian units. The loop condition leaves out a last odd byte.
    for (std::size_t k = 0; k + 1 < utf16.size(); k += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(utf16[k]) |
                                       static_cast<unsigned char>(utf16[k + 1]) << 8);
    }
    // The odd byte left out above counts as one more replaced character, written as "?".
    return vantrel::utf16_to_gbk(units) + (utf16.size() % 2 != 0 ? "?" : "");
}

std::string phrase_s2t(const std::string& gbk) { return vantrel::map_gbk(vantrel::script_mapping::s2t, gbk); }
std::string phrase_t2s(const std::string& gbk) { return vantrel::map_gbk(vantrel::script_mapping::t2s, gbk); }

std::string phrase_s2t_utf8(const std::string& utf8) {
    return vantrel::map_utf8(vantrel::script_mapping::s2t, utf8);
}
std::string phrase_t2s_utf8(const std::string& utf8) {
    return vantrel::map_utf8(vantrel::script_mapping::t2s, utf8);
}

}  // namespace vantrel_test
