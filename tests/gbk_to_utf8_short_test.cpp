// SPDX-License-Identifier: Apache-2.0
// The GBK to UTF-8 kernel for texts of 1 to 31 bytes, run directly: every
// pattern of ASCII and non-ASCII bytes up to 12 bytes, and random texts up
// to 31, against the per-character composition, with guard pages after the
// readable input and after the caller's room.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gbk_to_utf8_reference.h"
#include "guard_page.h"
#include "legacy/converters.h"

namespace {

using vantrel_test::GuardedBuffer;

// `text` holds length + 1 bytes: the last one is read only when a
// character starts at the last counted byte, and the guard page follows it.
void expect_same_as_reference(const std::vector<unsigned char>& text) {
    const int length = static_cast<int>(text.size()) - 1;
    GuardedBuffer in(text.size());
    in.assign(text.data(), text.size());
    const std::size_t room = vantrel_test::gbk_to_utf8_room(length);
    std::vector<unsigned char> want(room, 0xAA);
    const int want_result = vantrel_test::gbk_to_utf8_reference(want.data(), in.data(), length);
    GuardedBuffer out(room);
    out.fill(0xAA);
    ASSERT_EQ(vantrel::codec::gbk_to_utf8_short(out.data(), in.data(), length), want_result);
    ASSERT_EQ(std::memcmp(out.data(), want.data(), room), 0);
}

// `length` bytes, bit k of `pattern` telling whether byte k is 0x80 or above,
// then one random byte.
std::vector<unsigned char> text_of_pattern(std::mt19937& rng, int length, unsigned pattern) {
    std::vector<unsigned char> text;
    for (int k = 0; k < length; ++k) {
        const unsigned byte = rng() & 0x7F;
        text.push_back(static_cast<unsigned char>((pattern >> k & 1) != 0 ? byte | 0x80 : byte));
    }
    text.push_back(static_cast<unsigned char>(rng()));
    return text;
}

// `length` bytes in runs of ASCII and of non-ASCII bytes of 1 to 12 bytes
// each, then one random byte.
std::vector<unsigned char> text_of_runs(std::mt19937& rng, int length) {
    std::vector<unsigned char> text;
    bool high = (rng() & 1) != 0;
    while (text.size() < static_cast<std::size_t>(length)) {
        const unsigned run = 1 + rng() % 12;
        for (unsigned k = 0; k < run; ++k) {
            const unsigned byte = rng() & 0x7F;
            text.push_back(static_cast<unsigned char>(high ? byte | 0x80 : byte));
        }
        high = !high;
    }
    text.resize(static_cast<std::size_t>(length) + 1);
    return text;
}

TEST(GbkToUtf8Short, EveryPatternUpTo12Bytes) {
    std::mt19937 rng(31);
    for (int length = 1; length <= 12; ++length) {
        for (unsigned pattern = 0; pattern < (1u << length); ++pattern) {
            SCOPED_TRACE(testing::Message() << "length " << length << " pattern " << pattern);
            expect_same_as_reference(text_of_pattern(rng, length, pattern));
        }
    }
}

TEST(GbkToUtf8Short, RandomTextsUpTo31Bytes) {
    std::mt19937 rng(936);
    for (int length = 1; length <= 31; ++length) {
        for (int round = 0; round < 400; ++round) {
            SCOPED_TRACE(testing::Message() << "length " << length << " round " << round);
            expect_same_as_reference(text_of_runs(rng, length));
        }
    }
}

}  // namespace
