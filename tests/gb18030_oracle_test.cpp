// SPDX-License-Identifier: Apache-2.0
// GB18030 through the C interface against glibc's iconv "GB18030" (GB
// 18030-2022), called here at test time, independent of the library's
// tables: every two-byte code, every well-formed four-byte code and every
// scalar value. Where glibc has no mapping, ICU's gb18030 converter (ICU 72,
// GB 18030-2005) gives the one-way forms that keep 2005 text readable.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <cstdint>
#include <memory>
#include <string>

#include "vantrel_c.h"

namespace {

// One glibc iconv descriptor.
class Iconv {
public:
    // The constructor opens the descriptor; when iconv_open fails, cd_ holds (iconv_t)-1, which
    // ok() reports and the destructor skips.
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The whole of `in` converted, or false when iconv refuses any of it.
    bool convert(const std::string& in, std::string& out) {
        // Null input and output return the descriptor to its initial state, so state left by an
        // earlier call cannot carry into this code.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Output longer than these 64 bytes makes iconv return -1, so convert reports false for
        // such input as well; each caller here converts one character.
        char buf[64];
        char* ip = const_cast<char*>(in.data());
        std::size_t il = in.size();
        char* op = buf;
        std::size_t ol = sizeof buf;
        // Refusal is either (size_t)-1 from iconv (bad, cut or unmappable input, or no room) or
        // input left unread in il.
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) {
            return false;
        }
        out.assign(buf, static_cast<std::size_t>(op - buf));
        return true;
    }

private:
    iconv_t cd_;
};

struct IcuClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Icu = std::unique_ptr<UConverter, IcuClose>;

Icu open_icu_gb18030() {
    UErrorCode status = U_ZERO_ERROR;
    Icu cnv(ucnv_open("gb18030", &status));
    if (U_FAILURE(status)) return nullptr;
    // The STOP callbacks make ICU report an error instead of writing a substitute, so a code or
    // code point with no mapping comes back as a failed status. If any step fails, returning
    // nullptr destroys cnv, and IcuClose closes the converter.
    ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(cnv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    return U_SUCCESS(status) ? std::move(cnv) : nullptr;
}

// ICU's code point for one GB18030 character, or -1.
long icu_decode(UConverter* cnv, const std::string& code) {
    UChar units[4];
    UErrorCode status = U_ZERO_ERROR;
    // The reset clears bytes ICU kept from the previous code, so each call decodes its code alone.
    ucnv_resetToUnicode(cnv);
    const int32_t n = ucnv_toUChars(cnv, units, 4, code.data(), static_cast<int32_t>(code.size()),
                                    &status);
    // Only a single UTF-16 unit counts as a result, so a code that ICU decodes to a surrogate pair
    // or to two characters gives -1.
    if (U_FAILURE(status) || n != 1) return -1;
    return units[0];
}

// ICU's bytes for one BMP code point, or "" when it has none.
std::string icu_encode(UConverter* cnv, char16_t u) {
    char out[8];
    UErrorCode status = U_ZERO_ERROR;
    // The reset clears the encoder state left by the previous code point.
    ucnv_resetFromUnicode(cnv);
    const UChar unit = u;
    const int32_t n = ucnv_fromUChars(cnv, out, sizeof out, &unit, 1, &status);
    if (U_FAILURE(status)) return "";
    return std::string(out, static_cast<std::size_t>(n));
}

// Big-endian bytes matching glibc's "UTF-32BE" side; for example, 0x4E2D becomes 00 00 4E 2D.
std::string utf32be(std::uint32_t cp) {
    return {static_cast<char>(cp >> 24), static_cast<char>(cp >> 16), static_cast<char>(cp >> 8),
            static_cast<char>(cp)};
}

// It needs at least four bytes in s; expected_decode checks that glibc's output has exactly four.
std::uint32_t from_utf32be(const std::string& s) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 8 |
           static_cast<unsigned char>(s[3]);
}

