// SPDX-License-Identifier: Apache-2.0
// The four exported single-character codecs.
#include <gtest/gtest.h>

#include <cstring>

#include "Vantrel.h"

namespace {

struct Utf8Case {
    unsigned short unit;
    unsigned char bytes[3];
};

constexpr Utf8Case kUtf8Cases[] = {
    {0x4E2D, {0xE4, 0xB8, 0xAD}},
    {0x0041, {0xE0, 0x81, 0x81}},
    {0x0000, {0xE0, 0x80, 0x80}},
    {0x00E9, {0xE0, 0x83, 0xA9}},
    {0xD800, {0xED, 0xA0, 0x80}},
    {0xFFFF, {0xEF, 0xBF, 0xBF}},
};

TEST(CharCodecs, ThreeByteFormTable) {
    for (const auto& c : kUtf8Cases) {
        SCOPED_TRACE(c.unit);
        char out[4] = {1, 1, 1, 0x55};
        unsigned short unit = c.unit;
        UnicodeToUTF_8(out, &unit);
        EXPECT_EQ(std::memcmp(out, c.bytes, 3), 0);
        EXPECT_EQ(out[3], 0x55);  // exactly three bytes
        unsigned short back = 0x1234;
        char in[3];
        std::memcpy(in, c.bytes, 3);
        EXPECT_EQ(UTF_8ToUnicode(&back, in), 0);
        EXPECT_EQ(back, c.unit);
    }
}

TEST(CharCodecs, MarkerBitsAreIgnored) {
    char abc[] = {0x41, 0x42, 0x43};
    unsigned short unit = 0;
    EXPECT_EQ(UTF_8ToUnicode(&unit, abc), 0);
    EXPECT_EQ(unit, 0x1083);
}

TEST(CharCodecs, Utf8RoundTripOverAllUnits) {
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        unsigned short unit = static_cast<unsigned short>(u);
        char bytes[3];
        UnicodeToUTF_8(bytes, &unit);
        unsigned short back = 0;
        UTF_8ToUnicode(&back, bytes);
        ASSERT_EQ(back, unit);
    }
}

struct GbkCase {
    unsigned char pair[2];
    unsigned short unit;
};

// Decoding of pairs, including the one-byte and invalid cases.
constexpr GbkCase kDecodeCases[] = {
    {{0xD6, 0xD0}, 0x4E2D},  // a GB2312 character
    {{0xA8, 0xA6}, 0x00E9},  // a letter below U+0800
    {{0x81, 0x40}, 0x4E02},  // first GBK pair
    {{0xFE, 0xFE}, 0xE4C5},  // last pair, user-defined area
    {{0xAA, 0xA1}, 0xE000},  // first user-defined pair
    {{0x41, 0xD6}, 0x0041},  // ASCII first byte: that character only
    {{0x00, 0x00}, 0x0000},
    {{0x80, 0x41}, 0x20AC},  // single-byte euro sign
    {{0xFF, 0x00}, 0xF8F5},
    {{0xD6, 0x7F}, 0x003F},  // invalid trail bytes
    {{0xD6, 0xFF}, 0x003F},
    {{0xD6, 0x00}, 0x003F},
    {{0x81, 0x39}, 0x003F},
};

TEST(CharCodecs, DecodeTable) {
    for (const auto& c : kDecodeCases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.pair[0]) << ' ' << int(c.pair[1]));
        char in[2];
        std::memcpy(in, c.pair, 2);
        unsigned short unit = 0xBEEF;
        Gb2312ToUnicode(&unit, in);
        EXPECT_EQ(unit, c.unit);
    }
}

struct EncodeCase {
    unsigned short unit;
    int count;  // bytes written
    unsigned char bytes[2];
};

constexpr EncodeCase kEncodeCases[] = {
    {0x4E2D, 2, {0xD6, 0xD0}},
    {0x00E9, 2, {0xA8, 0xA6}},
    {0x0041, 1, {0x41}},
    {0x0000, 1, {0x00}},
    {0x20AC, 1, {0x80}},
    {0xF8F5, 1, {0xFF}},
    {0xE000, 2, {0xAA, 0xA1}},
    // Unrepresentable units give the default character, never a look-alike.
    {0x00A6, 1, {0x3F}},  // broken bar, not '|'
    {0x00AD, 1, {0x3F}},  // soft hyphen, not '-'
    {0x00B2, 1, {0x3F}},  // superscript two, not '2'
    {0xFF0F, 2, {0xA3, 0xAF}},  // fullwidth solidus is a real GBK character
    {0x2215, 2, {0xA8, 0x4D}},  // trail byte below 0x7F
    {0xD800, 1, {0x3F}},
    {0xFFFF, 1, {0x3F}},
};

TEST(CharCodecs, EncodeTable) {
    for (const auto& c : kEncodeCases) {
        SCOPED_TRACE(c.unit);
        char out[2] = {0x55, 0x55};
        EXPECT_EQ(UnicodeToGB2312(out, c.unit), 0);
        EXPECT_EQ(static_cast<unsigned char>(out[0]), c.bytes[0]);
        if (c.count == 2) {
            EXPECT_EQ(static_cast<unsigned char>(out[1]), c.bytes[1]);
        } else {
            EXPECT_EQ(out[1], 0x55);  // the second byte is left as it was
        }
    }
}

// Every unit that encodes to two bytes decodes back to itself, and every
// valid pair encodes back to itself.
TEST(CharCodecs, DecodeAndEncodeAreInverse) {
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        char out[2] = {0, 0};
        UnicodeToGB2312(out, static_cast<unsigned short>(u));
        unsigned char lead = static_cast<unsigned char>(out[0]);
        if (lead < 0x81 || lead == 0xFF) continue;
        unsigned short back = 0;
        Gb2312ToUnicode(&back, out);
        ASSERT_EQ(back, u);
    }
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            unsigned short unit = 0;
            Gb2312ToUnicode(&unit, pair);
            char out[2] = {0, 0};
            UnicodeToGB2312(out, unit);
            ASSERT_EQ(std::memcmp(out, pair, 2), 0) << std::hex << lead << ' ' << trail;
        }
    }
}

}  // namespace
