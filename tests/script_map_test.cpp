// SPDX-License-Identifier: Apache-2.0
// Simplified <-> traditional mapping in place: the exports on boundary bytes,
// and the mapping by phrase on a table of phrase cases and in chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Vantrel.h"
#include "levels.h"
#include "mapping/script_map.h"
#include "tables/codepage.h"
#include "tables/script_tables.h"

namespace {

// Each test at every level this processor runs.
class ScriptMap : public vantrel_test::EveryLevel {};
VANTREL_AT_EVERY_LEVEL(ScriptMap);

using vantrel::tables::ScriptMapping;
using vantrel::mapping::map_characters;
using vantrel::mapping::map_phrases;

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

TEST_P(ScriptMap, MapsCharactersAndKeepsEveryOtherByte) {
    for (const MapCase& c : kMapCases) {
        SCOPED_TRACE(c.name);
        int result = -2;
        EXPECT_EQ(run_export(c.map, c.text, &result), std::string(c.expected));
        EXPECT_EQ(result, 0);
    }
}

TEST_P(ScriptMap, EmptyTextAndBytesPastTheTerminatorStay) {
    char empty[] = "";
    EXPECT_EQ(GB2312ToGBK(empty), 0);
    EXPECT_EQ(GBKToGB2321(empty), 0);

    char text[] = "\xB9\xFA\0\xB9\xFA";
    EXPECT_EQ(GB2312ToGBK(text), 0);
    EXPECT_EQ(std::string(text, sizeof text), std::string("\x87\xF8\0\xB9\xFA", sizeof text));
}

// Every double-byte character, mapped in one text, maps as it does alone and
// to a character of the code page.
TEST_P(ScriptMap, WholeCodePageInOneText) {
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
            const auto in = vantrel::tables::cp936_decode(static_cast<unsigned char>(all[i]),
                                                            static_cast<unsigned char>(all[i + 1]));
            const auto out = vantrel::tables::cp936_decode(
                static_cast<unsigned char>(alone[0]), static_cast<unsigned char>(alone[1]));
            if (in != vantrel::tables::kDefaultChar) {
                ASSERT_NE(out, vantrel::tables::kDefaultChar) << "pair at " << i;
            }
        }
    }
}

// Long texts of random characters, ASCII and stray bytes, mapped whole,
// against each character mapped alone: block and window ends fall inside
// characters at every parity (the texts start with 0 to 3 ASCII bytes).
TEST_P(ScriptMap, LongTextsMatchEachCharacterAlone) {
    std::srand(936);
    for (Export map : {GB2312ToGBK, GBKToGB2321}) {
        for (int round = 0; round < 16; ++round) {
            std::string text(static_cast<std::size_t>(round % 4), 'a');
            while (text.size() < 12000) {
                const int kind = std::rand() % 8;
                if (kind < 5) {
                    text += static_cast<char>(0x81 + std::rand() % 0x7E);
                    text += static_cast<char>(0x40 + std::rand() % 0xBF);
                } else if (kind < 7) {
                    text += static_cast<char>(0x20 + std::rand() % 0x5F);
                } else {
                    text += static_cast<char>(0x80 + std::rand() % 0x80);  // stray
                }
            }
            std::string want = text;
            int result = -2;
            for (std::size_t i = 0; i < want.size();) {
                const auto lead = static_cast<unsigned char>(want[i]);
                if (lead < 0x81 || lead > 0xFE || i + 1 == want.size()) {
                    ++i;
                    continue;
                }
                want.replace(i, 2, run_export(map, want.substr(i, 2), &result));
                i += 2;
            }
            SCOPED_TRACE(round);
            ASSERT_EQ(run_export(map, text, &result), want);
        }
    }
}

// Code page 936 bytes of UTF-8 text whose characters the code page holds
// (through the encode table, which the code page tests check against ICU).
std::string gbk(const char* utf8) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        unsigned unit = *p;
        int more = unit >= 0xE0 ? 2 : unit >= 0xC0 ? 1 : 0;
        unit &= more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
        for (++p; more > 0; --more, ++p) unit = unit << 6 | (*p & 0x3Fu);
        const unsigned pair = vantrel::tables::cp936_encode(static_cast<std::uint16_t>(unit));
        EXPECT_NE(pair, vantrel::tables::kDefaultChar) << "U+" << std::hex << unit;
        if (pair >= 0x100) out += static_cast<char>(pair >> 8);
        out += static_cast<char>(pair & 0xFF);
    }
    return out;
}

