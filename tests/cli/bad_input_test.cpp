// SPDX-License-Identifier: Apache-2.0
// Bad input in the standard conversions: by default the tool stops at the
// first invalid, malformed or unmappable input, says where ("line L, byte
// B", both from 1: L is one plus the line feeds before it, B its first
// byte's place in that line, in bytes of the input file), exits with 1 and
// leaves an -o file as it was. With --replace it converts everything and
// says how many characters it replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_runner.h"

namespace vantrel_test {
namespace {

using namespace std::string_literals;

// The example that the tool used to corrupt: ° × é Ω μ have GBK forms, έ and
// 😀 have none.
const std::string kMixedUtf8 = "25\xC2\xB0" "C \xC3\x97 3, caf\xC3\xA9, \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1, "
                               "\xF0\x9F\x98\x80 x\n"s;
// "25°C × 3, café, Ωμ" in GBK, as iconv -t CP936 writes it.
const std::string kMixedGbkPrefix =
    "\x32\x35\xA1\xE3\x43\x20\xA1\xC1\x20\x33\x2C\x20\x63\x61\x66\xA8\xA6\x2C\x20\xA6\xB8\xA6\xCC"s;

struct StrictCase {
    const char* subcommand;
    std::string input;
    std::string out;  // what is written before the bad input
    std::string what;  // "line L, byte B: ..."
};

const StrictCase kStrictCases[] = {
    {"utf8-to-gbk", kMixedUtf8, kMixedGbkPrefix, "line 1, byte 24: U+03AD has no GBK form"},
    {"utf8-to-gbk", "a\n\xF0\x9F\x98\x80"s, "a\n", "line 2, byte 1: U+1F600 has no GBK form"},
    {"utf8-to-gbk", "a\nb\xC0\x80" "c"s, "a\nb", "line 2, byte 2: malformed UTF-8 C0 80"},
    {"utf8-to-gbk", "\n\n\r\n\xED\xA0\x80"s, "\n\n\r\n", "line 4, byte 1: malformed UTF-8 ED A0 80"},
    {"utf8-to-gbk", "\xF4\x90\x80\x80"s, "", "line 1, byte 1: malformed UTF-8 F4 90 80 80"},
    {"utf8-to-gbk", "\xE4\xB8\x41"s, "", "line 1, byte 1: malformed UTF-8 E4 B8 41"},
    {"utf8-to-gbk", "ab\x80\x80"s, "ab", "line 1, byte 3: malformed UTF-8 80 80"},
    {"utf8-to-gbk", "x\xF0\x9F\x98"s, "x",
     "line 1, byte 2: malformed UTF-8 F0 9F 98 at the end of the input"},
    // The byte order mark is skipped but counted.
    {"utf8-to-gbk", "\xEF\xBB\xBF\xE4\xB8\xAD\xC1\xBF"s, "\xD6\xD0", "line 1, byte 7: malformed UTF-8 C1 BF"},
    {"gbk-to-utf8", "ab\n\xD6\xD0\x81\x20x"s, "ab\n\xE4\xB8\xAD", "line 2, byte 3: invalid GBK sequence 81 20"},
    {"gbk-to-utf8", "\xD6\xD0\n\xFE\n"s, "\xE4\xB8\xAD\n", "line 2, byte 1: invalid GBK sequence FE 0A"},
    {"gbk-to-utf8", "\xD6\xD0\xD6"s, "\xE4\xB8\xAD",
     "line 1, byte 3: invalid GBK sequence D6 at the end of the input"},
    {"gbk-to-utf16", "A\n\x81\x7F"s, "A\0\n\0"s, "line 2, byte 1: invalid GBK sequence 81 7F"},
    // UTF-16LE: the byte is counted in bytes of the file.
    {"utf16-to-gbk", "A\0\n\0B\0\x3D\xD8" "C\0"s, "A\nB", "line 2, byte 3: malformed UTF-16: unpaired surrogate U+D83D"},
    {"utf16-to-gbk", "A\0\x3D\xD8\x00\xDE"s, "A", "line 1, byte 3: U+1F600 has no GBK form"},
    {"utf16-to-gbk", "A\0\x00\xDC"s, "A", "line 1, byte 3: malformed UTF-16: unpaired surrogate U+DC00"},
    {"utf16-to-gbk", "A\0B"s, "A", "line 1, byte 3: malformed UTF-16: a lone byte 42 at the end of the input"},
    {"utf16-to-gbk", "\xFE\xFF\x4E\x2D"s, "",
     "line 1, byte 1: U+FFFE has no GBK form (a byte order mark of big-endian UTF-16? the input must be UTF-16LE)"},
    // s2t and t2s on UTF-8: only malformed input stops them; what GBK lacks
    // passes through.
    {"s2t --utf8", "\xF0\x9F\x98\x80\n\xE5\x8F\x91\xC0\x80"s, "\xF0\x9F\x98\x80\n\xE7\x99\xBC",
     "line 2, byte 4: malformed UTF-8 C0 80"},
    {"t2s --utf8", "ab\xE4\xB8"s, "ab", "line 1, byte 3: malformed UTF-8 E4 B8 at the end of the input"},
};

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t space = line.find(' '); space != std::string::npos; space = line.find(' ', start)) {
        out.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    out.push_back(line.substr(start));
    return out;
}

TEST(BadInput, StrictStopsWithLineAndByte) {
    for (const StrictCase& c : kStrictCases) {
        SCOPED_TRACE(std::string(c.subcommand) + ": " + c.what);
        ScratchDir dir;
        write_file(dir.file("in"), c.input);
        std::vector<std::string> args = words(c.subcommand);
        const ToolResult piped = run_tool(dir, args, dir.file("in"));
        args.push_back("in");
        const ToolResult r = run_tool(dir, args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "vantrel: in: " + c.what + "\n");
        // Standard input is named as such; the line and byte stay.
        EXPECT_EQ(piped.exit_code, 1);
        EXPECT_EQ(piped.err, "vantrel: standard input: " + c.what + "\n");
    }
}

// With -o, a failed conversion leaves the target as it was, and no
// temporary file; the files after the bad one are not converted.
TEST(BadInput, StrictLeavesTheOutputFileAlone) {
    for (const StrictCase& c : kStrictCases) {
        SCOPED_TRACE(std::string(c.subcommand) + ": " + c.what);
        ScratchDir dir;
        write_file(dir.file("in"), c.input);
        write_file(dir.file("good"), "x\0"s);
        write_file(dir.file("out"), "old");
        const std::vector<std::string> before = dir.list();
        std::vector<std::string> args = words(c.subcommand);
        args.insert(args.end(), {"-o", "out", "good", "in", "good"});
        const ToolResult r = run_tool(dir, args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "vantrel: in: " + c.what + "\n");
        EXPECT_EQ(read_file(dir.file("out")), "old");
        EXPECT_EQ(dir.list(), before);
    }
}

TEST(BadInput, ReplaceConvertsEverythingAndCounts) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{"utf8-to-gbk", "--replace"},
         kMixedUtf8,
         kMixedGbkPrefix + "?\xA6\xC3\xA6\xC1, ? x\n",
         "vantrel: 2 characters replaced\n"},
        // Each maximal subpart is one '?'; nothing after it is swallowed.
        {{"utf8-to-gbk", "-r"}, "\xC0\x80" "a\xE4\xB8" "b\xED\xA0\x80" "c"s, "??a?b???c", "vantrel: 6 characters replaced\n"},
        {{"gbk-to-utf8", "-r"}, "\x81\x20\xD6\xD0\xD6"s, "\xEF\xBF\xBD \xE4\xB8\xAD\xEF\xBF\xBD",
         "vantrel: 2 characters replaced\n"},
        {{"utf16-to-gbk", "-r"}, "\x3D\xD8" "A\0B"s, "?A?", "vantrel: 2 characters replaced\n"},
        {{"gbk-to-utf16", "-r"}, "\xD6"s, "\xFD\xFF", "vantrel: 1 character replaced\n"},
        {{"gbk-to-utf8", "-r"}, "\xD6\xD0"s, "\xE4\xB8\xAD", "vantrel: 0 characters replaced\n"},
        // A U+FFFD that was in the input is not counted.
        {{"s2t", "--utf8", "-r"}, "\xEF\xBF\xBD\xC0\xE5\x8F\x91\xE4\xB8"s,
         "\xEF\xBF\xBD\xEF\xBF\xBD\xE7\x99\xBC\xEF\xBF\xBD", "vantrel: 2 characters replaced\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.err);
        ScratchDir dir;
        write_file(dir.file("in"), c.input);
        std::vector<std::string> args = c.args;
        args.push_back("in");
        const ToolResult r = run_tool(dir, args);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// One count for the whole run; the message never lands in the output file,
// even with standard error closed.
TEST(BadInput, ReplaceCountsOverAllInputsAndKeepsTheMessageOutOfTheFile) {
    ScratchDir dir;
    write_file(dir.file("a"), "\xF0\x9F\x98\x80");
    write_file(dir.file("b"), "\xC0");
    ToolResult r = run_tool(dir, {"utf8-to-gbk", "-r", "a", "b", "-o", "out"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "vantrel: 2 characters replaced\n");
    EXPECT_EQ(read_file(dir.file("out")), "??");
    r = run_shell(dir, "\"$VANTREL\" utf8-to-gbk -r a b -o out2 2>&-");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir.file("out2")), "??");
}

// Real Chinese text nobody here wrote: the fortunes, made GBK by iconv
// (which drops the few characters with no GBK form), come back as UTF-8
// that iconv accepts and that equals iconv's own decoding, and go back to
// the same GBK.
TEST(BadInput, RealTextAgreesWithIconv) {
    ScratchDir dir;
    const ToolResult r = run_shell(
        dir,
        "for f in /usr/share/games/fortunes/chinese /usr/share/games/fortunes/tang300; do\n"
        "  iconv -c -f UTF-8 -t CP936 \"$f\" > gbk\n"
        "  test -s gbk || exit 3\n"
        "  \"$VANTREL\" gbk-to-utf8 gbk > utf8 || exit 4\n"
        "  iconv -f UTF-8 -t UTF-8 utf8 > /dev/null || exit 5\n"
        "  iconv -f CP936 -t UTF-8 gbk | cmp -s - utf8 || exit 6\n"
        "  \"$VANTREL\" utf8-to-gbk utf8 | cmp -s - gbk || exit 7\n"
        "done");
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
}  // namespace vantrel_test