// The UTF-8 form with no check on range or surrogates; callers skip D800 to DFFF. For example,
// 0x4E2D becomes E4 B8 AD.
std::string utf8(std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | cp >> 12);
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | cp >> 18);
        s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// For 0x1F600: 0x1F600 minus 0x10000 is 0xF600, which shifted right by 10 is 0x3D, giving D83D;
// its low ten bits are 0x200, giving DE00.
std::u16string utf16(std::uint32_t cp) {
    if (cp < 0x10000) return std::u16string(1, static_cast<char16_t>(cp));
    return {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
            static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
}

struct Converted {
    std::string bytes;
    std::u16string units;
    std::size_t replaced;
};

// Whole-text conversions through vantrel_convert under VANTREL_REPLACE.
Converted decode(const std::string& gb) {
    // 64 bytes and 32 units are room enough for the one code each test passes.
    Converted r{};
    char out[64];
    char16_t units[32];
    vantrel_result res{};
    EXPECT_EQ(vantrel_convert(VANTREL_GB18030_TO_UTF8, VANTREL_REPLACE, gb.data(), gb.size(), out,
                              sizeof out, &res, nullptr),
              0);
    // res.written counts bytes here and char16_t units after the UTF-16 call.
    r.bytes.assign(out, res.written);
    // replaced is taken from the UTF-8 call before the UTF-16 call reuses res.
    r.replaced = res.replaced;
    EXPECT_EQ(vantrel_convert(VANTREL_GB18030_TO_UTF16, VANTREL_REPLACE, gb.data(), gb.size(),
                              units, 32, &res, nullptr),
              0);
    r.units.assign(units, res.written);
    return r;
}

// A leading byte order mark is skipped: each text starts with 'a' here,
// which the caller strips.
std::string encode_utf8(const std::string& text) {
    char out[64];
    vantrel_result res{};
    EXPECT_EQ(vantrel_convert(VANTREL_UTF8_TO_GB18030, VANTREL_FAIL, text.data(), text.size(),
                              out, sizeof out, &res, nullptr),
              0);
    // VANTREL_INPUT_EMPTY means the whole input was consumed without stopping at an error.
    EXPECT_EQ(res.status, VANTREL_INPUT_EMPTY);
    return std::string(out, res.written);
}

std::string encode_utf16(const std::u16string& text) {
    char out[64];
    vantrel_result res{};
    EXPECT_EQ(vantrel_convert(VANTREL_UTF16_TO_GB18030, VANTREL_FAIL, text.data(), text.size(),
                              out, sizeof out, &res, nullptr),
              0);
    EXPECT_EQ(res.status, VANTREL_INPUT_EMPTY);
    return std::string(out, res.written);
}

// Uppercase hex with no separators, for example "D6D0", so that the assertions compare and print
// bytes readably.
std::string hex(const std::string& s) {
    std::string h;
    char b[4];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02X", c);
        h += b;
    }
    return h;
}

// The code point a GB18030 code decodes to: glibc's, else ICU 72's one-way
// 2005 form (which glibc must not have), else none (-1).
long expected_decode(Iconv& glibc, UConverter* icu, const std::string& code) {
    std::string out;
    if (glibc.convert(code, out)) {
        // One character from glibc in UTF-32BE is exactly four bytes.
        EXPECT_EQ(out.size(), 4u) << hex(code);
        return static_cast<long>(from_utf32be(out));
    }
    return icu_decode(icu, code);
}

void check_decodes(const std::string& code, long cp) {
    const Converted got = decode(code);
    // A negative cp stands for a code with no mapping in either glibc or ICU.
    if (cp < 0) {
        // One replacement for the whole code.
        ASSERT_EQ(got.bytes, "\xEF\xBF\xBD") << hex(code);
        ASSERT_EQ(got.units, u"\uFFFD") << hex(code);
        ASSERT_EQ(got.replaced, 1u) << hex(code);
        return;
    }
    // A mapped code must give exactly that code point in both forms, with no replacement.
    ASSERT_EQ(got.bytes, utf8(static_cast<std::uint32_t>(cp))) << hex(code);
    ASSERT_EQ(got.units, utf16(static_cast<std::uint32_t>(cp))) << hex(code);
    ASSERT_EQ(got.replaced, 0u) << hex(code);
}

