// SPDX-License-Identifier: Apache-2.0
// Real Chinese text from Debian packages (fortunes-zh, vim-runtime, gnupg),
// converted to GBK with glibc's iconv: GBK -> UTF-8 -> GBK gives back the
// same bytes, and the UTF-8 equals iconv's once iconv's characters below
// U+0800 are written in the three-byte form.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Vantrel.h"
#include "levels.h"

namespace {

// Each test at every level this processor runs.
class RealText : public vantrel_test::EveryLevel {};
VANTREL_AT_EVERY_LEVEL(RealText);

constexpr const char* kTexts[] = {
    "/usr/share/games/fortunes/chinese",
    "/usr/share/games/fortunes/tang300",
    "/usr/share/games/fortunes/song100",
    "/usr/share/vim/vim90/tutor/tutor.zh_cn.utf-8",
    "/usr/share/gnupg/help.zh_CN.txt",
};

bool read_file(const char* path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Length of the UTF-8 character starting with `lead` (1 for stray bytes).
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Converts with iconv; a character the target cannot hold is skipped, as
// `iconv -c` does.
std::string iconv_convert(const char* to, const char* from, const std::string& text) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " -> " << to;
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string result(text.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* out = result.data();
    std::size_t out_left = result.size();
    while (in_left > 0) {
        if (iconv(cd, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) {
            ADD_FAILURE() << "iconv failed, errno " << errno;
            break;
        }
        const std::size_t skip = std::min(in_left, utf8_length(static_cast<unsigned char>(*in)));
        in += skip;
        in_left -= skip;
    }
    iconv_close(cd);
    result.resize(result.size() - out_left);
    return result;
}

// Standard UTF-8 (BMP only) rewritten with every non-ASCII character in the
// three-byte form.
std::string three_byte_form(const std::string& utf8) {
    std::string out;
    for (std::size_t k = 0; k < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[k]);
        unsigned cp = lead;
        const std::size_t n = utf8_length(lead);
        if (n == 2) cp = (lead & 0x1Fu) << 6 | (utf8[k + 1] & 0x3F);
        if (n == 3) cp = (lead & 0x0Fu) << 12 | (utf8[k + 1] & 0x3F) << 6 | (utf8[k + 2] & 0x3F);
        if (n == 1) {
            out += static_cast<char>(lead);
        } else {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        k += n;
    }
    return out;
}

TEST_P(RealText, RoundTripsAndMatchesIconv) {
    int found = 0;
    for (const char* path : kTexts) {
        std::string source;
        if (!read_file(path, source)) continue;
        ++found;
        SCOPED_TRACE(path);
        std::string gbk = iconv_convert("CP936", "UTF-8", source);
        ASSERT_FALSE(gbk.empty());
        const std::string expected = three_byte_form(iconv_convert("UTF-8", "CP936", gbk));

        const int length = static_cast<int>(gbk.size());
        std::string utf8(3 * ((gbk.size() + 1) / 2) + 2, '\x55');
        const int written = GB2312ToUTF_8(utf8.data(), gbk.data(), length);
        ASSERT_EQ(written, static_cast<int>(expected.size()));
        ASSERT_TRUE(utf8.compare(0, expected.size(), expected) == 0);

        std::string back(static_cast<std::size_t>(written) + 2, '\x55');
        UTF_8ToGB2312(back.data(), utf8.data(), written);
        EXPECT_TRUE(back.compare(0, gbk.size() + 1, gbk + '\0') == 0);

        std::string back_terminated(static_cast<std::size_t>(written) + 2, '\x55');
        UTF_8ToGBK(utf8.data(), back_terminated.data());
        EXPECT_EQ(back_terminated, back);
    }
    if (found == 0) {
        GTEST_SKIP() << "no Chinese text found; install fortunes-zh (scripts/prereqs.sh does)";
    }
}

}  // namespace
