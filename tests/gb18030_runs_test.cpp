// SPDX-License-Identifier: Apache-2.0
// GB18030 text rich in four-byte codes, at every level this processor runs:
// the loops take runs of four-byte codes (with the ASCII and two-byte codes
// between them) in steps of their own, keep the ranges they found from one
// round of a level's block loop to the next, and write four-byte codes from
// the row of the last one. Each row of the tables below is repeated after
// every length of ASCII from 0 to 40, so that its runs start at every
// offset of the blocks and rounds, in texts long enough for every level's
// kernels, and ends the text (a run ending at the input's end).
//
// Valid text is checked against glibc's iconv "GB18030", whole and in
// chunks that cut the codes; bad input against the same coder fed one byte
// at a time, where no block or run step runs (the one-character steps and
// the coders' kept bytes do all of it).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "glibc_iconv.h"
#include "levels.h"
#include "vantrel.hpp"

namespace {

class Gb18030Runs : public vantrel_test::EveryLevel {};
VANTREL_AT_EVERY_LEVEL(Gb18030Runs);

using vantrel_test::glibc;

// The row after every length of ASCII from 0 to 40, then once more.
std::string repeated(const std::string& row) {
    std::string text;
    for (std::size_t pad = 0; pad <= 40; ++pad) {
        text.append(pad, static_cast<char>('a' + pad % 26));
        text += row;
    }
    return text;
}

// What a streaming coder gives for `text` in chunks of `chunk` elements:
// its output, or where it stopped at bad input ("bad at N").
template <class Coder, class In, class Out>
std::basic_string<Out> streamed(const std::basic_string<In>& text, std::size_t chunk,
                                vantrel::on_error mode, std::string& stopped) {
    Coder coder(mode);
    std::basic_string<Out> out;
    std::vector<Out> buffer(Coder::max_output_length(chunk));
    stopped.clear();
    for (std::size_t at = 0;;) {
        const std::size_t n = std::min(chunk, text.size() - at);
        const bool last = at + n == text.size();
        const vantrel::coder_result r = coder.convert(
            std::basic_string_view<In>(text.data() + at, n), buffer.data(), buffer.size(), last);
        out.append(buffer.data(), r.written);
        at += r.read;
        if (r.status == vantrel::coder_status::malformed ||
            r.status == vantrel::coder_status::unmappable) {
            stopped = "bad at " + std::to_string(coder.error().offset);
            return out;
        }
        if (r.status != vantrel::coder_status::input_empty) {
            stopped = "stopped with room";
            return out;
        }
        if (last) return out;
    }
}

std::u16string utf16_of(const std::string& utf16le) {
    std::u16string units(utf16le.size() / 2, u'\0');
    for (std::size_t k = 0; k < units.size(); ++k) {
        units[k] = static_cast<char16_t>(static_cast<unsigned char>(utf16le[2 * k]) |
                                         static_cast<unsigned char>(utf16le[2 * k + 1]) << 8);
    }
    return units;
}

// Valid text, in UTF-8: each row ends with a character of a four-byte code.
struct ValidRow {
    const char* name;
    const char* utf8;
};

constexpr ValidRow kValid[] = {
    // Hangul syllables (one range) in words, between spaces and punctuation.
    {"korean words", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xEB\xAC\xB8\xEC\x9E\xA5\xEC\x9E\x85"
                     "\xEB\x8B\x88\xEB\x8B\xA4. \xEC\x9D\xB4\xEA\xB2\x83\xEC\x9D\x80, "
                     "(\xEC\x8B\x9C\xED\x97\x98)\n\xEB\x81\x9D"},
    // Syllables whose codes lie in different rows of 1,260 (first two bytes
    // 82 xx, 83 30 .. 83 36) one after another; the first and last Hangul.
    {"korean rows", "\xEA\xB0\x80\xED\x9E\xA3\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4\xEC\x9E\x90"
                    "\xED\x9E\xA3\xEA\xB0\x81"},
    // Vietnamese: ASCII, two-byte codes (a, e with one mark) and four-byte
    // codes of several ranges (U+0103, U+01A1, U+01B0, U+0111, U+1EA0-U+1EF9).
    {"vietnamese", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t c\xC3\xB3 d\xE1\xBA\xA5u: ng\xC6\xB0\xE1\xBB"
                   "\x9Di, \xC4\x91\xC6\xB0\xE1\xBB\xA3""c, \xC4\x83n \xC6\xA1 \xC3\xA0 "
                   "\xC3\xA9 \xC4\x90\xC3\xA0\xE1\xBB\x87\xC3\xA0\xE1\xBB\x87"},
    // Codes of consecutive linear indices across ranges: U+040F, U+0450,
    // U+0452 (81 30 D3 30 .. 32) and U+1E3E, U+E7C7, U+1E40 (81 35 F4 36 ..
    // 38), in both orders.
    {"range boundaries", "\xD0\x8F\xD1\x90\xD1\x92\xE1\xB8\xBE\xEE\x9F\x87\xE1\xB9\x80"
                         "\xE1\xB9\x80\xEE\x9F\x87\xE1\xB8\xBE\xD1\x92\xD1\x90\xD0\x8F"},
    // The first and last codes of the BMP's four-byte codes, U+0080 and
    // U+FFFF, and the two-byte characters with four-byte codes around them.
    {"bmp ends", "\xC2\x80\xEF\xBF\xBF\xC2\x81\xEF\xBF\xBE\xC4\x80\xC2\x80"},
    // Four-byte codes above the BMP among BMP ones and Hangul.
    {"supplementary", "\xED\x95\x9C\xF0\x9F\x98\x80\xEA\xB5\xAD \xF0\x9F\x8E\x89\xF0\xA0\x80"
                      "\x80\xF4\x8F\xBF\xBF\xE1\xBB\x87\xF0\x90\x80\x80"},
    // Two-byte codes next to four-byte ones: a pair run cut by four-byte
    // codes, lone pairs between them, one-byte U+20AC's neighbours.
    {"with pairs", "\xE4\xB8\xAD\xE6\x96\x87\xED\x95\x9C\xEA\xB5\xAD\xE4\xB8\xAD\xE1\xBB\x87"
                   "\xC3\xA0\xE1\xBB\x87\xE4\xB8\xAD\xE6\x96\x87\xE5\x9B\xBD\xE5\xAE\xB6\xE1"
                   "\xBB\x87"},
};

TEST_P(Gb18030Runs, ValidTextLikeGlibcWholeAndInChunks) {
    for (const ValidRow& row : kValid) {
        SCOPED_TRACE(row.name);
        const std::string utf8 = repeated(row.utf8);
        bool ok = false;
        const std::string gb18030 = glibc("GB18030", "UTF-8", utf8, ok);
        ASSERT_TRUE(ok);
        const std::u16string utf16 = utf16_of(glibc("UTF-16LE", "UTF-8", utf8, ok));
        ASSERT_TRUE(ok);
        ASSERT_EQ(glibc("UTF-8", "GB18030", gb18030, ok), utf8);

        EXPECT_EQ(vantrel::gb18030_to_utf8(gb18030, vantrel::on_error::fail), utf8);
        EXPECT_EQ(vantrel::gb18030_to_utf16(gb18030, vantrel::on_error::fail), utf16);
        EXPECT_EQ(vantrel::utf8_to_gb18030(utf8, vantrel::on_error::fail), gb18030);
        EXPECT_EQ(vantrel::utf16_to_gb18030(utf16, vantrel::on_error::fail), gb18030);
        // Chunk ends cut codes at every place (a four-byte code by 1 to 3
        // bytes, a UTF-8 character by 1 to 3 bytes).
        for (std::size_t chunk : {5, 66, 67, 97, 255, 256, 257, 1001}) {
            SCOPED_TRACE("chunks of " + std::to_string(chunk));
            std::string stopped;
            EXPECT_EQ((streamed<vantrel::gb18030_to_utf8_decoder, char, char>(
                          gb18030, chunk, vantrel::on_error::fail, stopped)),
                      utf8);
            EXPECT_EQ(stopped, "");
            EXPECT_EQ((streamed<vantrel::gb18030_to_utf16_decoder, char, char16_t>(
                          gb18030, chunk, vantrel::on_error::fail, stopped)),
                      utf16);
            EXPECT_EQ(stopped, "");
            EXPECT_EQ((streamed<vantrel::utf8_to_gb18030_encoder, char, char>(
                          utf8, chunk, vantrel::on_error::fail, stopped)),
                      gb18030);
            EXPECT_EQ(stopped, "");
        }
    }
}

// Bad input inside or right after a run, as raw bytes.
struct BadRow {
    const char* name;
    std::string bytes;
};

// GB18030: Hangul syllables (U+AC00, U+BAFB) before and after each bad
// sequence.
const std::string kHan = "\x82\x37\xCF\x35\x83\x30\xD5\x30";
const BadRow kBadGb18030[] = {
    {"cut four-byte code, ASCII after", kHan + "\x81\x30\x81" + "x" + kHan},
    {"cut four-byte code, lead after", kHan + "\x81\x30\x81" + kHan},
    {"third byte not a lead", kHan + "\x81\x30\x20\x30" + kHan},
    {"fourth byte not a digit", kHan + "\x81\x30\x81\x7F" + kHan},
    {"fourth byte FF", kHan + "\x81\x30\x81\xFF" + kHan},
    {"past the BMP's codes", kHan + "\x84\x31\xA5\x30" + kHan},
    {"a run, then a code past the BMP's", kHan + kHan + kHan + "\x84\x31\xA5\x30"},
    {"between BMP and supplementary", kHan + "\x8F\x39\xFE\x39" + kHan},
    {"past U+10FFFF", kHan + "\xE3\x32\x9A\x36" + kHan},
    {"80 and FF", kHan + "\x80" + kHan + "\xFF" + kHan},
    {"lead then ASCII", kHan + "\x81 " + kHan},
    {"bad trail after pairs", kHan + "\xB0\xA1\xB0\xA1\xB0\x7F" + kHan},
    {"cut at the end", kHan + kHan + "\x81\x30\x81"},
    {"lead at the end", kHan + kHan + "\x81\x30"},
};

// UTF-8: Hangul (three-byte, four-byte codes) and U+0101 (two-byte, four
// bytes too) around each bad sequence.
const std::string kHangulUtf8 = "\xED\x95\x9C\xEA\xB5\xAD\xC4\x81";
const BadRow kBadUtf8[] = {
    {"surrogate", kHangulUtf8 + "\xED\xA0\x80" + kHangulUtf8},
    {"overlong three-byte", kHangulUtf8 + "\xE0\x80\x80" + kHangulUtf8},
    {"overlong two-byte", kHangulUtf8 + "\xC0\xAF" + kHangulUtf8},
    {"cut three-byte, ASCII after", kHangulUtf8 + "\xED\x95" + " " + kHangulUtf8},
    {"cut three-byte, lead after", kHangulUtf8 + "\xED\x95" + kHangulUtf8},
    {"lone continuation", kHangulUtf8 + "\x80" + kHangulUtf8},
    {"F5", kHangulUtf8 + "\xF5\x80\x80\x80" + kHangulUtf8},
    {"cut at the end", kHangulUtf8 + kHangulUtf8 + "\xED\x95"},
    {"cut four-byte at the end", kHangulUtf8 + kHangulUtf8 + "\xF0\x9F\x98"},
};

// The coder fed whole and in chunks against the same coder fed one byte
// at a time, under both modes.
template <class Coder, class Out>
void expect_like_byte_at_a_time(const std::string& text) {
    for (vantrel::on_error mode : {vantrel::on_error::replace, vantrel::on_error::fail}) {
        SCOPED_TRACE(mode == vantrel::on_error::fail ? "fail" : "replace");
        std::string want_stop;
        const std::basic_string<Out> want = streamed<Coder, char, Out>(text, 1, mode, want_stop);
        for (std::size_t chunk : {text.size(), std::size_t{67}, std::size_t{255}}) {
            SCOPED_TRACE("chunks of " + std::to_string(chunk));
            std::string stopped;
            EXPECT_EQ((streamed<Coder, char, Out>(text, chunk, mode, stopped)), want);
            EXPECT_EQ(stopped, want_stop);
        }
    }
}

TEST_P(Gb18030Runs, BadInputInRunsLikeOneByteAtATime) {
    for (const BadRow& row : kBadGb18030) {
        SCOPED_TRACE(row.name);
        const std::string text = repeated(row.bytes);
        expect_like_byte_at_a_time<vantrel::gb18030_to_utf8_decoder, char>(text);
        expect_like_byte_at_a_time<vantrel::gb18030_to_utf16_decoder, char16_t>(text);
    }
    for (const BadRow& row : kBadUtf8) {
        SCOPED_TRACE(row.name);
        expect_like_byte_at_a_time<vantrel::utf8_to_gb18030_encoder, char>(repeated(row.bytes));
    }
}

}  // namespace