std::string by_phrase(ScriptMapping mapping, std::string text) {
    auto* bytes = reinterpret_cast<unsigned char*>(&text[0]);
    EXPECT_EQ(map_phrases(mapping, bytes, text.size()), text.size());
    return text;
}

std::string by_character(ScriptMapping mapping, std::string text) {
    map_characters(mapping, reinterpret_cast<unsigned char*>(&text[0]), text.size());
    return text;
}

struct PhraseCase {
    const char* name;
    ScriptMapping mapping;
    const char* text;       // UTF-8 here, GBK when mapped
    const char* phrases;    // by phrase (OpenCC's result)
    const char* characters; // character by character
};

constexpr auto kS2t = ScriptMapping::to_traditional;
constexpr auto kT2s = ScriptMapping::to_simplified;

// The phrase mapping's results are OpenCC's (opencc -c s2t.json / t2s.json).
const PhraseCase kPhraseCases[] = {
    {"phrase that keeps 斗", kS2t, "北斗", "北斗", "北鬥"},
    {"phrase that picks 髮", kS2t, "白发", "白髮", "白發"},
    {"phrase that keeps 干", kS2t, "干戈", "干戈", "幹戈"},
    {"phrase that keeps 里", kS2t, "百里", "百里", "百裏"},
    {"phrase at the start", kS2t, "白发老人", "白髮老人", "白發老人"},
    {"phrase at the end", kS2t, "老人白发", "老人白髮", "老人白發"},
    {"phrases back to back", kS2t, "北斗白发干戈", "北斗白髮干戈", "北鬥白發幹戈"},
    {"phrases among ascii", kS2t, "a北斗 b白发\nc", "a北斗 b白髮\nc", "a北鬥 b白發\nc"},
    // 锻炼 -> 鍛鍊 and 锻炼出 -> 鍛煉出: the longer phrase wins where it fits.
    {"shorter phrase alone", kS2t, "锻炼", "鍛鍊", "鍛煉"},
    {"longest phrase wins", kS2t, "锻炼出", "鍛煉出", "鍛煉出"},
    {"longest phrase then more", kS2t, "锻炼出发", "鍛煉出發", "鍛煉出發"},
    // 憎恶 and 恶心 overlap: the walk takes the phrase that starts first.
    {"overlap, first phrase wins", kS2t, "憎恶心", "憎惡心", "憎惡心"},
    {"overlap, second phrase alone", kS2t, "恶心", "噁心", "惡心"},
    // A byte between the characters breaks a phrase.
    {"ascii inside a phrase", kS2t, "白A发", "白A發", "白A發"},
    {"space inside a phrase", kS2t, "北 斗", "北 鬥", "北 鬥"},
    {"0x80 inside a phrase", kS2t, "白€发", "白€發", "白€發"},
    {"traditional phrase", kT2s, "變徵", "变徵", "变征"},
    // OpenCC gives 二𫫇英, whose 𫫇 the code page lacks: 噁 stays as it is,
    // and the phrase still keeps the character mapping of 噁 away.
    {"phrase with a character the code page lacks", kT2s, "二噁英", "二噁英", "二恶英"},
    {"traditional characters", kT2s, "國家體育", "国家体育", "国家体育"},
};

TEST(ScriptMapPhrases, MapsAsOpenccDoes) {
    for (const PhraseCase& c : kPhraseCases) {
        SCOPED_TRACE(c.name);
        const std::string text = gbk(c.text);
        EXPECT_EQ(by_phrase(c.mapping, text), gbk(c.phrases));
        EXPECT_EQ(by_character(c.mapping, text), gbk(c.characters));
    }
}

// The character walk is what the exports run on the text before the
// terminator.
TEST(ScriptMapPhrases, CharacterWalkIsTheExports) {
    for (const PhraseCase& c : kPhraseCases) {
        SCOPED_TRACE(c.name);
        const std::string text = gbk(c.text);
        int result = -2;
        EXPECT_EQ(run_export(c.mapping == kS2t ? GB2312ToGBK : GBKToGB2321, text, &result),
                  by_character(c.mapping, text));
        EXPECT_EQ(result, 0);
    }
}

