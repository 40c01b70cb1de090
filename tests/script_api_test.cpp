// SPDX-License-Identifier: Apache-2.0
// The simplified <-> traditional functions of vantrel.hpp: GBK in place and
// as a new string, UTF-8 with its rules for bad input and characters outside
// GBK, text in chunks; and OpenCC's own results on real text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "levels.h"
#include "vantrel.hpp"

namespace {

// Each test at every level this processor runs.
class ScriptApi : public vantrel_test::EveryLevel {};
VANTREL_AT_EVERY_LEVEL(ScriptApi);

using vantrel::map_unit;
using vantrel::on_error;
using vantrel::script_mapping;

constexpr auto kS2t = script_mapping::s2t;
constexpr auto kT2s = script_mapping::t2s;

std::string gbk(const std::string& utf8) { return vantrel::utf8_to_gbk(utf8, on_error::fail); }

TEST_P(ScriptApi, GbkByPhraseAndByCharacter) {
    EXPECT_EQ(vantrel::map_gbk(kS2t, gbk("北斗白发，干戈")), gbk("北斗白髮，干戈"));
    EXPECT_EQ(vantrel::map_gbk(kS2t, gbk("北斗白发，干戈"), map_unit::character),
              gbk("北鬥白發，幹戈"));
    EXPECT_EQ(vantrel::map_gbk(kT2s, gbk("變徵國家")), gbk("变徵国家"));
    EXPECT_EQ(vantrel::map_gbk(kS2t, ""), "");
    // Bytes that are no GBK character stay, zero bytes included.
    const std::string odd = std::string("\x81\x30\0\xFF", 4) + gbk("发") + "\x81";
    EXPECT_EQ(vantrel::map_gbk(kS2t, odd), std::string("\x81\x30\0\xFF", 4) + gbk("發") + "\x81");

    std::string text = gbk("白发") + "|" + gbk("白发");
    EXPECT_EQ(vantrel::map_gbk_in_place(kS2t, &text[0], 4), 4u);  // the first phrase only
    EXPECT_EQ(text, gbk("白髮") + "|" + gbk("白发"));
}

// GBK in chunks, both units: each call's kept bytes go in front of the next
// chunk, and every split maps as the whole text does.
TEST_P(ScriptApi, GbkInChunks) {
    const std::string text = gbk("锻炼出白发的北斗，a百里") + "\xB0\x30" + gbk("干戈") + "\xB0";
    for (map_unit unit : {map_unit::phrase, map_unit::character}) {
        const std::string whole = vantrel::map_gbk(kS2t, text, unit);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            std::string first = text.substr(0, cut);
            const std::size_t done =
                vantrel::map_gbk_in_place(kS2t, &first[0], first.size(), unit, true);
            ASSERT_LE(done, cut);
            ASSERT_LE(cut - done, vantrel::map_max_kept_bytes);
            std::string second = first.substr(done) + text.substr(cut);
            EXPECT_EQ(vantrel::map_gbk_in_place(kS2t, &second[0], second.size(), unit, false),
                      second.size());
            EXPECT_EQ(first.substr(0, done) + second, whole) << "cut at " << cut;
        }
    }
    // By character, only a lone lead byte at the end waits.
    std::string lead = "a\xB0";
    EXPECT_EQ(vantrel::map_gbk_in_place(kS2t, &lead[0], 2, map_unit::character, true), 1u);
    std::string pair = "\xB0\xB0";
    EXPECT_EQ(vantrel::map_gbk_in_place(kS2t, &pair[0], 2, map_unit::character, true), 2u);
}

struct Utf8Case {
    const char* name;
    script_mapping mapping;
    std::string input;
    std::string by_phrase;     // under on_error::replace
    std::size_t fail_offset;   // npos: no error under on_error::fail
    const char* message;
};

constexpr std::size_t kNone = std::string::npos;

