// SPDX-License-Identifier: Apache-2.0
// UTF_8ToGB2312 / UTF_8ToGBK: fixed cases with exact read and write limits,
// and a differential run against the plain per-character composition of the
// exported single-character codecs.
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
class Utf8ToGbk : public vantrel_test::EveryLevel {};
VANTREL_AT_EVERY_LEVEL(Utf8ToGbk);

using namespace std::string_view_literals;
using vantrel_test::GuardedBuffer;

constexpr unsigned char kUntouched = 0xAA;

// Room: length + 1, and length + 2 when a sequence starts at the last counted
// byte; 1 for a length of 0 or less.
std::size_t room(int length, bool at_last) {
    if (length <= 0) return 1;
    return static_cast<std::size_t>(length) + (at_last ? 2 : 1);
}

bool sequence_at_last_byte(std::string_view in, int length) {
    int j = 0;
    while (j < length - 1) j += static_cast<unsigned char>(in[j]) < 0x80 ? 1 : 3;
    return j == length - 1 && static_cast<unsigned char>(in[j]) >= 0x80;
}

// The conversion the exports must match: each three-byte sequence through
// UTF_8ToUnicode and UnicodeToGB2312, keeping exactly the bytes the code page
// gives (one for ASCII, 0x80, 0xFF and the default character, else two).
// `third(j)` supplies the byte at j + 2 of a sequence starting at j.
template <typename Third>
void reference(unsigned char* out, const unsigned char* in, int length, Third third) {
    int i = 0;
    for (int j = 0; j < length;) {
        if (in[j] < 0x80) {
            out[i++] = in[j++];
            continue;
        }
        char seq[3] = {static_cast<char>(in[j]), static_cast<char>(in[j + 1]),
                       static_cast<char>(third(j))};
        unsigned short unit = 0;
        UTF_8ToUnicode(&unit, seq);
        char bytes[2] = {0, 0};
        UnicodeToGB2312(bytes, unit);
        const unsigned char lead = static_cast<unsigned char>(bytes[0]);
        const int n = lead >= 0x81 && lead <= 0xFE ? 2 : 1;
        std::memcpy(out + i, bytes, static_cast<std::size_t>(n));
        i += n;
        j += 3;
    }
    out[i] = 0;
}

using Case = vantrel_test::ConverterCase;

constexpr Case kCases[] = {
    {"ASCII and a character", "\x41\xE4\xB8\xAD"sv, 4, "\x41\xD6\xD0\0"sv},
    {"three-byte form below U+0800", "\xE0\x83\xA9"sv, 3, "\xA8\xA6\0"sv},
    {"inner zero byte is copied", "A\0B"sv, 3, "A\0B\0"sv},
    {"two-byte form is read as three bytes", "\xC3\xA9\x41"sv, 3, "\x3F\0"sv},
    {"sequence at the last counted byte", "\x41\xE4\xB8\xAD"sv, 2, "\x41\xD6\xD0\0"sv},
    {"sequence at the last but one byte", "\x41\xE4\xB8\xAD"sv, 3, "\x41\xD6\xD0\0"sv},
    {"overlong ASCII writes one byte", "\xE0\x81\x81"sv, 3, "\x41\0"sv},
    {"no stale second byte",
     "\xE4\xB8\xAD\xE0\x81\x81\xE4\xB8\xAD\xEF\xBF\xBF\x42"sv, 13, "\xD6\xD0\x41\xD6\xD0\x3F\x42\0"sv},
    {"0x80 and 0xFF are one byte", "\xE2\x82\xAC\xEF\xA3\xB5"sv, 6, "\x80\xFF\0"sv},
    {"unrepresentable unit", "\xE0\x82\xA6"sv, 3, "\x3F\0"sv},
    {"length 0", ""sv, 0, "\0"sv},
    {"negative length", ""sv, -5, "\0"sv},
};

