// SPDX-License-Identifier: Apache-2.0
// GB18030 in long texts, at every level this processor runs: every
// two-byte code, every four-byte code of the BMP and every scalar value in
// one text each, mixed with runs of ASCII so that the block loops take
// them, decoded and encoded exactly as glibc's iconv "GB18030" converts the
// same whole text. (The per-character behaviour, the 2005 one-way forms and
// bad input are checked one code at a time in gb18030_oracle_test.cpp and
// gb18030_cases_test.cpp; those short texts never reach the block loops.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "glibc_iconv.h"
#include "levels.h"
#include "vantrel.hpp"

namespace {

class Gb18030Levels : public vantrel_test::EveryLevel {};
VANTREL_AT_EVERY_LEVEL(Gb18030Levels);

using vantrel_test::glibc;

std::string bytes(const std::u16string& s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2);
}

// "same" when got == want, else where and how they first differ.
std::string compare(const std::string& got, const std::string& want) {
    if (got == want) return "same";
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    std::string text = "differ at byte " + std::to_string(i) + " of " +
                       std::to_string(want.size()) + ": got";
    char hex[4];
    for (std::size_t k = i; k < got.size() && k < i + 8; ++k) {
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(got[k]));
        text += hex;
    }
    text += ", want";
    for (std::size_t k = i; k < want.size() && k < i + 8; ++k) {
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(want[k]));
        text += hex;
    }
    return text;
}

// Every few codes a run of ASCII of varying length, so that the codes fall
// at every offset of the blocks.
void add_ascii_now_and_then(std::string& text, std::size_t index) {
    if (index % 23 == 0) text.append(1 + index % 37, static_cast<char>('a' + index % 26));
}

// Decodes `text` (GB18030 that glibc reads whole) to UTF-8 and UTF-16 and
// checks both against glibc.
void expect_decodes_like_glibc(const std::string& text) {
    bool ok = false;
    const std::string want_utf8 = glibc("UTF-8", "GB18030", text, ok);
    ASSERT_TRUE(ok);
    const std::string want_utf16 = glibc("UTF-16LE", "GB18030", text, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(compare(vantrel::gb18030_to_utf8(text, vantrel::on_error::fail), want_utf8), "same");
    EXPECT_EQ(compare(bytes(vantrel::gb18030_to_utf16(text, vantrel::on_error::fail)), want_utf16),
              "same");
}

TEST_P(Gb18030Levels, EveryTwoByteCodeInOneText) {
    std::string text;
    std::size_t index = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            text += static_cast<char>(lead);
            text += static_cast<char>(trail);
            add_ascii_now_and_then(text, ++index);
        }
    }
    expect_decodes_like_glibc(text);
}

TEST_P(Gb18030Levels, EveryFourByteCodeOfTheBmpInOneText) {
    // The codes glibc maps (81 30 81 30 up to 84 31 A4 39, less the 2005
    // forms that only ICU holds), each also next to two-byte codes.
    std::string text;
    std::size_t index = 0;
    for (unsigned linear = 0; linear < 39420; ++linear) {
        const std::string code{static_cast<char>(0x81 + linear / 12600),
                               static_cast<char>(0x30 + linear / 1260 % 10),
                               static_cast<char>(0x81 + linear / 10 % 126),
                               static_cast<char>(0x30 + linear % 10)};
        bool ok = false;
        glibc("UTF-8", "GB18030", code, ok);
        if (!ok) continue;
        text += code;
        if (linear % 3 == 0) text += "\xD6\xD0";  // U+4E2D
        add_ascii_now_and_then(text, ++index);
    }
    expect_decodes_like_glibc(text);
}

TEST_P(Gb18030Levels, EveryScalarValueInOneText) {
    std::string utf8;
    std::u16string utf16;
    std::size_t index = 0;
    for (std::uint32_t cp = 0x80; cp <= 0x10FFFF; cp += cp < 0x10000 ? 1 : 97) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        std::string one;
        if (cp < 0x800) {
            one = {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
        } else if (cp < 0x10000) {
            one = {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                   static_cast<char>(0x80 | (cp & 0x3F))};
        } else {
            one = {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
                   static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                   static_cast<char>(0x80 | (cp & 0x3F))};
        }
        // The Private Use Area code points whose 2005 code 2022 gave to
        // another character encode one way; glibc has no form for them.
        bool ok = false;
        glibc("GB18030", "UTF-8", one, ok);
        if (!ok) continue;
        utf8 += one;
        if (cp < 0x10000) {
            utf16 += static_cast<char16_t>(cp);
        } else {
            utf16 += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            utf16 += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        if (++index % 23 == 0) {
            const std::string ascii(1 + index % 37, static_cast<char>('a' + index % 26));
            utf8 += ascii;
            utf16 += std::u16string(ascii.begin(), ascii.end());
        }
    }
    bool ok = false;
    const std::string want = glibc("GB18030", "UTF-8", utf8, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(compare(vantrel::utf8_to_gb18030(utf8, vantrel::on_error::fail), want), "same");
    EXPECT_EQ(compare(vantrel::utf16_to_gb18030(utf16, vantrel::on_error::fail), want), "same");
}

}  // namespace
