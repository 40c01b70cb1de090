// SPDX-License-Identifier: Apache-2.0
// GB18030 bad input through the C interface, one table per direction: each
// row whole under both modes, split into two chunks at every point and fed
// byte by byte; then random texts cut at random; the output room of
// vantrel_max_output_length at its worst cases; the words of
// vantrel_describe.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "vantrel_c.h"

namespace {

// No real offset can equal the largest size_t, so it marks a row without bad input.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
#define FFFD "\xEF\xBF\xBD"
#define GB_FFFD "\x84\x31\xA4\x37"

// A row: input, output under VANTREL_REPLACE and its replacements, and under
// VANTREL_FAIL the offset of the first bad input, its length and the bytes
// it shows.
template <class In>
struct Row {
    // Names the row in SCOPED_TRACE output.
    const char* what;
    In input;
    // The expected output when the row is converted under VANTREL_REPLACE.
    std::string replaced_output;
    // How many replacements VANTREL_REPLACE must report, which is also how many errors fail mode
    // meets when it goes on after each one.
    std::size_t replaced;
    std::size_t fail_offset;  // kNone: no bad input
    // Input elements taken as the bad input; res.read must stop at fail_offset + fail_length, so
    // an element that ends a sequence without joining it is left to be read again.
    std::size_t fail_length;
    // The bytes show() prints, which can run past fail_length: a lead then 20 has length 1 but
    // shows "81 20".
    const char* shown;
};

using DecodeRow = Row<std::string>;
using Utf8Row = Row<std::string>;
using Utf16Row = Row<std::u16string>;

// GB18030 to UTF-8.
const DecodeRow kDecodeRows[] = {
    {"ascii", "a\x7F", "a\x7F", 0, kNone, 0, ""},
    {"80 is bad", "\x80" "a", FFFD "a", 1, 0, 1, "80"},
    {"FF is bad", "a\xFF", "a" FFFD, 1, 1, 1, "FF"},
    {"first two-byte code", "\x81\x40", "\xE4\xB8\x82", 0, kNone, 0, ""},
    {"trail 7E", "\x81\x7E", "\xE4\xBA\x8A", 0, kNone, 0, ""},
    {"trail 80", "\x81\x80", "\xE4\xBA\x90", 0, kNone, 0, ""},
    {"last two-byte code", "\xFE\xFE", "\xEE\x93\x85", 0, kNone, 0, ""},
    {"A2E3 is the euro sign", "\xA2\xE3", "\xE2\x82\xAC", 0, kNone, 0, ""},
    {"A6D9 is U+FE10", "\xA6\xD9", "\xEF\xB8\x90", 0, kNone, 0, ""},
    {"A8BC is U+1E3F", "\xA8\xBC", "\xE1\xB8\xBF", 0, kNone, 0, ""},
    {"A8BF is U+01F9", "\xA8\xBF", "\xC7\xB9", 0, kNone, 0, ""},
    {"A989 is U+303E", "\xA9\x89", "\xE3\x80\xBE", 0, kNone, 0, ""},
    {"FE50 is U+2E81", "\xFE\x50", "\xE2\xBA\x81", 0, kNone, 0, ""},
    {"FE51 is U+20087", "\xFE\x51", "\xF0\xA0\x82\x87", 0, kNone, 0, ""},
    {"FE59 is U+9FB4", "\xFE\x59", "\xE9\xBE\xB4", 0, kNone, 0, ""},
    {"lead then 20", "\x81\x20", FFFD " ", 1, 0, 1, "81 20"},
    {"lead then 00", std::string("\x81\0", 2), std::string(FFFD "\0", 4), 1, 0, 1, "81 00"},
    {"lead then 2F", "\x81\x2F", FFFD "/", 1, 0, 1, "81 2F"},
    {"lead then 3A", "\x81\x3A", FFFD ":", 1, 0, 1, "81 3A"},
    {"lead then 3F", "\x81\x3F", FFFD "?", 1, 0, 1, "81 3F"},
    {"lead then 7F", "\x81\x7F", FFFD "\x7F", 1, 0, 1, "81 7F"},
    {"lead then FF consumed", "\x81\xFF" "a", FFFD "a", 1, 0, 2, "81 FF"},
    {"lead FE then FF consumed", "\xFE\xFF", FFFD, 1, 0, 2, "FE FF"},
    {"lead at the end", "a\x81", "a" FFFD, 1, 1, 1, "81"},
    {"first four-byte code", "\x81\x30\x81\x30", "\xC2\x80", 0, kNone, 0, ""},
    {"four-byte euro of GBK's 80", "\x81\x35\xF4\x37", "\xEE\x9F\x87", 0, kNone, 0, ""},
    {"last BMP four-byte code", "\x84\x31\xA4\x39", "\xEF\xBF\xBF", 0, kNone, 0, ""},
    {"U+FFFD's own code", GB_FFFD, FFFD, 0, kNone, 0, ""},
    {"after the BMP codes", "\x84\x31\xA5\x30", FFFD, 1, 0, 4, "84 31 A5 30"},
    {"85 30 81 30 maps to nothing", "\x85\x30\x81\x30", FFFD, 1, 0, 4, "85 30 81 30"},
    {"8F 39 FE 39 maps to nothing", "\x8F\x39\xFE\x39", FFFD, 1, 0, 4, "8F 39 FE 39"},
    {"U+10000", "\x90\x30\x81\x30", "\xF0\x90\x80\x80", 0, kNone, 0, ""},
    {"U+10FFFF", "\xE3\x32\x9A\x35", "\xF4\x8F\xBF\xBF", 0, kNone, 0, ""},
    {"above U+10FFFF", "\xE3\x32\x9A\x36", FFFD, 1, 0, 4, "E3 32 9A 36"},
    {"last four-byte code", "\xFE\x39\xFE\x39", FFFD, 1, 0, 4, "FE 39 FE 39"},
    {"2005 form of U+FE10", "\x84\x31\x82\x36", "\xEF\xB8\x90", 0, kNone, 0, ""},
    {"2005 form of U+FE19", "\x84\x31\x83\x35", "\xEF\xB8\x99", 0, kNone, 0, ""},
    {"2005 form of U+9FB4", "\x82\x35\x90\x37", "\xE9\xBE\xB4", 0, kNone, 0, ""},
    {"2005 form of U+9FBB", "\x82\x35\x91\x34", "\xE9\xBE\xBB", 0, kNone, 0, ""},
    {"third byte 20", "\x81\x30\x20", FFFD "0 ", 1, 0, 1, "81 30 20"},
    {"third byte 80", "\x81\x30\x80", FFFD "0" FFFD, 2, 0, 1, "81 30 80"},
    {"third byte FF", "\x81\x30\xFF", FFFD "0" FFFD, 2, 0, 1, "81 30 FF"},
    {"third byte 30", "\x81\x30\x30", FFFD "00", 1, 0, 1, "81 30 30"},
    {"fourth byte 2F", "\x81\x30\x81\x2F", FFFD "0" FFFD "/", 2, 0, 1, "81 30 81 2F"},
    {"fourth byte 3A", "\x81\x30\x81\x3A", FFFD "0" FFFD ":", 2, 0, 1, "81 30 81 3A"},
    {"fourth byte 41 reread", "\x81\x30\x81\x41", FFFD "0\xE4\xB8\x84", 1, 0, 1, "81 30 81 41"},
    {"fourth byte FE reread", "\x81\x30\xFE\xFE", FFFD "0\xEE\x93\x85", 1, 0, 1, "81 30 FE FE"},
    {"fourth byte 81 reread", "\x81\x30\x81\x81\x30\x81\x30", FFFD "0\xE4\xBA\x96" "0" FFFD, 2, 0,
     1, "81 30 81 81"},
    {"cut after two", "a\x81\x30", "a" FFFD, 1, 1, 2, "81 30"},
    {"cut after three", "a\x81\x30\x81", "a" FFFD, 1, 1, 3, "81 30 81"},
    {"text after a bad code", "\x84\x31\xA5\x30\xD6\xD0", FFFD "\xE4\xB8\xAD", 1, 0, 4,
     "84 31 A5 30"},
};

// UTF-8 to GB18030.
const Utf8Row kUtf8Rows[] = {
    {"ascii", "Hi", "Hi", 0, kNone, 0, ""},
    {"byte order mark skipped", "\xEF\xBB\xBF" "A", "A", 0, kNone, 0, ""},
    {"second byte order mark kept", "\xEF\xBB\xBF\xEF\xBB\xBF", "\x84\x31\x95\x33", 0, kNone, 0,
     ""},
    {"U+0080", "\xC2\x80", "\x81\x30\x81\x30", 0, kNone, 0, ""},
    {"euro sign", "\xE2\x82\xAC", "\xA2\xE3", 0, kNone, 0, ""},
    {"U+E7C7", "\xEE\x9F\x87", "\x81\x35\xF4\x37", 0, kNone, 0, ""},
    {"U+FE10", "\xEF\xB8\x90", "\xA6\xD9", 0, kNone, 0, ""},
    {"PUA U+E78D one way", "\xEE\x9E\x8D", "\xA6\xD9", 0, kNone, 0, ""},
    {"PUA U+E816 one way", "\xEE\xA0\x96", "\xFE\x51", 0, kNone, 0, ""},
    {"PUA U+E864 one way", "\xEE\xA1\xA4", "\xFE\xA0", 0, kNone, 0, ""},
    {"U+20087", "\xF0\xA0\x82\x87", "\xFE\x51", 0, kNone, 0, ""},
    {"U+FFFD", FFFD, GB_FFFD, 0, kNone, 0, ""},
    {"U+FFFF", "\xEF\xBF\xBF", "\x84\x31\xA4\x39", 0, kNone, 0, ""},
    {"U+10000", "\xF0\x90\x80\x80", "\x90\x30\x81\x30", 0, kNone, 0, ""},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", "\xE3\x32\x9A\x35", 0, kNone, 0, ""},
    {"C2 then ASCII", "\xC2\x41", GB_FFFD "A", 1, 0, 1, "C2 41"},
    {"C0 80", "\xC0\x80", GB_FFFD GB_FFFD, 2, 0, 1, "C0"},
    {"E4 B8 at the end", "x\xE4\xB8", "x" GB_FFFD, 1, 1, 2, "E4 B8"},
    {"ED A0 80 surrogate", "\xED\xA0\x80", GB_FFFD GB_FFFD GB_FFFD, 3, 0, 1, "ED A0"},
    {"F4 90 80 80", "\xF4\x90\x80\x80", GB_FFFD GB_FFFD GB_FFFD GB_FFFD, 4, 0, 1, "F4 90"},
    {"FF byte", "a\xFF", "a" GB_FFFD, 1, 1, 1, "FF"},
};

// UTF-16 to GB18030.
const Utf16Row kUtf16Rows[] = {
    {"byte order mark skipped", u"\uFEFFA", "A", 0, kNone, 0, ""},
    {"pair", u"a\U0001F600", "a\x94\x39\xFC\x36", 0, kNone, 0, ""},
    {"U+20087 pair", u"\U00020087", "\xFE\x51", 0, kNone, 0, ""},
    {"high surrogate alone", std::u16string{0xD83D, u'x'}, GB_FFFD "x", 1, 0, 1, ""},
    {"high surrogate at the end", std::u16string{u'x', 0xDBFF}, "x" GB_FFFD, 1, 1, 1, ""},
    {"low surrogate alone", std::u16string{0xDC00}, GB_FFFD, 1, 0, 1, ""},
    {"two highs then a low", std::u16string{0xD83D, 0xD83D, 0xDE00}, GB_FFFD "\x94\x39\xFC\x36",
     1, 0, 1, ""},
};

// Bytes in uppercase hex with single spaces, as in "81 30 81"; a byte_count of zero gives an empty
// string.
std::string show(const vantrel_bad_input& b) {
    std::string s;
    // Four chars hold the longest piece: a space, two hex digits and the terminating NUL.
    char t[4];
    for (unsigned k = 0; k < b.byte_count; ++k) {
        std::snprintf(t, sizeof t, k == 0 ? "%02X" : " %02X", b.bytes[k]);
        s += t;
    }
    return s;
}

// What a coder gives for `input` cut at `cuts`: under VANTREL_FAIL each
// error is recorded and the conversion goes on after it. Every call gets
// exactly vantrel_max_output_length of its chunk as room.
template <class InChar, class OutChar>
struct Streamed {
    // Output of every call, appended in order.
    std::basic_string<OutChar> out;
    // Sum of res.replaced over all calls.
    std::size_t replaced = 0;
    // One entry per VANTREL_MALFORMED stop, in the order met.
    std::vector<std::size_t> offsets;
    std::vector<std::size_t> lengths;
    // show() of the first bad input only.
    std::string first_shown;
};

template <class InChar, class OutChar>
Streamed<InChar, OutChar> stream(vantrel_conversion conversion, vantrel_on_error mode,
                                 const std::basic_string<InChar>& input,
                                 const std::vector<std::size_t>& cuts) {
    // Each chunk is converted in a loop that picks up again at pos after each VANTREL_MALFORMED,
    // so under VANTREL_FAIL every error is met and passed.
    vantrel_coder coder;
    EXPECT_EQ(vantrel_coder_init(&coder, conversion, mode), 0);
    Streamed<InChar, OutChar> r;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t stop = i < cuts.size() ? cuts[i] : input.size();
        const int last = i == cuts.size();
        for (std::size_t pos = start;;) {
            const std::size_t n = stop - pos;
            // The room is worked out from what is left of the chunk on each call, so
            // VANTREL_OUTPUT_FULL must never happen.
            std::vector<OutChar> buf(vantrel_max_output_length(conversion, n));
            const vantrel_result res = vantrel_coder_convert(&coder, input.data() + pos, n,
                                                             buf.data(), buf.size(), last);
            r.out.append(buf.data(), res.written);
            r.replaced += res.replaced;
            pos += res.read;
            if (res.status == VANTREL_MALFORMED) {
                vantrel_bad_input bad;
                // The bad input is fetched from the coder after the malformed stop.
                vantrel_coder_bad_input(&coder, &bad);
                if (r.offsets.empty()) r.first_shown = show(bad);
                // Offsets count from the start of the whole input, not the chunk: split runs are
                // compared with unsplit ones.
                r.offsets.push_back(bad.offset);
                r.lengths.push_back(bad.length);
                continue;
            }
            // Any stop other than malformed must be input empty with the whole chunk read.
            EXPECT_EQ(res.status, VANTREL_INPUT_EMPTY);
            EXPECT_EQ(pos, stop);
            break;
        }
        start = stop;
    }
    return r;
}

