// SPDX-License-Identifier: Apache-2.0
// GB2312ToUTF_8 / GBKToUTF_8: fixed cases with exact read and write limits,
// and a differential run against the plain per-character composition of the
// exported single-character codecs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "Vantrel.h"
#include "converter_case.h"
#include "gbk_to_utf8_reference.h"
#include "guard_page.h"
#include "levels.h"

namespace {

// Each test at every level this processor runs.
class GbkToUtf8 : public vantrel_test::EveryLevel {};
// Makes each TEST_P below run once per level that levels.h lists, so the same rows and random
// texts meet every level's kernels.
VANTREL_AT_EVERY_LEVEL(GbkToUtf8);

using namespace std::string_view_literals;
using vantrel_test::GuardedBuffer;

// Every output buffer is filled with this byte before the call. A byte that still holds it
// afterwards was never written, so the expected image uses it past the cleared region.
constexpr unsigned char kUntouched = 0xAA;

using vantrel_test::gbk_to_utf8_cleared;
using vantrel_test::gbk_to_utf8_reference;
using vantrel_test::gbk_to_utf8_room;

using Case = vantrel_test::ConverterCase;

// Each row gives a description, the input bytes, the count passed as length, and the output
// including its terminating zero. The count may stop on a lead byte whose trail is still read:
// "lead at the last counted byte" converts 41 D6 D0 with length 2 to 41 E4 B8 AD 00. Every pair
// becomes three bytes, even U+003F (E0 80 BF). Any length of 0 or below yields only the zero.
constexpr Case kCases[] = {
    {"ASCII and a character", "\x41\xD6\xD0"sv, 3, "\x41\xE4\xB8\xAD\0"sv},
    {"two characters", "\xD6\xD0\xCE\xC4"sv, 4, "\xE4\xB8\xAD\xE6\x96\x87\0"sv},
    {"inner zero byte is copied", "a\0b"sv, 3, "a\0b\0"sv},
    {"eight ASCII bytes", "abcdefgh"sv, 8, "abcdefgh\0"sv},
    {"trail below 0x80", "\xD6\x41\x62"sv, 3, "\xE8\xAB\xA5\x62\0"sv},
    {"pair inside the count", "\xD6\xD0"sv, 2, "\xE4\xB8\xAD\0"sv},
    {"lead at the last counted byte", "\x41\xD6\xD0"sv, 2, "\x41\xE4\xB8\xAD\0"sv},
    {"pair, then a lead at the last counted byte", "\xD6\xD0\xCE\xC4"sv, 3,
     "\xE4\xB8\xAD\xE6\x96\x87\0"sv},
    {"lead alone", "\xD6\xD0"sv, 1, "\xE4\xB8\xAD\0"sv},
    {"letter below U+0800", "\xA8\xA6"sv, 2, "\xE0\x83\xA9\0"sv},
    {"0x80 is a lead byte", "\x80\x41"sv, 2, "\xE2\x82\xAC\0"sv},
    {"0xFF is a lead byte", "\xFF\x00"sv, 2, "\xEF\xA3\xB5\0"sv},
    {"invalid trail gives U+003F", "\xD6\x00"sv, 2, "\xE0\x80\xBF\0"sv},
    {"unit is not repeated", "\xD6\xD0\xD6\xFF"sv, 4, "\xE4\xB8\xAD\xE0\x80\xBF\0"sv},
    {"length 0", ""sv, 0, "\0"sv},
    {"length -1", ""sv, -1, "\0"sv},
    {"length -2", ""sv, -2, "\0"sv},
    {"very negative length", ""sv, -1000000, "\0"sv},
};

// Each input ends flush against a guard page, and each output is exactly gbk_to_utf8_room bytes,
// so any read or write beyond those limits faults at once.
TEST_P(GbkToUtf8, CasesWithinExactLimits) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        GuardedBuffer in(c.in.size());
        in.assign(c.in.data(), c.in.size());
        // Both exports get the same row and must write the same bytes. GB2312ToUTF_8 returns the
        // output length and GBKToUTF_8 returns 0.
        for (const bool returns_length : {true, false}) {
            GuardedBuffer out(gbk_to_utf8_room(c.length));
            out.fill(kUntouched);
            const int result = returns_length ? GB2312ToUTF_8(out.chars(), in.chars(), c.length)
                                              : GBKToUTF_8(out.chars(), in.chars(), c.length);
            // c.out ends with the terminating zero, so its size minus one is the returned length:
            // 6 for "two characters".
            EXPECT_EQ(result, returns_length ? static_cast<int>(c.out.size()) - 1 : 0);
            std::string expected(c.out);
            // The cleared count can exceed the output. Length 8 ASCII writes 9 bytes, clears 8 + 2
            // + 2 = 12, and has room 3 * 4 + 2 = 14, so bytes 9 to 11 must be zero and bytes 12
            // and 13 untouched.
            expected.resize(std::max(expected.size(), gbk_to_utf8_cleared(c.length)), '\0');
            expected.resize(out.size(), static_cast<char>(kUntouched));
            EXPECT_EQ(std::string(out.chars(), out.size()), expected);
        }
    }
}