TEST_P(Utf8ToGbk, CountedCasesWithinExactLimits) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        GuardedBuffer in(c.in.size());
        in.assign(c.in.data(), c.in.size());
        GuardedBuffer out(room(c.length, sequence_at_last_byte(c.in, c.length)));
        out.fill(kUntouched);
        EXPECT_EQ(UTF_8ToGB2312(out.chars(), in.chars(), c.length), 0);
        std::string expected(c.out);
        expected.resize(out.size(), static_cast<char>(kUntouched));
        EXPECT_EQ(std::string(out.chars(), out.size()), expected);
    }
}

struct TerminatedCase {
    const char* what;
    std::string_view in;  // the text with its terminator: nothing after it is readable
    std::string_view out;
};

constexpr TerminatedCase kTerminatedCases[] = {
    {"ASCII and a character", "\x41\xE4\xB8\xAD\0"sv, "\x41\xD6\xD0\0"sv},
    {"terminator as the third byte", "\xE4\xB8\0"sv, "\xD2\xBB\0"sv},
    {"terminator as the second byte", "\x41\xE4\0"sv, "\x41\x3F\0"sv},
    {"empty text", "\0"sv, "\0"sv},
};

TEST_P(Utf8ToGbk, TerminatedCasesNeverReadPastTheTerminator) {
    for (const TerminatedCase& c : kTerminatedCases) {
        SCOPED_TRACE(c.what);
        GuardedBuffer in(c.in.size());
        in.assign(c.in.data(), c.in.size());
        GuardedBuffer out(c.in.size() - 1 + 2);
        out.fill(kUntouched);
        EXPECT_EQ(UTF_8ToGBK(in.chars(), out.chars()), 0);
        std::string expected(c.out);
        expected.resize(out.size(), static_cast<char>(kUntouched));
        EXPECT_EQ(std::string(out.chars(), out.size()), expected);
    }
}

// Appends the library's three-byte form of `unit`.
void append_three_byte_form(std::vector<unsigned char>& text, unsigned unit) {
    text.push_back(static_cast<unsigned char>(0xE0 | unit >> 12));
    text.push_back(static_cast<unsigned char>(0x80 | (unit >> 6 & 0x3F)));
    text.push_back(static_cast<unsigned char>(0x80 | (unit & 0x3F)));
}

// Random mixes of ASCII runs (long enough for the 16-byte path), three-byte
// forms of any unit, stray bytes of 0x80 and above, and (for counted texts)
// zero bytes. No zero bytes when `terminated`.
std::vector<unsigned char> random_text(std::mt19937& rng, bool terminated) {
    std::vector<unsigned char> text;
    const int pieces = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int piece = 0; piece < pieces; ++piece) {
        const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
        const int n = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int k = 0; k < n; ++k) {
            if (kind == 0) {
                text.push_back(static_cast<unsigned char>(rng() % 0x80));
            } else if (kind == 1 || kind == 2) {
                // kind 1: CJK units; kind 2: any unit.
                append_three_byte_form(text, kind == 1 ? 0x4E00 + rng() % 0x5200 : rng() % 0x10000);
            } else {
                text.push_back(static_cast<unsigned char>(0x80 | rng()));
            }
            if (terminated && text.back() == 0) text.back() = 'z';
        }
    }
    return text;
}

void expect_counted_same_as_reference(const std::vector<unsigned char>& text, int length) {
    // Readable: the count plus two bytes, the most the call may read.
    GuardedBuffer in(static_cast<std::size_t>(length) + 2);
    in.assign(text.data(), static_cast<std::size_t>(length));
    in.data()[length] = 0xB8;
    in.data()[length + 1] = 0xAD;
    const std::size_t size = room(length, true);
    std::vector<unsigned char> want(size, kUntouched);
    reference(want.data(), in.data(), length, [&](int j) { return in.data()[j + 2]; });

    GuardedBuffer out(size);
    out.fill(kUntouched);
    ASSERT_EQ(UTF_8ToGB2312(out.chars(), in.chars(), length), 0);
    ASSERT_EQ(std::memcmp(out.data(), want.data(), size), 0);
}

