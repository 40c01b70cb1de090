// SPDX-License-Identifier: Apache-2.0
// Simplified <-> traditional mapping in place: the exports on boundary bytes,
// and the rewrite's failure paths through stand-in services.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Vantrel.h"
#include "platform/codepage.h"
#include "platform/string_map.h"
#include "script/in_place_mapping.h"

namespace {

using vantrel::platform::ScriptMapping;
using vantrel::script::MappingServices;
using vantrel::script::map_in_place;

using Export = int (*)(char*);

// Runs `map` over an exact-size copy of `text` (so that a sanitized build sees
// any access past the terminator) and returns the bytes before it.
std::string run_export(Export map, const std::string& text, int* result) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    *result = map(buffer.data());
    EXPECT_EQ(buffer.back(), '\0') << "terminator moved";
    return std::string(buffer.data(), text.size());
}

struct MapCase {
    const char* name;
    Export map;
    const char* text;
    const char* expected;
};

// 国 B9 FA <-> 國 87 F8, 简 BC F2 -> 簡 BA 86, 体 CC E5 -> 體 F3 77,
// 中 D6 D0 and 鶤 FA 41 have no counterpart in either direction.
constexpr MapCase kMapCases[] = {
    {"guo to traditional", GB2312ToGBK, "\xB9\xFA", "\x87\xF8"},
    {"guo to simplified", GBKToGB2321, "\x87\xF8", "\xB9\xFA"},
    {"phrase to traditional", GB2312ToGBK, "\xBC\xF2\xCC\xE5\xD6\xD0", "\xBA\x86\xF3\x77\xD6\xD0"},
    {"phrase to simplified", GBKToGB2321, "\xBA\x86\xF3\x77\xD6\xD0", "\xBC\xF2\xCC\xE5\xD6\xD0"},
    {"traditional stays traditional", GB2312ToGBK, "\x87\xF8", "\x87\xF8"},
    {"simplified stays simplified", GBKToGB2321, "\xB9\xFA", "\xB9\xFA"},
    {"ascii to traditional", GB2312ToGBK, "Hello, world! ~\x7F\x01\t", "Hello, world! ~\x7F\x01\t"},
    {"ascii to simplified", GBKToGB2321, "Hello, world! ~\x7F\x01\t", "Hello, world! ~\x7F\x01\t"},
    {"ascii around", GB2312ToGBK, "A\xB9\xFA" "B", "A\x87\xF8" "B"},
    // 0x80 and 0xFF stand alone; the character after them is still found.
    {"0x80 before a character", GB2312ToGBK, "\x80\xB9\xFA", "\x80\x87\xF8"},
    {"0xFF before a character", GBKToGB2321, "\xFF\x87\xF8", "\xFF\xB9\xFA"},
    // A lead byte without a valid trail stays, and the walk goes on after it.
    {"trail 0x7F", GB2312ToGBK, "\xB9\x7F\xB9\xFA", "\xB9\x7F\x87\xF8"},
    {"trail 0xFF", GB2312ToGBK, "\xB9\xFF\xB9\xFA", "\xB9\xFF\x87\xF8"},
    {"trail below 0x40", GB2312ToGBK, "\xB9" "0\xB9\xFA", "\xB9" "0\x87\xF8"},
    {"lead at the end", GB2312ToGBK, "\xB9\xFA\xB9", "\x87\xF8\xB9"},
    {"lead alone", GBKToGB2321, "\x87", "\x87"},
    // 垂 B4 B9 then 鶤 FA 41: the bytes B9 FA in between are no character.
    {"trail that looks like a lead", GB2312ToGBK, "\xB4\xB9\xFA\x41", "\xB4\xB9\xFA\x41"},
    // The same inside runs of characters long enough to be taken in words.
    {"bad trails among characters", GB2312ToGBK,
     "\xB9\xFA\xB9\x7F\xB9\xFA\xB9\xFF\xB9\xFA\xB9" "0\xB9\xFA\xB9\xFA",
     "\x87\xF8\xB9\x7F\x87\xF8\xB9\xFF\x87\xF8\xB9" "0\x87\xF8\x87\xF8"},
    {"0x80 and 0xFF among characters", GBKToGB2321,
     "\x87\xF8\x87\xF8\x80\x87\xF8\x87\xF8\x87\xF8\xFF\x87\xF8\x87\xF8\x87\xF8",
     "\xB9\xFA\xB9\xFA\x80\xB9\xFA\xB9\xFA\xB9\xFA\xFF\xB9\xFA\xB9\xFA\xB9\xFA"},
    // ASCII runs of 7, 8 and 9 bytes and longer, with a character at every
    // offset of the word the ASCII skip reads.
    {"ascii run 7", GB2312ToGBK, "abcdefg\xB9\xFA", "abcdefg\x87\xF8"},
    {"ascii run 8", GB2312ToGBK, "abcdefgh\xB9\xFA", "abcdefgh\x87\xF8"},
    {"ascii run 9", GB2312ToGBK, "abcdefghi\xB9\xFAxyz", "abcdefghi\x87\xF8xyz"},
    {"ascii runs between", GBKToGB2321, "0123456789abcdef\x87\xF8" "0123456789ab\x87\xF8" "012",
     "0123456789abcdef\xB9\xFA" "0123456789ab\xB9\xFA" "012"},
};