const Utf8Case kUtf8Cases[] = {
    {"phrases", kS2t, "白发北斗", "白髮北斗", kNone, ""},
    {"traditional phrase", kT2s, "變徵", "变徵", kNone, ""},
    // Characters outside GBK pass through and end a phrase.
    {"emoji inside a phrase", kS2t, "白😀发", "白😀發", kNone, ""},
    {"emoji around", kS2t, "😀白发😀", "😀白髮😀", kNone, ""},
    {"e acute and middle dot", kS2t, "café·白发×2", "café·白髮×2", kNone, ""},
    {"byte order mark kept", kS2t, "\xEF\xBB\xBF白发", "\xEF\xBB\xBF白髮", kNone, ""},
    {"character outside GBK among Han", kS2t, "㓦划", "㓦劃", kNone, ""},
    // Counterparts that GBK lacks are written as OpenCC has them.
    {"phrase with a counterpart outside GBK", kS2t, "朱鹮", "朱䴉", kNone, ""},
    {"character with a counterpart outside GBK", kT2s, "拳毛騧", "拳毛䯄", kNone, ""},
    {"phrase with a counterpart outside GBK, t2s", kT2s, "二噁英", "二𫫇英", kNone, ""},
    {"character with a counterpart above U+FFFF", kT2s, "大車無輗", "大车无𫐐", kNone, ""},
    // Malformed UTF-8: U+FFFD per maximal subpart, or the first one fails.
    {"cut sequence inside a phrase", kS2t, "白\xE5\x8F发", "白\xEF\xBF\xBD發", 3,
     "malformed UTF-8 E5 8F E5 at byte 3"},
    {"lone continuation byte", kS2t, "a\x80白发", "a\xEF\xBF\xBD白髮", 1,
     "malformed UTF-8 80 at byte 1"},
    {"overlong", kS2t, "\xC0\xAF白发", "\xEF\xBF\xBD\xEF\xBF\xBD白髮", 0,
     "malformed UTF-8 C0 at byte 0"},
    {"surrogate", kS2t, "白\xED\xA0\x80", "白\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3,
     "malformed UTF-8 ED A0 at byte 3"},
    {"cut at the end", kS2t, "白发\xE5\x8F", "白髮\xEF\xBF\xBD", 6,
     "malformed UTF-8 E5 8F at byte 6"},
};

TEST_P(ScriptApi, Utf8Cases) {
    for (const Utf8Case& c : kUtf8Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vantrel::map_utf8(c.mapping, c.input), c.by_phrase);
        if (c.fail_offset == kNone) {
            EXPECT_EQ(vantrel::map_utf8(c.mapping, c.input, on_error::fail), c.by_phrase);
            continue;
        }
        try {
            vantrel::map_utf8(c.mapping, c.input, on_error::fail);
            ADD_FAILURE() << "no error";
        } catch (const vantrel::encoding_error& e) {
            EXPECT_EQ(e.offset(), c.fail_offset);
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(vantrel::map_utf8(kS2t, "白发北斗", on_error::fail, map_unit::character),
              "白發北鬥");
}

// The UTF-8 mapper on a text cut at every byte, characters cut included,
// and fed one byte at a time; errors count offsets from the whole text.
TEST_P(ScriptApi, Utf8InChunks) {
    const std::string text = "锻炼出白发的北斗😀，é百里\xEF\xBB\xBF干戈\xE5\x8F!变徵";
    for (map_unit unit : {map_unit::phrase, map_unit::character}) {
        const std::string whole = vantrel::map_utf8(kS2t, text, on_error::replace, unit);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            vantrel::utf8_script_mapper mapper(kS2t, unit);
            std::string out;
            const std::size_t done = mapper.map(text.substr(0, cut), out, true);
            ASSERT_LE(cut - done, vantrel::map_max_kept_bytes);
            EXPECT_EQ(mapper.map(text.substr(done), out, false), text.size() - done);
            EXPECT_EQ(out, whole) << "cut at " << cut;
        }
        vantrel::utf8_script_mapper mapper(kS2t, unit);
        std::string out, pending;
        for (char c : text) {
            pending += c;
            pending.erase(0, mapper.map(pending, out, true));
        }
        mapper.map(pending, out, false);
        EXPECT_EQ(out, whole);
    }
    vantrel::utf8_script_mapper strict(kS2t, map_unit::phrase, on_error::fail);
    std::string out;
    const std::string first = "白发北斗 ";
    EXPECT_EQ(strict.map(first, out, true), first.size());
    try {
        strict.map("百\xC0", out, false);
        ADD_FAILURE() << "no error";
    } catch (const vantrel::encoding_error& e) {
        EXPECT_EQ(e.offset(), first.size() + 3);
    }
    EXPECT_EQ(out, "白髮北斗 百");
}