TEST_P(Utf8ToGbk, CountedMatchesPerCharacterComposition) {
    std::mt19937 rng(936);
    for (int round = 0; round < 3000; ++round) {
        const std::vector<unsigned char> text = random_text(rng, false);
        SCOPED_TRACE(round);
        expect_counted_same_as_reference(text, static_cast<int>(text.size()));
        const int cut = std::uniform_int_distribution<int>(0, static_cast<int>(text.size()))(rng);
        expect_counted_same_as_reference(text, cut);
    }
}

// Long texts convert five sequences at a time, with a shortcut when all
// five are two-byte characters. One one-byte result at any place of a
// block, and at any alignment of the blocks, must leave that shortcut.
TEST_P(Utf8ToGbk, OneByteResultInsideRunOfTwoByteCharacters) {
    // U+20AC and the three-byte form of 'A' give one byte; U+00A6 has no
    // code and gives '?'.
    for (const unsigned odd : {0x20ACu, 0x0041u, 0x00A6u}) {
        for (int lead_in = 0; lead_in < 3; ++lead_in) {
            for (int at = 0; at < 30; ++at) {
                std::vector<unsigned char> text(static_cast<std::size_t>(lead_in), 'x');
                for (int k = 0; k < 40; ++k) {
                    append_three_byte_form(text, k == at ? odd : 0x4E2D + static_cast<unsigned>(k));
                }
                SCOPED_TRACE(testing::Message() << std::hex << odd << std::dec << " " << lead_in << " " << at);
                expect_counted_same_as_reference(text, static_cast<int>(text.size()));
            }
        }
    }
}

// `text` holds no zero byte; it is converted terminated, with nothing
// readable past its terminator.
void expect_terminated_same_as_reference(const std::vector<unsigned char>& text) {
    const int length = static_cast<int>(text.size());
    GuardedBuffer in(text.size() + 1);
    in.assign(text.data(), text.size());
    in.data()[length] = 0;
    std::vector<unsigned char> want(text.size() + 2, kUntouched);
    reference(want.data(), in.data(), length,
              [&](int j) { return j + 2 <= length ? in.data()[j + 2] : 0; });

    GuardedBuffer out(text.size() + 2);
    out.fill(kUntouched);
    ASSERT_EQ(UTF_8ToGBK(in.chars(), out.chars()), 0);
    ASSERT_EQ(std::memcmp(out.data(), want.data(), want.size()), 0);
}

TEST_P(Utf8ToGbk, TerminatedMatchesPerCharacterComposition) {
    std::mt19937 rng(2312);
    for (int round = 0; round < 3000; ++round) {
        const std::vector<unsigned char> text = random_text(rng, true);
        SCOPED_TRACE(round);
        expect_terminated_same_as_reference(text);
    }
}

// Random texts without zero bytes, one after another, to at least `size`
// bytes.
std::vector<unsigned char> random_terminated_source(unsigned seed, std::size_t size) {
    std::mt19937 rng(seed);
    std::vector<unsigned char> source;
    while (source.size() < size) {
        const std::vector<unsigned char> piece = random_text(rng, true);
        source.insert(source.end(), piece.begin(), piece.end());
    }
    return source;
}

// A terminated text is read a window of some KB at a time: texts of several
// windows with sequences across every window boundary (a varying ASCII
// prefix moves them), and every terminator position around the end of the
// first window (4 KB), some cutting a sequence.
TEST_P(Utf8ToGbk, LongTerminatedTextsAcrossWindows) {
    const std::vector<unsigned char> source = random_terminated_source(4096, 20000);
    for (int round = 0; round < 40; ++round) {
        std::vector<unsigned char> text(static_cast<std::size_t>(round), 'x');
        text.insert(text.end(), source.begin(), source.end());
        SCOPED_TRACE(round);
        expect_terminated_same_as_reference(text);
    }
    for (std::size_t length = 4096 - 80; length <= 4096 + 80; ++length) {
        SCOPED_TRACE(length);
        const auto cut = source.begin() + static_cast<std::ptrdiff_t>(length);
        expect_terminated_same_as_reference(std::vector<unsigned char>(source.begin(), cut));
    }
}