// Random mixes of ASCII runs (long enough for the 16-byte path), runs of
// pairs with any trail byte, stray zero bytes, and lengths that cut a pair.
std::vector<unsigned char> random_text(std::mt19937& rng) {
    // The four kinds are ASCII bytes, pairs with lead 0x81..0xFE and trail 0x40..0xFE, any high
    // lead with any trail (zero included), and any byte, which can leave a lone lead. Pieces run
    // up to 40 bytes.
    std::vector<unsigned char> text;
    const int pieces = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int piece = 0; piece < pieces; ++piece) {
        const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
        const int n = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int k = 0; k < n; ++k) {
            if (kind == 0) {
                text.push_back(static_cast<unsigned char>(rng() % 0x80));
            } else if (kind == 1) {
                text.push_back(static_cast<unsigned char>(0x81 + rng() % 0x7E));
                text.push_back(static_cast<unsigned char>(0x40 + rng() % 0xBF));
            } else if (kind == 2) {
                text.push_back(static_cast<unsigned char>(0x80 | rng()));
                text.push_back(static_cast<unsigned char>(rng()));
            } else {
                text.push_back(static_cast<unsigned char>(rng()));
            }
        }
    }
    return text;
}

void expect_same_as_reference(const std::vector<unsigned char>& text, int length) {
    // Readable: the count, plus one byte when a character starts at the last
    // counted byte (always provided; the guard catches reads beyond it).
    GuardedBuffer in(text.size() + 1);
    in.assign(text.data(), text.size());
    // Gives the byte after the text a defined value. It is read, as a trail, only when the count
    // ends on a lead byte.
    in.data()[text.size()] = 0xD0;
    // want starts filled like out, so the comparison of the whole room also checks that both leave
    // the same bytes untouched.
    std::vector<unsigned char> want(gbk_to_utf8_room(length), kUntouched);
    const int want_result = gbk_to_utf8_reference(want.data(), in.data(), length);

    GuardedBuffer out(gbk_to_utf8_room(length));
    out.fill(kUntouched);
    ASSERT_EQ(GB2312ToUTF_8(out.chars(), in.chars(), length), want_result);
    ASSERT_EQ(std::memcmp(out.data(), want.data(), want.size()), 0);
}

// The fixed seed makes the 3000 rounds repeatable. Each text runs at its full length and, when not
// empty, again at a random count from 0 to its size.
TEST_P(GbkToUtf8, MatchesPerCharacterComposition) {
    std::mt19937 rng(936);
    for (int round = 0; round < 3000; ++round) {
        const std::vector<unsigned char> text = random_text(rng);
        SCOPED_TRACE(round);
        expect_same_as_reference(text, static_cast<int>(text.size()));
        if (!text.empty()) {
            // A shorter count puts the cut anywhere, a lead byte included.
            const int cut = std::uniform_int_distribution<int>(0, static_cast<int>(text.size()))(rng);
            expect_same_as_reference(text, cut);
        }
    }
}

// Every pair, behind every ASCII prefix length from 0 to 16.
TEST_P(GbkToUtf8, EveryPairAtEveryAlignment) {
    // All 128 * 256 = 32768 pairs in order, lead 0x80..0xFF and trail 0..0xFF, making 65536 bytes.
    std::vector<unsigned char> pairs;
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            pairs.push_back(static_cast<unsigned char>(lead));
            pairs.push_back(static_cast<unsigned char>(trail));
        }
    }
    // Prefixes of 0 to 16 'x' bytes move every pair through each position modulo 16 relative to
    // the start of the text.
    for (int prefix = 0; prefix <= 16; ++prefix) {
        SCOPED_TRACE(prefix);
        std::vector<unsigned char> text(static_cast<std::size_t>(prefix), 'x');
        text.insert(text.end(), pairs.begin(), pairs.end());
        expect_same_as_reference(text, static_cast<int>(text.size()));
    }
}

}  // namespace
