// SPDX-License-Identifier: Apache-2.0
// The modern interface through the DLL, for mingw programs: the header's
// inline C++ over the DLL's C functions, encoding_error thrown by the header
// and caught here, and the streaming objects. The Linux suite
// checks the same functions against ICU and iconv; this file checks that
// they arrive intact in a Windows program.
#include <gtest/gtest.h>

#include <string>

#include "vantrel.hpp"

namespace {

// 中文 and "A" in GBK, UTF-8 and UTF-16; 81 20 is an invalid GBK pair.
const std::string kGbk = "A\xD6\xD0\xCE\xC4";
const std::string kUtf8 = "A\xE4\xB8\xAD\xE6\x96\x87";
const std::u16string kUtf16 = u"A\u4E2D\u6587";

TEST(ModernApi, WholeTextsBothWays) {
    EXPECT_EQ(vantrel::gbk_to_utf8(kGbk), kUtf8);
    EXPECT_EQ(vantrel::utf8_to_gbk(kUtf8), kGbk);
    EXPECT_EQ(vantrel::gbk_to_utf16(kGbk), kUtf16);
    EXPECT_EQ(vantrel::utf16_to_gbk(kUtf16), kGbk);
    // Long enough that the strings live on the heap, allocated in the DLL
    // and released here.
    std::string long_gbk;
    std::string long_utf8;
    for (int i = 0; i < 1000; ++i) {
        long_gbk += kGbk;
        long_utf8 += kUtf8;
    }
    EXPECT_EQ(vantrel::gbk_to_utf8(long_gbk), long_utf8);
    EXPECT_EQ(vantrel::utf8_to_gbk(long_utf8), long_gbk);
}

TEST(ModernApi, ReplacementUnderReplace) {
    EXPECT_EQ(vantrel::gbk_to_utf8("A\x81\x20"), "A\xEF\xBF\xBD ");
    EXPECT_EQ(vantrel::utf8_to_gbk("\xF0\x9F\x98\x80"), "?");  // no GBK form
}

TEST(ModernApi, EncodingErrorCrossesTheBoundary) {
    // On x86, 32-bit GCC unwinds with DWARF tables through libgcc, linked
    // statically into the DLL and into this program, and neither copy can
    // unwind the other's frames: the header throws encoding_error from
    // inline code, in this program, so it arrives here on x86 too.
    try {
        vantrel::gbk_to_utf8("AB\x81\x20", vantrel::on_error::fail);
        FAIL() << "no exception";
    } catch (const vantrel::encoding_error& e) {
        EXPECT_EQ(e.offset(), 2u);
        EXPECT_NE(std::string(e.what()).find("at byte 2"), std::string::npos) << e.what();
    }
    // Caught as its base class too: the type information is this program's.
    try {
        vantrel::utf16_to_gbk(u"x\U0001F600", vantrel::on_error::fail);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        const auto* error = dynamic_cast<const vantrel::encoding_error*>(&e);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->offset(), 1u);
    }
    // The simplified <-> traditional mapping throws from the header too.
    try {
        vantrel::map_utf8(vantrel::script_mapping::s2t, "\xE5\x8F\x91\xC0",
                          vantrel::on_error::fail);
        FAIL() << "no exception";
    } catch (const vantrel::encoding_error& e) {
        EXPECT_EQ(e.offset(), 3u);
        EXPECT_STREQ(e.what(), "malformed UTF-8 C0 at byte 3");
    }
}

TEST(ModernApi, StreamingSplitAnywhere) {
    for (std::size_t cut = 0; cut <= kGbk.size(); ++cut) {
        vantrel::gbk_to_utf8_decoder decoder;
        char out[32];
        std::size_t written = 0;
        auto first = decoder.convert(std::string_view(kGbk).substr(0, cut), out, sizeof out, false);
        written += first.written;
        auto second = decoder.convert(std::string_view(kGbk).substr(cut), out + written,
                                      sizeof out - written, true);
        written += second.written;
        EXPECT_EQ(second.status, vantrel::coder_status::input_empty);
        EXPECT_EQ(std::string(out, written), kUtf8) << "cut at " << cut;
    }
    vantrel::utf8_to_gbk_encoder encoder(vantrel::on_error::fail);
    char out[16];
    const auto result = encoder.convert("A\xC0", out, sizeof out, true);
    EXPECT_EQ(result.status, vantrel::coder_status::malformed);
    EXPECT_EQ(encoder.error().offset, 1u);
}

}  // namespace