// Checks one row: once whole through vantrel_convert under both modes, then through a coder uncut,
// split once at each point, and cut at every element.
template <class InChar, class OutChar>
void check_row(vantrel_conversion conversion, const Row<std::basic_string<InChar>>& row,
               const std::basic_string<OutChar>& expected) {
    SCOPED_TRACE(row.what);
    const auto& in = row.input;
    // Whole, in one call of vantrel_convert.
    std::vector<OutChar> buf(vantrel_max_output_length(conversion, in.size()));
    vantrel_result res{};
    vantrel_bad_input bad{};
    ASSERT_EQ(vantrel_convert(conversion, VANTREL_REPLACE, in.data(), in.size(), buf.data(),
                              buf.size(), &res, &bad),
              0);
    EXPECT_EQ(res.status, VANTREL_INPUT_EMPTY);
    EXPECT_EQ(std::basic_string<OutChar>(buf.data(), res.written), expected);
    EXPECT_EQ(res.replaced, row.replaced);
    // buf is reused; res and bad are overwritten by this call.
    ASSERT_EQ(vantrel_convert(conversion, VANTREL_FAIL, in.data(), in.size(), buf.data(),
                              buf.size(), &res, &bad),
              0);
    if (row.fail_offset == kNone) {
        EXPECT_EQ(res.status, VANTREL_INPUT_EMPTY);
    } else {
        EXPECT_EQ(res.status, VANTREL_MALFORMED);
        EXPECT_EQ(bad.offset, row.fail_offset);
        EXPECT_EQ(bad.length, row.fail_length);
        EXPECT_EQ(show(bad), row.shown);
        // For "lead then 20", offset 0 and length 1 give read 1, so the 20 is not consumed.
        EXPECT_EQ(res.read, row.fail_offset + row.fail_length);
    }
    // Under fail, going on after each error meets the same bad inputs that
    // replace replaces, and gives its output without the replacements.
    const auto failing = stream<InChar, OutChar>(conversion, VANTREL_FAIL, in, {});
    EXPECT_EQ(failing.offsets.size(), row.replaced);
    // Split anywhere, once and at every byte.
    std::vector<std::size_t> every;
    // k runs from 0 to in.size(), so an empty first chunk and an empty last chunk are both tried.
    for (std::size_t k = 0; k <= in.size(); ++k) {
        const auto split = stream<InChar, OutChar>(conversion, VANTREL_REPLACE, in, {k});
        EXPECT_EQ(split.out, expected) << "split at " << k;
        EXPECT_EQ(split.replaced, row.replaced) << "split at " << k;
        const auto split_fail = stream<InChar, OutChar>(conversion, VANTREL_FAIL, in, {k});
        EXPECT_EQ(split_fail.offsets, failing.offsets) << "split at " << k;
        EXPECT_EQ(split_fail.lengths, failing.lengths) << "split at " << k;
        EXPECT_EQ(split_fail.out, failing.out) << "split at " << k;
        // every holds each interior index, so the coder gets one element per call.
        if (k > 0) every.push_back(k);
    }
    const auto bytewise = stream<InChar, OutChar>(conversion, VANTREL_REPLACE, in, every);
    EXPECT_EQ(bytewise.out, expected);
    const auto bytewise_fail = stream<InChar, OutChar>(conversion, VANTREL_FAIL, in, every);
    EXPECT_EQ(bytewise_fail.offsets, failing.offsets);
    // Only the element-by-element run also checks first_shown: the bytes shown must survive being
    // spread over several calls.
    if (row.fail_offset != kNone) {
        ASSERT_FALSE(bytewise_fail.offsets.empty());
        EXPECT_EQ(bytewise_fail.offsets[0], row.fail_offset);
        EXPECT_EQ(bytewise_fail.first_shown, row.shown);
    }
}

