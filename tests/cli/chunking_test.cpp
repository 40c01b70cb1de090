// SPDX-License-Identifier: Apache-2.0
// The tool streams its input in chunks, yet writes exactly what one call of
// the library on the whole input writes: no character is split between
// chunks, a character cut off by the end of the input converts as in a
// whole-text call, and zero bytes pass through. Every subcommand runs over
// every input at chunk sizes from one byte up: the standard conversions
// and the mapping by phrase against the whole-text functions of vantrel.hpp
// (replacing bad input, and stopping at it at the same place with the same
// message), the three-byte form and the mapping by character against the
// legacy exports. A phrase cut by a chunk's end maps as in one call.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Vantrel.h"
#include "vantrel.hpp"
#include "tool_runner.h"
#include "whole_text_reference.h"

namespace vantrel_test {
namespace {

using namespace std::string_literals;

struct Subcommand {
    std::vector<std::string> args;
    std::string (*reference)(const std::string&);
};

const Subcommand kSubcommands[] = {
    {{"gbk-to-utf8", "--replace"}, standard_gbk_to_utf8},
    {{"utf8-to-gbk", "--replace"}, standard_utf8_to_gbk},
    {{"gbk-to-utf16", "--replace"}, standard_gbk_to_utf16},
    {{"utf16-to-gbk", "--replace"}, standard_utf16_to_gbk},
    {{"gbk-to-utf8", "--three-byte"}, reference_gbk_to_utf8},
    {{"utf8-to-gbk", "--three-byte"}, reference_utf8_to_gbk},
    {{"s2t"}, phrase_s2t},
    {{"t2s"}, phrase_t2s},
    {{"s2t", "--utf8", "--replace"}, phrase_s2t_utf8},
    {{"t2s", "--utf8", "--replace"}, phrase_t2s_utf8},
    {{"s2t", "--characters"}, reference_s2t},
    {{"t2s", "--characters"}, reference_t2s},
};

const std::vector<std::string> kStrictSubcommands[] = {
    {"gbk-to-utf8"}, {"utf8-to-gbk"}, {"gbk-to-utf16"}, {"utf16-to-gbk"}, {"s2t", "--utf8"},
};

std::string joined(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
    return line;
}

constexpr std::size_t kChunkSizes[] = {1, 2, 3, 4, 5, 7, 16, 4096, 65536};

constexpr const char* kRealText = "/usr/share/games/fortunes/chinese";

// Bytes where chunking can go wrong, for every reading of the input.
const std::string kEdgeBytes =
    // GBK: ASCII, 中, 国/國, 0x80 taking an ASCII trail, 0xFF, a lead with a
    // trail the mapping rejects, a lead just before a zero, é.
    "A\xD6\xD0\xB9\xFA\x87\xF8\x80\x41\xFF\xFF\x81\x20\xB9\x00\xB9\xFA\xA8\xA6\xD6\x41"s +
    // The library's UTF-8: 中, an overlong A, the euro sign (one byte 0x80),
    // U+F8F5 (one byte 0xFF), a two-byte form taking an ASCII byte, a
    // character outside the code page, the unit 0 and a four-byte form.
    "\xE4\xB8\xAD\xE0\x81\x81\xE2\x82\xAC\xEF\xA3\xB5\xC3\xA9\x41\xE0\xB8\x81\xE0\x80\x80"
    "\xF0\x9F\x98\x80z\x00\x00"s +
    // Standard UTF-8: a byte order mark (not at the start), a surrogate, a
    // value above U+10FFFF, a stray continuation byte, a sequence cut by an
    // ASCII byte. As UTF-16LE: 😀's pair, a lone low surrogate, U+FEFF.
    "\xEF\xBB\xBF\xED\xA0\x80\xF4\x90\x80\x80\xBF\xE4\xB8\x41"
    "\x3D\xD8\x00\xDE\x00\xDC\xFF\xFE"s;

std::string random_bytes(std::size_t size) {
    std::mt19937 gen(20240531);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(gen() & 0xFF);
    return bytes;
}

// The start of a real Chinese text (UTF-8).
std::string real_utf8(std::size_t size, const char* path = kRealText) {
    std::string text = read_file(path);
    if (text.empty()) ADD_FAILURE() << path << " is missing: install fortunes-zh";
    text.resize(std::min(text.size(), size));
    return text;
}

struct Input {
    const char* name;
    std::string bytes;
};

std::vector<Input> inputs() {
    const std::string real = real_utf8(8 * 1024);
    const std::string real_gbk = standard_utf8_to_gbk(real);
    return {
        {"edge bytes", kEdgeBytes},
        {"edge bytes ending in a lead byte", kEdgeBytes + "\xD6"},
        {"edge bytes ending in two bytes of a sequence", kEdgeBytes + "\xE4\xB8"},
        {"random bytes", random_bytes(3000)},
        {"real text as GBK", real_gbk},
        {"poems, rich in phrases, as GBK",
         standard_utf8_to_gbk(real_utf8(4 * 1024, "/usr/share/games/fortunes/tang300"))},
        {"real text as UTF-8 after a byte order mark", "\xEF\xBB\xBF" + real},
        {"real text as UTF-16 after a byte order mark, with an emoji",
         "\xFF\xFE" + standard_gbk_to_utf16(real_gbk) + "\x3D\xD8\x00\xDE!"s},
    };
}

ToolResult run_on(const ScratchDir& dir, std::vector<std::string> args, std::size_t chunk,
                  const std::string& bytes) {
    write_file(dir.file("in"), bytes);
    args.insert(args.begin(), "--chunk-size=" + std::to_string(chunk));
    args.push_back("in");
    return run_tool(dir, args);
}

TEST(Chunking, EveryChunkSizeWritesWhatOneWholeInputCallWrites) {
    ScratchDir dir;
    for (const Input& input : inputs()) {
        for (const Subcommand& sub : kSubcommands) {
            const std::string expected = sub.reference(input.bytes);
            for (std::size_t chunk : kChunkSizes) {
                SCOPED_TRACE(joined(sub.args) + " on " + input.name + ", chunk size " +
                             std::to_string(chunk));
                const ToolResult r = run_on(dir, sub.args, chunk, input.bytes);
                ASSERT_EQ(r.exit_code, 0) << r.err;
                EXPECT_EQ(r.out, expected);
            }
        }
    }
}

// Without --replace, the first bad input stops the conversion at the same
// place, with the same message, whatever the chunk size; a valid text
// converts as with --replace.
TEST(Chunking, StrictStopsAtTheSamePlaceForEveryChunkSize) {
    ScratchDir dir;
    for (const Input& input : inputs()) {
        for (const std::vector<std::string>& sub : kStrictSubcommands) {
            const std::string name = joined(sub) + " on " + input.name;
            std::vector<std::string> replacing = sub;
            replacing.push_back("--replace");
            const ToolResult whole = run_on(dir, sub, 1 << 20, input.bytes);
            const ToolResult replaced = run_on(dir, replacing, 1 << 20, input.bytes);
            if (whole.exit_code == 0) {
                EXPECT_EQ(whole.out, replaced.out) << name;
            } else {
                EXPECT_EQ(whole.exit_code, 1) << name;
                EXPECT_EQ(replaced.out.compare(0, whole.out.size(), whole.out), 0)
                    << name << ": the strict output is not where --replace begins";
            }
            for (std::size_t chunk : kChunkSizes) {
                SCOPED_TRACE(name + ", chunk size " + std::to_string(chunk));
                const ToolResult r = run_on(dir, sub, chunk, input.bytes);
                EXPECT_EQ(r.exit_code, whole.exit_code);
                EXPECT_EQ(r.err, whole.err);
                EXPECT_EQ(r.out, whole.out);
            }
        }
    }
}

// What the whole-input results are, in bytes, where the streaming has to
// get the text's end, zero bytes or the reading of a lead byte right.
TEST(Chunking, KnownResults) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        // ASCII stays one unit, so mixed text keeps its alignment.
        {{"gbk-to-utf16"}, "A\xD6\xD0z"s, "A\0\x2D\x4Ez\0"s},
        {{"gbk-to-utf16"}, "\xD6\xD0\x00\xCE\xC4"s, "\x2D\x4E\0\0\x87\x65"s},
        {{"gbk-to-utf16", "--bom"}, "A"s, "\xFF\xFE" "A\0"s},
        {{"gbk-to-utf16", "--bom"}, ""s, "\xFF\xFE"s},
        // A lead byte cut off by the end is invalid; a byte after an invalid
        // lead is read again.
        {{"gbk-to-utf16", "-r"}, "A\xD6"s, "A\0\xFD\xFF"s},
        {{"gbk-to-utf8", "-r"}, "A\xD6"s, "A\xEF\xBF\xBD"s},
        {{"gbk-to-utf8", "-r"}, "\x81\x30\x81\x41"s, "\xEF\xBF\xBD" "0\xE4\xB8\x84"s},
        {{"gbk-to-utf8"}, "a\0b\x80\xFF\xA1\xA4"s, "a\0b\xE2\x82\xAC\xEF\xA3\xB5\xC2\xB7"s},
        {{"utf8-to-gbk", "-r"}, "A\xE4\xB8"s, "A?"s},
        {{"utf8-to-gbk", "-r"}, "\xF0\x9F\x98\x80x\xC0\x80"s, "?x??"s},
        {{"utf8-to-gbk"}, "\xEF\xBB\xBF\xE2\x82\xAC\xEF\xA3\xB5\xC2\xB7"s, "\x80\xFF\xA1\xA4"s},
        {{"utf16-to-gbk"}, "\xFF\xFE\x2D\x4E\xB7\x00"s, "\xD6\xD0\xA1\xA4"s},
        {{"utf16-to-gbk", "-r"}, "A\0\x3D\xD8"s, "A?"s},
        {{"utf16-to-gbk", "-r"}, "A\0B"s, "A?"s},
        // The three-byte form: a lead byte cut off by the end pairs with a
        // zero, as before a terminator; a sequence cut off by the end takes
        // zeros (E4 B8 is U+4E00).
        {{"gbk-to-utf8", "--three-byte"}, "A\xD6"s, "A\xE0\x80\xBF"s},
        {{"gbk-to-utf8", "--three-byte"}, "a\0b"s, "a\0b"s},
        {{"gbk-to-utf8", "--three-byte"}, "\xA1\xA4"s, "\xE0\x82\xB7"s},
        {{"utf8-to-gbk", "--three-byte"}, "A\xE4\xB8"s, "A\xD2\xBB"s},
        {{"utf8-to-gbk", "--three-byte"}, "a\0b\xE0\x80\x80"s, "a\0b\0"s},
        {{"utf8-to-gbk", "--three-byte"}, "\xE2\x82\xAC\xEF\xA3\xB5\xE4\xB8\xAD"s, "\x80\xFF\xD6\xD0"s},
        // The mapping reads 0x80 as a byte of its own, so 国 after it maps.
        {{"s2t"}, "\x80\xB9\xFA"s, "\x80\x87\xF8"s},
        {{"s2t", "--characters"}, "\x80\xB9\xFA"s, "\x80\x87\xF8"s},
        // Zero bytes pass and the text goes on mapping after them; a lead
        // just before a zero is left alone.
        {{"s2t"}, "\xB9\xFA\xB9\x00\xB9\xFA"s, "\x87\xF8\xB9\x00\x87\xF8"s},
        {{"s2t", "--characters"}, "\xB9\xFA\xB9\x00\xB9\xFA"s, "\x87\xF8\xB9\x00\x87\xF8"s},
        {{"t2s", "--characters"}, "\x87\xF8\x00\x00\x87\xF8\x87"s, "\xB9\xFA\x00\x00\xB9\xFA\x87"s},
        // By phrase, 白发 is 白髮 and 北斗 stays; by character they are 白發
        // and 北鬥. At the very start and end, back to back, and cut by a
        // zero byte (which ends a phrase).
        {{"s2t"}, "\xB0\xD7\xB7\xA2\xB1\xB1\xB6\xB7"s, "\xB0\xD7\xF3\x8C\xB1\xB1\xB6\xB7"s},
        {{"s2t", "--characters"}, "\xB0\xD7\xB7\xA2\xB1\xB1\xB6\xB7"s, "\xB0\xD7\xB0\x6C\xB1\xB1\xF4\x59"s},
        {{"s2t"}, "\xB1\xB1\x00\xB6\xB7"s, "\xB1\xB1\x00\xF4\x59"s},
        {{"s2t", "--utf8"}, "\xE7\x99\xBD\xE5\x8F\x91 \xE5\x8C\x97\xE6\x96\x97"s,
         "\xE7\x99\xBD\xE9\xAB\xAE \xE5\x8C\x97\xE6\x96\x97"s},
        {{"s2t", "--utf8", "--characters"}, "\xE7\x99\xBD\xE5\x8F\x91"s, "\xE7\x99\xBD\xE7\x99\xBC"s},
        // Characters that GBK lacks pass through, and end a phrase; a byte
        // order mark stays.
        {{"s2t", "--utf8"}, "\xEF\xBB\xBF\xF0\x9F\x98\x80\xC3\xA9\xE5\x8F\x91"s,
         "\xEF\xBB\xBF\xF0\x9F\x98\x80\xC3\xA9\xE7\x99\xBC"s},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{65536}}) {
            SCOPED_TRACE(joined(c.args) + ", chunk size " + std::to_string(chunk));
            const ToolResult r = run_on(dir, c.args, chunk, c.input);
            ASSERT_EQ(r.exit_code, 0) << r.err;
            EXPECT_EQ(r.out, c.expected);
        }
    }
}