// A terminated text's end is looked for a block at a time from the aligned
// block that holds its first byte: texts of every length around the short
// texts' limit (64 bytes) at every place in a cache line, with zero bytes
// just before the text (inside its first block) and bytes of 0x80 and above
// after its terminator. Neither may change the result.
TEST_P(Utf8ToGbk, TerminatedTextAtEveryPlaceInALine) {
    const std::vector<unsigned char> source = random_terminated_source(64, 200);
    alignas(64) unsigned char buffer[64 + 128 + 64];
    for (std::size_t length = 0; length <= 130; ++length) {
        for (std::size_t at = 0; at < 64; ++at) {
            std::memset(buffer, 0, at);
            std::memcpy(buffer + at, source.data(), length);
            buffer[at + length] = 0;
            std::memset(buffer + at + length + 1, 0xE4, sizeof buffer - (at + length + 1));
            std::vector<unsigned char> want(length + 2, kUntouched);
            reference(want.data(), buffer + at, static_cast<int>(length),
                      [&](int j) { return j + 2 <= static_cast<int>(length) ? buffer[at + j + 2] : 0; });
            std::vector<unsigned char> out(length + 2, kUntouched);
            ASSERT_EQ(UTF_8ToGBK(reinterpret_cast<char*>(buffer + at),
                                 reinterpret_cast<char*>(out.data())), 0);
            ASSERT_EQ(out, want) << "length " << length << " at " << at;
        }
    }
}

// The three-byte form of every unit, behind every ASCII prefix length from
// 0 to 16.
TEST_P(Utf8ToGbk, EveryUnitAtEveryAlignment) {
    std::vector<unsigned char> forms;
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) append_three_byte_form(forms, unit);
    for (int prefix = 0; prefix <= 16; ++prefix) {
        SCOPED_TRACE(prefix);
        std::vector<unsigned char> text(static_cast<std::size_t>(prefix), 'x');
        text.insert(text.end(), forms.begin(), forms.end());
        expect_counted_same_as_reference(text, static_cast<int>(text.size()));
    }
}

// Every unit's three-byte form in short texts, counted and terminated, where
// a short text's sequence is read in one word (with room after it) and
// where it is read by bytes (one of the last sequences of the text):
// "ab" form "c" and "ab" form, each with a two-byte and a one-byte
// character after the unit in some shapes.
TEST_P(Utf8ToGbk, EveryUnitInShortTexts) {
    struct Shape {
        const char* what;
        std::string_view before;
        std::string_view after;
    };
    constexpr Shape kShapes[] = {
        {"room after the sequence", "ab"sv, "\xE4\xB8\xAD" "c"sv},
        {"last bytes of the text", "ab"sv, ""sv},
        {"sequence first, an overlong 'A' after it", ""sv, "\xE0\x81\x81" "de"sv},
    };
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
            std::vector<unsigned char> text(shape.before.begin(), shape.before.end());
            append_three_byte_form(text, unit);
            text.insert(text.end(), shape.after.begin(), shape.after.end());
            const int length = static_cast<int>(text.size());
            // Counted: two readable bytes past the count; terminated: the
            // text and its terminator.
            std::vector<unsigned char> in(text);
            in.push_back(0);
            in.push_back(0);
            std::vector<unsigned char> want(text.size() + 2, kUntouched);
            reference(want.data(), in.data(), length,
                      [&](int j) { return in[static_cast<std::size_t>(j) + 2]; });
            std::vector<unsigned char> counted(text.size() + 2, kUntouched);
            std::vector<unsigned char> terminated(text.size() + 2, kUntouched);
            ASSERT_EQ(UTF_8ToGB2312(reinterpret_cast<char*>(counted.data()),
                                    reinterpret_cast<char*>(in.data()), length),
                      0);
            ASSERT_EQ(UTF_8ToGBK(reinterpret_cast<char*>(in.data()),
                                 reinterpret_cast<char*>(terminated.data())),
                      0);
            ASSERT_EQ(counted, want) << "unit " << std::hex << unit;
            // No three-byte form holds a zero byte: the terminated text is
            // the counted one.
            ASSERT_EQ(terminated, want) << "unit " << std::hex << unit;
        }
    }
}

}  // namespace