// Valid UTF-8 only; the lead byte alone gives the sequence length.
std::u16string to_utf16(const std::string& utf8) {
    // Valid UTF-8 to UTF-16, written out here rather than through the
    // library under test.
    std::u16string out(utf8.size() + 1, u'\0');
    std::size_t i = 0, o = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        int n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if (c < 0xE0) {
            cp = c & 0x1Fu;
            n = 2;
        } else if (c < 0xF0) {
            cp = c & 0x0Fu;
            n = 3;
        } else {
            cp = c & 0x07u;
            n = 4;
        }
        for (int k = 1; k < n; ++k) {
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        i += static_cast<std::size_t>(n);
        // Above the BMP a pair is written: for U+1F600, 0xF600 >> 10 is 0x3D giving D83D, and
        // 0xF600 & 0x3FF is 0x200 giving DE00.
        if (cp >= 0x10000) {
            out[o++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out[o++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out[o++] = static_cast<char16_t>(cp);
        }
    }
    out.resize(o);
    return out;
}

TEST(Gb18030Cases, DecodingToUtf8) {
    for (const auto& row : kDecodeRows) {
        check_row<char, char>(VANTREL_GB18030_TO_UTF8, row, row.replaced_output);
    }
}

// The same table as the UTF-8 case, with each expected output turned into UTF-16 by to_utf16.
TEST(Gb18030Cases, DecodingToUtf16) {
    for (const auto& row : kDecodeRows) {
        check_row<char, char16_t>(VANTREL_GB18030_TO_UTF16, row, to_utf16(row.replaced_output));
    }
}

TEST(Gb18030Cases, EncodingUtf8) {
    for (const auto& row : kUtf8Rows) {
        check_row<char, char>(VANTREL_UTF8_TO_GB18030, row, row.replaced_output);
    }
}

TEST(Gb18030Cases, EncodingUtf16) {
    for (const auto& row : kUtf16Rows) {
        check_row<char16_t, char>(VANTREL_UTF16_TO_GB18030, row, row.replaced_output);
    }
}

// Every boundary byte after a lead byte: a trail, a digit, or bad.
TEST(Gb18030Cases, EverySecondByte) {
    for (unsigned b = 0; b < 256; ++b) {
        const std::string in{'\x81', static_cast<char>(b)};
        const auto r = stream<char, char>(VANTREL_GB18030_TO_UTF8, VANTREL_FAIL, in, {});
        // Trail bytes are 40 to FE except 7F.
        const bool trail = b >= 0x40 && b != 0x7F && b != 0xFF;
        // A digit starts a four-byte code, which the end of input cuts.
        const bool digit = b >= 0x30 && b <= 0x39;
        if (trail) {
            EXPECT_TRUE(r.offsets.empty()) << b;
        } else {
            ASSERT_FALSE(r.offsets.empty()) << b;
            EXPECT_EQ(r.offsets[0], 0u) << b;
            // A digit is a four-byte code cut by the end: both bytes go.
            EXPECT_EQ(r.lengths[0], digit ? 2u : b < 0x80 ? 1u : 2u) << b;
            // The byte read again never makes a second error.
            EXPECT_EQ(r.offsets.size(), 1u) << b;
        }
    }
}

// Random texts of valid codes, bad bytes and cut codes, split at random:
// every split gives the whole text's result, in the room
// vantrel_max_output_length promises.
TEST(Gb18030Cases, RandomTextsSplitAtRandom) {
    // A fixed seed gives the same rounds on every run.
    std::mt19937 rng(18030);
    const std::vector<std::string> pieces = {
        "a", " ", "0", "\x80", "\xFF", "\x81", "\x81\x30", "\x81\x30\x81", "\xD6\xD0",
        "\xFE\x51", "\x81\x30\x81\x30", "\x84\x31\xA5\x30", "\x90\x30\x81\x30", "\xE3\x32\x9A\x35",
        "\x84\x31\x82\x36", "\xA8\xBF", "\x81\x20", "\x81\xFF", "\x95\x32\x82\x36"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 40);
        for (int k = 0; k < n; ++k) text += pieces[rng() % pieces.size()];
        const auto whole8 = stream<char, char>(VANTREL_GB18030_TO_UTF8, VANTREL_REPLACE, text, {});
        const auto whole16 =
            stream<char, char16_t>(VANTREL_GB18030_TO_UTF16, VANTREL_REPLACE, text, {});
        const auto fail8 = stream<char, char>(VANTREL_GB18030_TO_UTF8, VANTREL_FAIL, text, {});
        // Going on after each error under fail meets one error per replacement.
        EXPECT_EQ(fail8.offsets.size(), whole8.replaced);
        // The UTF-16 decoder's output must equal the UTF-8 decoder's after to_utf16.
        EXPECT_EQ(to_utf16(whole8.out), whole16.out);
        std::vector<std::size_t> cuts;
        for (std::size_t k = 1; k < text.size(); ++k) {
            if (rng() % 3 == 0) cuts.push_back(k);
        }
        EXPECT_EQ((stream<char, char>(VANTREL_GB18030_TO_UTF8, VANTREL_REPLACE, text, cuts).out),
                  whole8.out);
        EXPECT_EQ(
            (stream<char, char16_t>(VANTREL_GB18030_TO_UTF16, VANTREL_REPLACE, text, cuts).out),
            whole16.out);
        EXPECT_EQ((stream<char, char>(VANTREL_GB18030_TO_UTF8, VANTREL_FAIL, text, cuts).offsets),
                  fail8.offsets);
        // And back: valid scalar values round trip.
        const auto back = stream<char, char>(VANTREL_UTF8_TO_GB18030, VANTREL_REPLACE, whole8.out,
                                             {});
        EXPECT_EQ((stream<char, char>(VANTREL_GB18030_TO_UTF8, VANTREL_REPLACE, back.out, {}).out),
                  whole8.out);
        std::vector<std::size_t> cuts8;
        for (std::size_t k = 1; k < whole8.out.size(); ++k) {
            if (rng() % 3 == 0) cuts8.push_back(k);
        }
        // The UTF-8 encoder cut at random must give the uncut encoding.
        EXPECT_EQ((stream<char, char>(VANTREL_UTF8_TO_GB18030, VANTREL_REPLACE, whole8.out, cuts8)
                       .out),
                  back.out);
        // The UTF-16 encoder must give the same bytes as the UTF-8 encoder.
        EXPECT_EQ((stream<char16_t, char>(VANTREL_UTF16_TO_GB18030, VANTREL_REPLACE, whole16.out,
                                          {})
                       .out),
                  back.out);
    }
}

// The worst cases of each conversion fit in the promised room.
TEST(Gb18030Cases, MaxOutputLengthSuffices) {
    // One case of stored input adding output to a later chunk beyond what that chunk's own length
    // suggests.
    struct Worst {
        vantrel_conversion conversion;
        std::string first;   // a first chunk that leaves bytes kept
        std::string second;  // the chunk the room is computed for
        std::size_t written; // by the second call
    };
    // Besides the kept-bytes cases, FE 51 gives 4 bytes from 2, four 80 bytes give four U+FFFD of
    // 3 bytes, and three lone continuation bytes give three GB_FFFD of 4 bytes.
    const Worst worst[] = {
        // Kept 81 30 81, then 20: U+FFFD '0' U+FFFD ' ' from one byte.
        {VANTREL_GB18030_TO_UTF8, "\x81\x30\x81", "\x20", 3 + 1 + 3 + 1},
        {VANTREL_GB18030_TO_UTF16, "\x81\x30\x81", "\x20", 4},
        {VANTREL_GB18030_TO_UTF8, "", "\xFE\x51", 4},
        {VANTREL_GB18030_TO_UTF8, "", "\x80\x80\x80\x80", 12},
        {VANTREL_UTF8_TO_GB18030, "", "\x80\x80\x80", 12},
        {VANTREL_UTF8_TO_GB18030, "\xF0\x9F", "\x41", 4 + 1},
    };
    for (const Worst& w : worst) {
        vantrel_coder coder;
        ASSERT_EQ(vantrel_coder_init(&coder, w.conversion, VANTREL_REPLACE), 0);
        // A char16_t vector holds output for every conversion; its element count is above any room
        // asked for here, in bytes or in UTF-16 units.
        std::vector<char16_t> out(vantrel_max_output_length(w.conversion, 4) + 16);
        // last is 0, so the first chunk's unfinished bytes stay in the coder.
        vantrel_result r = vantrel_coder_convert(&coder, w.first.data(), w.first.size(),
                                                 out.data(), out.size(), 0);
        ASSERT_EQ(r.status, VANTREL_INPUT_EMPTY);
        // The room comes from the second chunk's length alone, although the kept bytes also
        // produce output in this call.
        const std::size_t room = vantrel_max_output_length(w.conversion, w.second.size());
        // last is 1, so the kept bytes must be flushed, replaced, within this room.
        r = vantrel_coder_convert(&coder, w.second.data(), w.second.size(), out.data(), room, 1);
        EXPECT_EQ(r.status, VANTREL_INPUT_EMPTY) << w.second.size();
        EXPECT_EQ(r.written, w.written);
        EXPECT_LE(r.written, room);
    }
    // Room for one input element: 12 covers the 8 bytes from a kept 81 30 81 and a 20; the UTF-16
    // value 4 equals the 4 units that case writes.
    EXPECT_EQ(vantrel_max_output_length(VANTREL_GB18030_TO_UTF8, 1), 12u);
    EXPECT_EQ(vantrel_max_output_length(VANTREL_GB18030_TO_UTF16, 1), 4u);
    EXPECT_EQ(vantrel_max_output_length(VANTREL_UTF8_TO_GB18030, 1), 8u);
    EXPECT_EQ(vantrel_max_output_length(VANTREL_UTF16_TO_GB18030, 1), 8u);
    // A length too large for size_t stays at SIZE_MAX rather than wrapping.
    EXPECT_EQ(vantrel_max_output_length(VANTREL_UTF8_TO_GB18030, SIZE_MAX / 2), SIZE_MAX);
}

// vantrel_describe words GB18030 errors as "invalid GB18030 sequence", the shown bytes, then "at
// byte" and the offset.
TEST(Gb18030Cases, DescribeWordsGb18030Input) {
    const struct {
        const char* input;
        const char* message;
    } rows[] = {
        {"ab\x81\x20", "invalid GB18030 sequence 81 20 at byte 2"},
        {"\x81\x30\x81\x41", "invalid GB18030 sequence 81 30 81 41 at byte 0"},
        {"\x85\x30\x81\x30", "invalid GB18030 sequence 85 30 81 30 at byte 0"},
        {"\x80", "invalid GB18030 sequence 80 at byte 0"},
        {"a\x81\x30", "invalid GB18030 sequence 81 30 at byte 1"},
    };
    for (const auto& row : rows) {
        // Four bytes are enough: at most the single 'a' is written before the first bad input.
        char out[4];
        vantrel_result res{};
        vantrel_bad_input bad{};
        const std::string in = row.input;
        ASSERT_EQ(vantrel_convert(VANTREL_GB18030_TO_UTF8, VANTREL_FAIL, in.data(), in.size(), out,
                                  sizeof out, &res, &bad),
                  0);
        ASSERT_EQ(res.status, VANTREL_MALFORMED);
        // The bad input records which encoding it was met in.
        EXPECT_EQ(bad.encoding, VANTREL_ENCODING_GB18030);
        char message[VANTREL_MESSAGE_MAX];
        vantrel_describe(&bad, message, sizeof message);
        // For 81 30 81 41 all four bytes are shown, though the bad input is only the lead byte.
        EXPECT_STREQ(message, row.message);
    }
}

}  // namespace