// The mapping works on terminated text, so the tool maps each stretch
// between zero bytes on its own. That equals reading a lead byte and the
// zero after it as one invalid pair: the mapping leaves a lead without a
// valid trail alone, and the terminator is such a trail.
TEST(Chunking, ALeadBeforeTheEndOfATextIsLeftAlone) {
    for (const char lead : {'\x81', '\xB9', '\xFE'}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(lead)));
        char text[] = {'\xB9', '\xFA', lead, '\0'};
        ASSERT_EQ(GB2312ToGBK(text), 0);
        EXPECT_EQ(std::string(text, 3), std::string("\x87\xF8") + lead);
    }
}

// The whole real text through standard input, at the default chunk size;
// each named file is a text of its own, so the outputs just follow each
// other.
TEST(Chunking, StandardInputAndSeveralFiles) {
    ScratchDir dir;
    const std::string real = read_file(kRealText);
    ASSERT_FALSE(real.empty()) << kRealText << " is missing: install fortunes-zh";
    write_file(dir.file("real"), real);
    const ToolResult whole = run_tool(dir, {"utf8-to-gbk", "--replace"}, dir.file("real"));
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    EXPECT_EQ(whole.out, standard_utf8_to_gbk(real));

    const std::string first = "\xB9\xFA\xD6";  // ends in a lead byte
    const std::string second = "\xD0\xCE\xC4";
    write_file(dir.file("first"), first);
    write_file(dir.file("second"), second);
    write_file(dir.file("stdin"), whole.out);
    for (const Subcommand& sub : kSubcommands) {
        SCOPED_TRACE(joined(sub.args));
        std::vector<std::string> args = sub.args;
        args.insert(args.end(), {"first", "-", "second"});
        const ToolResult r = run_tool(dir, args, dir.file("stdin"));
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, sub.reference(first) + sub.reference(whole.out) + sub.reference(second));
    }
}

}  // namespace
}  // namespace vantrel_test
