// SPDX-License-Identifier: Apache-2.0
// The GB18030 subcommands of the tool: strict by default with the line and
// byte of the first bad input, --replace with its count, an -o file left
// alone on bad input, any chunk size giving the same bytes, and real text
// (CPython's GB18030 test texts) converted both ways byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace vantrel_test {
namespace {

using namespace std::string_literals;

// One strict run of a subcommand: `out` is what the tool writes to standard output before it
// stops, and `what` is the text after "vantrel: in: ". Lines and bytes count from 1, and the byte
// is counted from the start of the line that holds the first byte of the bad sequence.
struct StrictCase {
    const char* subcommand;
    std::string input;
    std::string out;   // what is written before the bad input
    std::string what;  // "line L, byte B: ..."
};

const StrictCase kStrictCases[] = {
    {"gb18030-to-utf8", "ab\n\xD6\xD0\x81\x20x"s, "ab\n\xE4\xB8\xAD",
     "line 2, byte 3: invalid GB18030 sequence 81 20"},
    {"gb18030-to-utf8", "\x80"s, "", "line 1, byte 1: invalid GB18030 sequence 80"},
    {"gb18030-to-utf8", "a\n\n\x81\x30\x81\x41"s, "a\n\n",
     "line 3, byte 1: invalid GB18030 sequence 81 30 81 41"},
    {"gb18030-to-utf8", "x\x84\x31\xA5\x30"s, "x",
     "line 1, byte 2: invalid GB18030 sequence 84 31 A5 30"},
    {"gb18030-to-utf8", "x\x81\x30\x81"s, "x",
     "line 1, byte 2: invalid GB18030 sequence 81 30 81 at the end of the input"},
    {"gb18030-to-utf8", "x\x81\xFF"s, "x", "line 1, byte 2: invalid GB18030 sequence 81 FF"},
    {"gb18030-to-utf16", "A\n\x81\x7F"s, "A\0\n\0"s,
     "line 2, byte 1: invalid GB18030 sequence 81 7F"},
    {"utf8-to-gb18030", "a\nb\xC0\x80" "c"s, "a\nb", "line 2, byte 2: malformed UTF-8 C0 80"},
    {"utf8-to-gb18030", "x\xF0\x9F\x98"s, "x",
     "line 1, byte 2: malformed UTF-8 F0 9F 98 at the end of the input"},
    {"utf16-to-gb18030", "A\0\n\0B\0\x3D\xD8" "C\0"s, "A\nB",
     "line 2, byte 3: malformed UTF-16: unpaired surrogate U+D83D"},
    {"utf16-to-gb18030", "A\0B"s, "A",
     "line 1, byte 3: malformed UTF-16: a lone byte 42 at the end of the input"},
};

// Each case is run three ways: a whole read, one-byte chunks, and output to an -o file. Bad input
// must always give exit code 1.
TEST(Gb18030Tool, StrictStopsWithLineAndByte) {
    for (const StrictCase& c : kStrictCases) {
        SCOPED_TRACE(std::string(c.subcommand) + ": " + c.what);
        // A fresh directory per case keeps the final listing down to this case's own files.
        ScratchDir dir;
        write_file(dir.file("in"), c.input);
        // "in" is relative because the tool's working directory is `dir`.
        const ToolResult r = run_tool(dir, {c.subcommand, "in"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, c.out);
        // The message names the input as it was given on the command line.
        EXPECT_EQ(r.err, "vantrel: in: " + c.what + "\n");
        // Read one byte at a time, the same.
        const ToolResult bytewise = run_tool(dir, {c.subcommand, "--chunk-size=1", "in"});
        // A sequence split across chunk boundaries must be reported at the same line and byte.
        // Only bytes already converted may appear on standard output.
        EXPECT_EQ(bytewise.out, c.out);
        EXPECT_EQ(bytewise.err, r.err);
        // An -o file is left as it was.
        write_file(dir.file("out"), "old");
        const ToolResult to_file = run_tool(dir, {c.subcommand, "in", "-o", "out"});
        EXPECT_EQ(to_file.exit_code, 1);
        // The listing shows that no temporary or partial file was left beside "out". Because
        // list() sorts the names, the expected vector has a fixed order.
        EXPECT_EQ(read_file(dir.file("out")), "old");
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"in", "out"}));
    }
}