// OpenCC's own result on real text nobody here wrote: every character of the
// text that GBK holds maps as OpenCC maps it (the others pass through).
std::string read_file(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string run_opencc(const char* config, const std::string& path) {
    const std::string command = std::string("opencc -c ") + config + " -i '" + path + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
        if (pclose(pipe) != 0) out.clear();
    }
    return out;
}

std::u32string code_points(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if ((b & 0xC0) != 0x80 || out.empty()) {
            out.push_back(b < 0x80 ? b : b < 0xE0 ? b & 0x1Fu : b < 0xF0 ? b & 0x0Fu : b & 0x07u);
        } else {
            out.back() = out.back() << 6 | (b & 0x3Fu);
        }
    }
    return out;
}

bool in_gbk(char32_t c) {
    if (c < 0x80) return true;
    std::string utf8;
    if (c < 0x800) {
        utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
        utf8 = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    } else {
        return false;
    }
    try {
        return vantrel::utf8_to_gbk(utf8, on_error::fail).size() == 2;
    } catch (const vantrel::encoding_error&) {
        return false;
    }
}

TEST_P(ScriptApi, OpenccResultOnRealText) {
    const char* texts[] = {"/usr/share/games/fortunes/tang300", "/usr/share/games/fortunes/chinese",
                           "/usr/share/gnupg/help.zh_CN.txt"};
    for (const char* path : texts) {
        SCOPED_TRACE(path);
        const std::string text = read_file(path);
        const std::string s2t = run_opencc("s2t.json", path);
        if (text.empty() || s2t.empty()) GTEST_SKIP() << "needs the text and opencc";
        // t2s on OpenCC's traditional form of the text.
        // Named per process: ctest runs this test under several processor
        // levels at once.
        const std::string trad_path =
            testing::TempDir() + "vantrel_s2t." + std::to_string(getpid()) + ".txt";
        std::ofstream(trad_path, std::ios::binary) << s2t;
        const std::string t2s = run_opencc("t2s.json", trad_path);
        std::remove(trad_path.c_str());
        struct Pass {
            script_mapping mapping;
            const std::string& source;
            const std::string& expected;
        };
        for (const Pass& pass : {Pass{kS2t, text, s2t}, Pass{kT2s, s2t, t2s}}) {
            const std::u32string source = code_points(pass.source);
            const std::u32string ours = code_points(vantrel::map_utf8(pass.mapping, pass.source));
            const std::u32string theirs = code_points(pass.expected);
            ASSERT_EQ(ours.size(), source.size());
            ASSERT_EQ(theirs.size(), source.size());
            std::size_t differ = 0, checked = 0;
            for (std::size_t i = 0; i < ours.size(); ++i) {
                if (source[i] < 0x80 || !in_gbk(source[i])) {
                    EXPECT_EQ(ours[i], source[i]);
                    continue;
                }
                ++checked;
                if (ours[i] != theirs[i] && ++differ <= 5) ADD_FAILURE() << "at character " << i;
            }
            EXPECT_EQ(differ, 0u);
            EXPECT_GT(checked, 1000u);
        }
    }
}

}  // namespace