TEST(Gb18030Oracle, EveryTwoByteCodeDecodesLikeGlibc) {
    Iconv glibc("UTF-32BE", "GB18030");
    ASSERT_TRUE(glibc.ok());
    Icu icu = open_icu_gb18030();
    ASSERT_TRUE(icu);
    int mapped = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            const long cp = expected_decode(glibc, icu.get(), code);
            mapped += cp >= 0;
            check_decodes(code, cp);
        }
    }
    // 126 leads (81 to FE) times 190 trails (40 to FE less 7F) means every two-byte code must map,
    // through glibc or through ICU.
    EXPECT_EQ(mapped, 126 * 190);
}

TEST(Gb18030Oracle, EveryFourByteCodeDecodesLikeGlibc) {
    Iconv glibc("UTF-32BE", "GB18030");
    ASSERT_TRUE(glibc.ok());
    Icu icu = open_icu_gb18030();
    ASSERT_TRUE(icu);
    int one_way = 0;
    // The four bytes are rewritten in place for each of the 126 × 10 × 126 × 10 = 1,587,600 codes.
    std::string code(4, '\0');
    for (unsigned b1 = 0x81; b1 <= 0xFE; ++b1) {
        for (unsigned b2 = 0x30; b2 <= 0x39; ++b2) {
            for (unsigned b3 = 0x81; b3 <= 0xFE; ++b3) {
                for (unsigned b4 = 0x30; b4 <= 0x39; ++b4) {
                    code[0] = static_cast<char>(b1);
                    code[1] = static_cast<char>(b2);
                    code[2] = static_cast<char>(b3);
                    code[3] = static_cast<char>(b4);
                    std::string out;
                    long cp = -1;
                    if (glibc.convert(code, out)) {
                        cp = static_cast<long>(from_utf32be(out));
                    } else if (b1 <= 0x84) {
                        // ICU 72 holds the 2005 forms of the characters that
                        // the 2022 edition moved to two-byte codes.
                        cp = icu_decode(icu.get(), code);
                        if (cp >= 0) ++one_way;
                    }
                    check_decodes(code, cp);
                }
            }
        }
    }
    // Exactly 18 codes decode only through ICU's one-way 2005 forms.
    EXPECT_EQ(one_way, 18);
}

TEST(Gb18030Oracle, EveryScalarValueEncodesLikeGlibc) {
    Iconv glibc("GB18030", "UTF-32BE");
    ASSERT_TRUE(glibc.ok());
    Iconv back("UTF-32BE", "GB18030");
    Icu icu = open_icu_gb18030();
    ASSERT_TRUE(icu);
    int one_way = 0;
    // Every scalar value: 1,114,112 code points less the 2,048 surrogates.
    for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        std::string expected;
        if (!glibc.convert(utf32be(cp), expected)) {
            // The 2005 code of a Private Use Area code point whose
            // character 2022 moved: one way, to a two-byte code.
            ASSERT_LT(cp, 0x10000u) << std::hex << cp;
            // ICU's form is the expected output for a code point that glibc cannot encode.
            expected = icu_encode(icu.get(), static_cast<char16_t>(cp));
            // The one-way form must be a two-byte code, and glibc must decode those bytes to a
            // different code point, so the mapping goes one way only.
            ASSERT_EQ(expected.size(), 2u) << std::hex << cp;
            std::string decoded;
            ASSERT_TRUE(back.convert(expected, decoded));
            ASSERT_NE(from_utf32be(decoded), cp);
            ++one_way;
        }
        // The prefix "a" goes into both the input and the expected bytes, and comparing as hex
        // makes a failing assertion show the bytes.
        ASSERT_EQ(hex(encode_utf8("a" + utf8(cp))), hex("a" + expected)) << std::hex << cp;
        ASSERT_EQ(hex(encode_utf16(u"a" + utf16(cp))), hex("a" + expected)) << std::hex << cp;
    }
    // Exactly 24 code points encode through ICU's one-way forms.
    EXPECT_EQ(one_way, 24);
}

}  // namespace