// With -r or --replace, bad input is replaced, the run exits 0, and the count is printed even when
// it is zero, with "character" singular for 1. In the first case, 81 20 costs only the 81: the 20
// is read again and kept as a space. In the second case, C0 and 80 are each replaced, giving the
// same four-byte sequence twice. With --bom, the output begins with the little-endian byte order
// mark.
TEST(Gb18030Tool, ReplaceConvertsEverythingAndCounts) {
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string out;
        std::string err;
    } cases[] = {
        {{"gb18030-to-utf8", "-r"}, "a\x81\x20\x80"s, "a\xEF\xBF\xBD \xEF\xBF\xBD",
         "vantrel: 2 characters replaced\n"},
        {{"utf8-to-gb18030", "--replace"}, "a\xC0\x80"s, "a\x84\x31\xA4\x37\x84\x31\xA4\x37",
         "vantrel: 2 characters replaced\n"},
        {{"utf16-to-gb18030", "-r"}, "a\0\x00\xDC" "b"s, "a\x84\x31\xA4\x37\x84\x31\xA4\x37",
         "vantrel: 2 characters replaced\n"},
        {{"gb18030-to-utf16", "-r", "--bom"}, "\x81"s, "\xFF\xFE\xFD\xFF",
         "vantrel: 1 character replaced\n"},
        {{"gb18030-to-utf8", "-r"}, "\x84\x31\x82\x36"s, "\xEF\xB8\x90",
         "vantrel: 0 characters replaced\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.err);
        ScratchDir dir;
        write_file(dir.file("in"), c.input);
        // The case's options come first and the input file name is appended last.
        std::vector<std::string> args = c.args;
        args.emplace_back("in");
        const ToolResult r = run_tool(dir, args);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// --bom is accepted only by gb18030-to-utf16, and the options here are refused with exit code 2.
// No input file is given, so the test relies on the option check alone and on a message that names
// the subcommand.
TEST(Gb18030Tool, OptionsThatDoNotApply) {
    ScratchDir dir;
    for (const char* sub : {"gb18030-to-utf8", "utf8-to-gb18030", "utf16-to-gb18030"}) {
        const ToolResult r = run_tool(dir, {sub, "--bom"});
        EXPECT_EQ(r.exit_code, 2) << sub;
        EXPECT_NE(r.err.find("option '--bom' does not apply to "s + sub), std::string::npos);
    }
    EXPECT_EQ(run_tool(dir, {"gb18030-to-utf8", "--three-byte"}).exit_code, 2);
}

// The text goes UTF-8 to GB18030 and back, then GB18030 to UTF-16 and back. The final check is
// against the GB18030 bytes written by the first step.
TEST(Gb18030Tool, EveryKindOfCharacterRoundTrips) {
    ScratchDir dir;
    // "Zoë 😀 𠀀 한국": Latin, an emoji, a Han character beyond the BMP, Hangul.
    const std::string line =
        "Zo\xC3\xAB \xF0\x9F\x98\x80 \xF0\xA0\x80\x80 \xED\x95\x9C\xEA\xB5\xAD";
    write_file(dir.file("in"), line);
    // The output is written to the file "gb" in `dir`, which the next two runs read.
    const ToolResult there = run_tool(dir, {"utf8-to-gb18030", "in", "-o", "gb"});
    ASSERT_EQ(there.exit_code, 0) << there.err;
    const ToolResult back = run_tool(dir, {"gb18030-to-utf8", "gb"});
    EXPECT_EQ(back.exit_code, 0);
    EXPECT_EQ(back.out, line);
    const ToolResult utf16 = run_tool(dir, {"gb18030-to-utf16", "gb", "-o", "u16"});
    ASSERT_EQ(utf16.exit_code, 0);
    const ToolResult again = run_tool(dir, {"utf16-to-gb18030", "u16"});
    // The UTF-16 round trip must reproduce the GB18030 file byte for byte, not merely equivalent
    // text.
    EXPECT_EQ(again.out, read_file(dir.file("gb")));
}

// CPython's GB18030 test texts (Debian package libpython3.11-testsuite).
TEST(Gb18030Tool, CPythonTestTextsBothWays) {
    // A fixed system path; the test is skipped rather than failed when either file is missing.
    const std::string folder = "/usr/lib/python3.11/test/cjkencodings/";
    if (!std::ifstream(folder + "gb18030.txt") || !std::ifstream(folder + "gb18030-utf8.txt")) {
        GTEST_SKIP() << "CPython's test texts are not installed (libpython3.11-testsuite)";
    }
    const std::string gb = read_file(folder + "gb18030.txt");
    const std::string utf8 = read_file(folder + "gb18030-utf8.txt");
    ASSERT_FALSE(gb.empty());
    ScratchDir dir;
    write_file(dir.file("gb"), gb);
    write_file(dir.file("utf8"), utf8);
    // Small chunk sizes split two- and four-byte sequences at many different offsets. The large
    // size reads much more per call.
    for (const char* chunk : {"1", "2", "3", "7", "65536"}) {
        SCOPED_TRACE(chunk);
        const ToolResult decoded =
            run_tool(dir, {"gb18030-to-utf8", "--chunk-size="s + chunk, "gb"});
        EXPECT_EQ(decoded.exit_code, 0) << decoded.err;
        // EXPECT_TRUE on == keeps a failure from printing both whole texts, which EXPECT_EQ would
        // do.
        EXPECT_TRUE(decoded.out == utf8);
        const ToolResult encoded =
            run_tool(dir, {"utf8-to-gb18030", "--chunk-size="s + chunk, "utf8"});
        EXPECT_EQ(encoded.exit_code, 0) << encoded.err;
        EXPECT_TRUE(encoded.out == gb);
    }
}

}  // namespace
}  // namespace vantrel_test