// Bytes that are no character in the middle of phrases: a lead byte with a
// trail that cannot end a character is copied with its trail, and the walk
// goes on after both.
TEST(ScriptMapPhrases, InvalidBytesBetweenCharacters) {
    const std::string bai = gbk("白"), fa = gbk("发");
    for (const char* junk : {"\xB0\x30", "\xB0\x7F", "\xB0\xFF", "\xFF", "\x80", "\xB0\x0A"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(junk)));
        const std::string text = bai + junk + fa + fa;
        EXPECT_EQ(by_phrase(kS2t, text), gbk("白") + junk + gbk("發發"));
    }
    // A lead byte at the very end stays, after a phrase and alone.
    EXPECT_EQ(by_phrase(kS2t, gbk("白发") + "\xB0"), gbk("白髮") + "\xB0");
    EXPECT_EQ(by_phrase(kS2t, "\xB0"), "\xB0");
    EXPECT_EQ(by_phrase(kS2t, ""), "");
}

// The end of the text cuts a phrase: what is before the end maps on its own,
// and nothing at or after the end is read or written.
TEST(ScriptMapPhrases, PhraseCutByTheEnd) {
    for (const char* whole : {"百里", "白发", "锻炼出", "北斗"}) {
        SCOPED_TRACE(whole);
        const std::string text = gbk(whole);
        for (std::size_t cut = 0; cut < text.size(); ++cut) {
            std::vector<unsigned char> exact(text.begin(), text.begin() + static_cast<long>(cut));
            EXPECT_EQ(map_phrases(kS2t, exact.data(), cut), cut);
            EXPECT_EQ(std::string(exact.begin(), exact.end()),
                      by_phrase(kS2t, text.substr(0, cut)));
            std::string longer = text;
            map_phrases(kS2t, reinterpret_cast<unsigned char*>(&longer[0]), cut);
            EXPECT_EQ(longer.substr(cut), text.substr(cut)) << "cut at " << cut;
        }
    }
    // The same through the terminator of the character exports.
    std::string text = gbk("白发") + '\0' + gbk("发");
    GB2312ToGBK(&text[0]);
    EXPECT_EQ(text, gbk("白發") + '\0' + gbk("发"));
}

// Mapping in chunks: each call keeps back the bytes that text after them
// could still change, and the caller gives them again with the next chunk.
std::string in_chunks(ScriptMapping mapping, const std::string& text,
                      const std::vector<std::size_t>& cuts) {
    std::string out, pending;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t to = i < cuts.size() ? cuts[i] : text.size();
        pending += text.substr(from, to - from);
        from = to;
        const bool more = i < cuts.size();
        const std::size_t done = map_phrases(
            mapping, reinterpret_cast<unsigned char*>(&pending[0]), pending.size(), more);
        EXPECT_LE(done, pending.size());
        if (more && pending.size() > vantrel::mapping::max_phrase_bytes(mapping)) {
            EXPECT_GE(done, pending.size() - vantrel::mapping::max_phrase_bytes(mapping));
        }
        if (!more) {
            EXPECT_EQ(done, pending.size());
        }
        out += pending.substr(0, done);
        pending.erase(0, done);
    }
    return out;
}

TEST(ScriptMapPhrases, ChunksMapAsOneCall) {
    std::string text;
    for (const PhraseCase& c : kPhraseCases) text += gbk(c.text) + "x";
    text += gbk("朝辞白帝彩云间，千里江陵一日还。") + "\xB0";
    for (ScriptMapping mapping : {kS2t, kT2s}) {
        const std::string whole = by_phrase(mapping, text);
        // Two chunks, cut at every byte.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            ASSERT_EQ(in_chunks(mapping, text, {cut}), whole) << "cut at " << cut;
        }
        // One byte at a time, and three bytes at a time.
        std::vector<std::size_t> ones, threes;
        for (std::size_t k = 1; k < text.size(); ++k) ones.push_back(k);
        for (std::size_t k = 3; k < text.size(); k += 3) threes.push_back(k);
        EXPECT_EQ(in_chunks(mapping, text, ones), whole);
        EXPECT_EQ(in_chunks(mapping, text, threes), whole);
    }
}

// Each direction's longest phrase, in bytes, is what the chunk contract
// promises: a chunk of more bytes always makes progress.
TEST(ScriptMapPhrases, LongestPhrase) {
    EXPECT_EQ(vantrel::mapping::max_phrase_bytes(kS2t), 32u);
    EXPECT_EQ(vantrel::mapping::max_phrase_bytes(kT2s), 28u);
    // A text shorter than the longest phrase keeps everything back.
    std::string text = gbk("白发");
    EXPECT_EQ(map_phrases(kS2t, reinterpret_cast<unsigned char*>(&text[0]), text.size(), true),
              0u);
    EXPECT_EQ(text, gbk("白发"));
}