TEST(ScriptMap, MapsCharactersAndKeepsEveryOtherByte) {
    for (const MapCase& c : kMapCases) {
        SCOPED_TRACE(c.name);
        int result = -2;
        EXPECT_EQ(run_export(c.map, c.text, &result), std::string(c.expected));
        EXPECT_EQ(result, 0);
    }
}

TEST(ScriptMap, EmptyTextAndBytesPastTheTerminatorStay) {
    char empty[] = "";
    EXPECT_EQ(GB2312ToGBK(empty), 0);
    EXPECT_EQ(GBKToGB2321(empty), 0);

    char text[] = "\xB9\xFA\0\xB9\xFA";
    EXPECT_EQ(GB2312ToGBK(text), 0);
    EXPECT_EQ(std::string(text, sizeof text), std::string("\x87\xF8\0\xB9\xFA", sizeof text));
}

// Every double-byte character, mapped in one text, maps as it does alone and
// to a character of the code page.
TEST(ScriptMap, WholeCodePageInOneText) {
    std::string all;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            all += static_cast<char>(lead);
            all += static_cast<char>(trail);
        }
    }
    for (Export map : {GB2312ToGBK, GBKToGB2321}) {
        int result = -2;
        const std::string mapped = run_export(map, all, &result);
        ASSERT_EQ(result, 0);
        for (std::size_t i = 0; i < all.size(); i += 2) {
            const std::string alone = run_export(map, all.substr(i, 2), &result);
            ASSERT_EQ(mapped.substr(i, 2), alone) << "pair at " << i;
            const auto in = vantrel::platform::cp936_decode(static_cast<unsigned char>(all[i]),
                                                            static_cast<unsigned char>(all[i + 1]));
            const auto out = vantrel::platform::cp936_decode(
                static_cast<unsigned char>(alone[0]), static_cast<unsigned char>(alone[1]));
            if (in != vantrel::platform::kDefaultChar) {
                ASSERT_NE(out, vantrel::platform::kDefaultChar) << "pair at " << i;
            }
        }
    }
}

// Stand-in services that record their calls and can be told to fail.
struct Calls {
    int measures = 0;
    int allocations = 0;
    int maps = 0;
    int releases = 0;
    std::size_t allocated = 0;
    std::size_t out_size = 0;
};
Calls calls;

