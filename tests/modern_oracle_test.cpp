// SPDX-License-Identifier: Apache-2.0
// The modern interface against ICU's windows-936-2000 converter and ICU's
// own UTF-8, both independent of the library's tables and UTF-8 code: every
// character of the code page both ways, every BMP code point towards GBK.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <memory>
#include <string>

#include "icu_cp936.h"
#include "vantrel.hpp"

namespace {

// The converter stops at the first bad input in both directions.
Converter open_cp936() {
    Converter cnv = open_icu_cp936();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(cnv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    EXPECT_TRUE(U_SUCCESS(status));
    return cnv;
}

// ICU's UTF-8 of UTF-16 units.
std::string icu_utf8(const std::u16string& units) {
    char buf[16];
    int32_t n = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(buf, sizeof buf, &n, reinterpret_cast<const UChar*>(units.data()),
                static_cast<int32_t>(units.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status));
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string hex(const std::string& bytes) {
    std::string s;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        s += b;
    }
    return s;
}

// Every one-byte character (00-7F, 80, FF) and every two-byte character
// (leads 81-FE, trails 40-7E and 80-FE): ICU's decode, our decode to UTF-8
// and UTF-16 under on_error::fail, and back to the same bytes.
TEST(ModernOracle, EveryCharacterOfTheCodePageBothWays) {
    Converter cnv = open_cp936();
    ASSERT_TRUE(cnv);
    int characters = 0;
    auto check = [&](const std::string& gbk) {
        UChar units[4];
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetToUnicode(cnv.get());
        const int32_t n = ucnv_toUChars(cnv.get(), units, 4, gbk.data(),
                                        static_cast<int32_t>(gbk.size()), &status);
        ASSERT_TRUE(U_SUCCESS(status)) << hex(gbk);
        ASSERT_EQ(n, 1) << hex(gbk);
        const std::u16string utf16(1, static_cast<char16_t>(units[0]));
        const std::string utf8 = icu_utf8(utf16);

        ASSERT_EQ(vantrel::gbk_to_utf8(gbk, vantrel::on_error::fail), utf8) << hex(gbk);
        ASSERT_EQ(vantrel::gbk_to_utf16(gbk, vantrel::on_error::fail), utf16) << hex(gbk);
        ASSERT_EQ(vantrel::utf8_to_gbk(utf8, vantrel::on_error::fail), gbk) << hex(gbk);
        ASSERT_EQ(vantrel::utf16_to_gbk(utf16, vantrel::on_error::fail), gbk) << hex(gbk);
        ++characters;
    };
    for (unsigned b = 0; b < 0x80; ++b) check(std::string(1, static_cast<char>(b)));
    check("\x80");
    check("\xFF");
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            check(std::string{static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    EXPECT_EQ(characters, 128 + 2 + 23940);
}

// Every BMP code point but the surrogates towards GBK: ICU's bytes, or no
// GBK form (then '?' under replace, encoding_error at 0 under fail).
TEST(ModernOracle, EveryBmpCodePointToGbk) {
    Converter cnv = open_cp936();
    ASSERT_TRUE(cnv);
    int mapped = 0;
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        const std::u16string utf16(1, static_cast<char16_t>(u));
        const std::string utf8 = icu_utf8(utf16);
        // A leading U+FEFF is a byte order mark and skipped: test it second.
        const std::u16string text16 = u == 0xFEFF ? u"a" + utf16 : utf16;
        const std::string text8 = u == 0xFEFF ? "a" + utf8 : utf8;
        const std::string prefix = u == 0xFEFF ? "a" : "";

        char theirs[8];
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(cnv.get());
        const UChar unit = static_cast<UChar>(u);
        const int32_t n = ucnv_fromUChars(cnv.get(), theirs, sizeof theirs, &unit, 1, &status);
        if (U_SUCCESS(status) && n > 0) {
            const std::string gbk = prefix + std::string(theirs, static_cast<std::size_t>(n));
            ASSERT_EQ(vantrel::utf8_to_gbk(text8, vantrel::on_error::fail), gbk) << std::hex << u;
            ASSERT_EQ(vantrel::utf16_to_gbk(text16, vantrel::on_error::fail), gbk) << std::hex << u;
            ++mapped;
            continue;
        }
        ASSERT_EQ(vantrel::utf8_to_gbk(text8), prefix + "?") << std::hex << u;
        ASSERT_EQ(vantrel::utf16_to_gbk(text16), prefix + "?") << std::hex << u;
        try {
            vantrel::utf8_to_gbk(text8, vantrel::on_error::fail);
            FAIL() << "no error for U+" << std::hex << u;
        } catch (const vantrel::encoding_error& e) {
            ASSERT_EQ(e.offset(), prefix.size());
        }
        try {
            vantrel::utf16_to_gbk(text16, vantrel::on_error::fail);
            FAIL() << "no error for U+" << std::hex << u;
        } catch (const vantrel::encoding_error& e) {
            ASSERT_EQ(e.offset(), prefix.size());
        }
    }
    EXPECT_EQ(mapped, 128 + 2 + 23940);
}

}  // namespace