// Forward maximum matching written plainly, one place at a time, from
// longest_phrase and the character walk: the result the mapping by phrase
// gives for every text, whatever the chunks, blocks and filters in between.
std::string walk_one_place_at_a_time(ScriptMapping mapping, std::string text) {
    auto* const begin = reinterpret_cast<unsigned char*>(&text[0]);
    unsigned char* const end = begin + text.size();
    for (unsigned char* p = begin; p < end;) {
        if (*p < 0x81 || *p > 0xFE || end - p < 2) {
            ++p;
            continue;
        }
        const vantrel::mapping::PhraseMatch match = vantrel::mapping::longest_phrase(mapping, p, end);
        if (match.bytes != 0) {
            std::memcpy(p, match.mapped, match.bytes);
            p += match.bytes;
        } else {
            map_characters(mapping, p, 2);
            p += 2;
        }
    }
    return text;
}

// Pieces whose segmentation matters, and what goes between them. The phrase
// walk looks the dictionary up only where a phrase that changes the text
// may start, and starts its walks after ASCII or a character no phrase
// holds; the pieces put such places right before, inside and right after
// phrases.
struct Piece {
    const char* name;
    const char* text;
};
const Piece kPieces[] = {
    {"changing phrase", "白发"},
    {"phrase that keeps its characters", "北斗"},
    {"longest phrase wins", "锻炼出"},
    {"shorter phrase alone", "锻炼"},
    {"overlap, first phrase wins", "憎恶心"},
    {"overlap, second phrase alone", "恶心"},
    {"overlapping chain", "锻炼出发白发"},
    {"phrases back to back", "北斗白发干戈百里"},
    {"punctuation between", "白发，北斗。干戈"},
    {"ascii between", "白发 x北斗\n干戈"},
    {"characters of many phrases", "头发理发出发发展"},
    {"traditional phrase", "變徵"},
    {"traditional characters", "國家體育瞭解"},
    {"phrase with a character the code page lacks", "二噁英"},
};

// A text of `bytes` bytes, without the pieces' phrases, of characters that
// phrases hold (so that the walk cannot start after them) or of ASCII.
std::string filler(std::size_t bytes, bool ascii) {
    const std::string han = gbk("的中国人");
    std::string out;
    while (out.size() + 2 <= bytes) out += ascii ? "ab" : han.substr(out.size() % han.size(), 2);
    if (out.size() < bytes) out += 'c';
    return out;
}

// Each piece after fillers that put it across a 64-byte block boundary, at
// the end of the text and across the 4 KB steps of the walk, in both
// directions.
TEST_P(ScriptMap, PhrasesAcrossBlocksAndChunksMapAsOnePlaceAtATime) {
    const std::size_t kEdges[] = {0, 64, 128, 4096, 8192};
    for (const Piece& piece : kPieces) {
        SCOPED_TRACE(piece.name);
        const std::string phrase = gbk(piece.text);
        for (std::size_t edge : kEdges) {
            for (std::size_t before = edge >= 40 ? edge - 40 : 0; before <= edge + 3; ++before) {
                for (bool ascii : {true, false}) {
                    for (const std::string& after : {std::string(), gbk("的"), std::string("z"),
                                                    filler(300, ascii)}) {
                        const std::string text = filler(before, ascii) + phrase + after;
                        for (ScriptMapping mapping : {kS2t, kT2s}) {
                            ASSERT_EQ(by_phrase(mapping, text),
                                      walk_one_place_at_a_time(mapping, text))
                                << "filler " << before << (ascii ? " ascii" : " han")
                                << ", after " << after.size() << " bytes";
                        }
                    }
                }
            }
        }
    }
}