std::size_t measure_ok(ScriptMapping m, const unsigned char* text, std::size_t length) noexcept {
    ++calls.measures;
    return vantrel::platform::measure_script_mapping(m, text, length);
}
std::size_t measure_fails(ScriptMapping, const unsigned char*, std::size_t) noexcept {
    ++calls.measures;
    return 0;
}
std::size_t measure_short(ScriptMapping, const unsigned char*, std::size_t length) noexcept {
    ++calls.measures;
    return length - 1;
}
std::size_t measure_long(ScriptMapping, const unsigned char*, std::size_t length) noexcept {
    ++calls.measures;
    return length + 1;
}
std::size_t map_ok(ScriptMapping m, const unsigned char* text, std::size_t length,
                   unsigned char* out, std::size_t out_size) noexcept {
    ++calls.maps;
    calls.out_size = out_size;
    return vantrel::platform::map_script(m, text, length, out, out_size);
}
// Scribbles over the scratch, then reports failure or a short result.
std::size_t map_fails(ScriptMapping, const unsigned char*, std::size_t, unsigned char* out,
                      std::size_t out_size) noexcept {
    ++calls.maps;
    std::memset(out, 'X', out_size - 1);
    return 0;
}
std::size_t map_short(ScriptMapping, const unsigned char*, std::size_t length,
                      unsigned char* out, std::size_t out_size) noexcept {
    ++calls.maps;
    std::memset(out, 'X', out_size - 1);
    return length - 1;
}
void* allocate_ok(std::size_t size) noexcept {
    ++calls.allocations;
    calls.allocated = size;
    return std::malloc(size);
}
void* allocate_fails(std::size_t) noexcept {
    ++calls.allocations;
    return nullptr;
}
void release(void* block) noexcept {
    ++calls.releases;
    std::free(block);
}

TEST(ScriptMapRewrite, RunsTheStepsWithAScratchOfOneMoreByte) {
    const MappingServices services = {measure_ok, map_ok, allocate_ok, release};
    calls = Calls();
    char text[] = "A\xB9\xFA";
    EXPECT_EQ(map_in_place(text, ScriptMapping::to_traditional, services), 0);
    EXPECT_STREQ(text, "A\x87\xF8");
    EXPECT_EQ(calls.measures, 1);
    EXPECT_EQ(calls.allocated, 4u);
    EXPECT_EQ(calls.out_size, 4u);
    EXPECT_EQ(calls.releases, 1);

    calls = Calls();
    char empty[] = "";
    EXPECT_EQ(map_in_place(empty, ScriptMapping::to_traditional, services), 0);
    EXPECT_EQ(calls.measures + calls.allocations + calls.maps, 0) << "empty text reached a service";
}

struct FailureCase {
    const char* name;
    MappingServices services;
    bool allocates;
};

constexpr FailureCase kFailureCases[] = {
    {"measure fails", {measure_fails, map_ok, allocate_ok, release}, false},
    {"measure shorter than the text", {measure_short, map_ok, allocate_ok, release}, false},
    {"measure longer than the text", {measure_long, map_ok, allocate_ok, release}, false},
    {"allocation fails", {measure_ok, map_ok, allocate_fails, release}, true},
    {"map fails", {measure_ok, map_fails, allocate_ok, release}, true},
    {"map delivers too little", {measure_ok, map_short, allocate_ok, release}, true},
};

TEST(ScriptMapRewrite, FailureLeavesTheTextAndReleasesTheScratch) {
    for (const FailureCase& c : kFailureCases) {
        SCOPED_TRACE(c.name);
        calls = Calls();
        std::vector<char> text = {'A', '\xB9', '\xFA', 'B', '\0'};
        const std::vector<char> before = text;
        EXPECT_EQ(map_in_place(text.data(), ScriptMapping::to_traditional, c.services), -1);
        EXPECT_EQ(text, before);
        EXPECT_EQ(calls.allocations, c.allocates ? 1 : 0);
        const bool got_scratch = c.services.allocate != allocate_fails && c.allocates;
        EXPECT_EQ(calls.releases, got_scratch ? 1 : 0);
    }
}

}  // namespace
