// SPDX-License-Identifier: Apache-2.0
// GB2312ToUnicode / GBKToUnicode: fixed cases and long inputs, each read and
// written within exactly 2 * (length / 2) bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Vantrel.h"
#include "converter_case.h"
#include "guard_page.h"
#include "levels.h"

namespace {

// Each test at every level this processor runs.
class GbkToUtf16 : public vantrel_test::EveryLevel {};
VANTREL_AT_EVERY_LEVEL(GbkToUtf16);

using namespace std::string_view_literals;
using vantrel_test::GuardedBuffer;

std::size_t pair_bytes(int length) {
    return length < 2 ? 0 : 2 * static_cast<std::size_t>(length / 2);
}

// Converts with both exports; input and output each end at a guard page.
std::vector<std::string> convert_both(const unsigned char* bytes, int length) {
    const std::size_t size = pair_bytes(length);
    GuardedBuffer in(size);
    in.assign(bytes, size);
    std::vector<std::string> results;
    for (auto* convert : {&GB2312ToUnicode, &GBKToUnicode}) {
        GuardedBuffer out(size);
        out.fill(0xAA);
        convert(out.chars(), in.chars(), length);
        results.emplace_back(out.chars(), size);
    }
    return results;
}

using Case = vantrel_test::ConverterCase;

constexpr Case kCases[] = {
    {"two characters", "\xD6\xD0\xCE\xC4"sv, 4, "\x2D\x4E\x87\x65"sv},
    {"odd last byte is not read", "\xD6\xD0\xCE\xC4\xD6"sv, 5, "\x2D\x4E\x87\x65"sv},
    {"ASCII first byte drops the second", "\x41\x42"sv, 2, "\x41\x00"sv},
    {"pairs straddle characters", "\x41\xD6\xD0\xCE"sv, 4, "\x41\x00\x62\x5F"sv},
    {"zero bytes do not end the input", "\x00\x00\xD6\xD0"sv, 4, "\x00\x00\x2D\x4E"sv},
    {"0x80, 0xFF, invalid trail", "\x80\x41\xFF\x00\xD6\x7F"sv, 6, "\xAC\x20\xF5\xF8\x3F\x00"sv},
    {"length 1", "\xD6"sv, 1, ""sv},
    {"length 0", ""sv, 0, ""sv},
    {"length -1", ""sv, -1, ""sv},
    {"very negative length", ""sv, -1000001, ""sv},
};

TEST_P(GbkToUtf16, CasesWithinExactLimits) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        for (const std::string& got :
             convert_both(reinterpret_cast<const unsigned char*>(c.in.data()), c.length)) {
            EXPECT_EQ(got, std::string(c.out));
        }
    }
}

// Long inputs, with no limit on the count: every unit matches
// Gb2312ToUnicode on its pair. Lengths around the old 1,024-unit mark and
// far beyond it.
TEST_P(GbkToUtf16, LongInputsMatchThePairCodec) {
    std::mt19937 rng(16);
    std::vector<unsigned char> text(100001);
    for (unsigned char& b : text) {
        // Mostly lead bytes, so that most pairs are real characters.
        b = static_cast<unsigned char>(rng() % 4 == 0 ? rng() : 0x81 + rng() % 0x7E);
    }
    for (const int length : {2047, 2048, 2049, 2050, 4099, 100000, 100001}) {
        SCOPED_TRACE(length);
        const std::size_t n = pair_bytes(length) / 2;
        std::string want(2 * n, '\0');
        for (std::size_t k = 0; k < n; ++k) {
            unsigned short unit = 0;
            Gb2312ToUnicode(&unit, reinterpret_cast<char*>(&text[2 * k]));
            want[2 * k] = static_cast<char>(unit & 0xFF);
            want[2 * k + 1] = static_cast<char>(unit >> 8);
        }
        for (const std::string& got : convert_both(text.data(), length)) {
            ASSERT_EQ(got, want);
        }
    }
}

}  // namespace