// Long texts drawn from the pieces, single characters, punctuation, ASCII
// and stray bytes: whole, and in chunks cut at random places.
TEST_P(ScriptMap, RandomTextsOfPhrasesMapAsOnePlaceAtATime) {
    std::vector<std::string> parts;
    for (const Piece& piece : kPieces) parts.push_back(gbk(piece.text));
    for (const char* single : {"发", "面", "里", "干", "后", "斗", "恶", "心", "，", "的"}) {
        parts.push_back(gbk(single));
    }
    for (const char* other : {" ", "a", "\n", "\x80", "\xB0\x30", "\xB0"}) parts.push_back(other);
    std::srand(8);
    for (int round = 0; round < 24; ++round) {
        std::string text;
        while (text.size() < 20000) text += parts[static_cast<std::size_t>(std::rand()) % parts.size()];
        SCOPED_TRACE(round);
        for (ScriptMapping mapping : {kS2t, kT2s}) {
            const std::string want = walk_one_place_at_a_time(mapping, text);
            ASSERT_EQ(by_phrase(mapping, text), want);
            std::vector<std::size_t> cuts;
            for (std::size_t at = 0; at < text.size(); at += 1 + std::rand() % 6000) cuts.push_back(at);
            ASSERT_EQ(in_chunks(mapping, text, cuts), want);
        }
    }
}

// Every phrase of a direction's dictionary, as code page 936 bytes: the
// bigram from the bucket lane that holds it, the rest from its record.
std::vector<std::string> dictionary_phrases(ScriptMapping mapping) {
    const vantrel::tables::PhraseDictionary& d = vantrel::tables::phrase_dictionary(mapping);
    std::vector<std::string> phrases;
    for (unsigned first = 0; first < 126 * 256; ++first) {
        const std::uint32_t region = d.first_regions[first];
        if (region == 0) continue;
        for (std::uint32_t b = region >> 4; b < (region >> 4) + (1u << (region & 15u)); ++b) {
            for (unsigned lane = 0; lane < 4; ++lane) {
                const auto second = static_cast<unsigned>(d.buckets[b] >> (16 * lane) & 0xFFFFu);
                if (second == 0xFFFFu) continue;
                const std::string bigram = {static_cast<char>(0x81 + first / 256),
                                            static_cast<char>(first % 256),
                                            static_cast<char>(second & 0xFFu),
                                            static_cast<char>(second >> 8)};
                for (const unsigned char* e = d.entries + d.groups[4 * b + lane]; *e != 0;) {
                    const std::size_t tail = 2u * *e - 4;
                    phrases.push_back(bigram + std::string(reinterpret_cast<const char*>(e + 1), tail));
                    e += 1 + tail + 2u * *e;
                }
            }
        }
    }
    return phrases;
}

// Every phrase of both dictionaries at the start of a segment, followed by
// ASCII, by a character or by nothing: the change filter lets through each
// place where a phrase that changes the text starts, whether its bucket
// holds the bigram's fingerprint, the first three characters' or passes
// every place, and whatever bytes follow the bigram.
TEST_P(ScriptMap, EveryDictionaryPhraseMapsAsOnePlaceAtATime) {
    const std::string kAfter[] = {",", gbk("的"), "", "a\n", gbk("，")};
    for (ScriptMapping mapping : {kS2t, kT2s}) {
        const std::vector<std::string> phrases = dictionary_phrases(mapping);
        ASSERT_GT(phrases.size(), 100u);
        std::string text;
        for (std::size_t i = 0; i < phrases.size(); ++i) {
            text += phrases[i] + kAfter[i % (sizeof kAfter / sizeof kAfter[0])];
        }
        // As is, and each phrase a byte further into its block.
        for (const std::string& shifted : {text, " " + text}) {
            const std::string want = walk_one_place_at_a_time(mapping, shifted);
            const std::string got = by_phrase(mapping, shifted);
            ASSERT_EQ(got.size(), want.size());
            const auto differs = std::mismatch(got.begin(), got.end(), want.begin());
            const auto at = static_cast<std::size_t>(differs.first - got.begin());
            ASSERT_EQ(at, got.size()) << "first difference at byte " << at << ", around "
                                      << std::string(shifted, at >= 8 ? at - 8 : 0, 24);
        }
    }
}

// Texts with no place to start a walk for many KB: every character is held
// by some phrase, so each chunk is walked to its end.
TEST_P(ScriptMap, LongRunsWithoutBreaksMapAsOnePlaceAtATime) {
    for (const char* unit : {"白发", "发", "锻炼出发", "的中国人头发", "憎恶心"}) {
        SCOPED_TRACE(unit);
        std::string text;
        while (text.size() < 12000) text += gbk(unit);
        for (ScriptMapping mapping : {kS2t, kT2s}) {
            for (std::size_t skip : {0, 2, 5}) {
                const std::string part = text.substr(skip);
                ASSERT_EQ(by_phrase(mapping, part), walk_one_place_at_a_time(mapping, part));
            }
        }
    }
}

}  // namespace
