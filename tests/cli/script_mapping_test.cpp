// SPDX-License-Identifier: Apache-2.0
// s2t and t2s on real text nobody here wrote: by phrase they give OpenCC's
// result for every character whose result GBK holds, on GBK text (made by
// iconv) and on UTF-8; by character they give what the legacy exports give.
#include <gtest/gtest.h>

#include <string>

#include "tool_runner.h"
#include "whole_text_reference.h"

namespace vantrel_test {
namespace {

// The poems hold many phrases whose characters map otherwise on their own
// (白发, 北斗, 干戈, 百里).
TEST(ScriptMapping, ByPhraseAgreesWithOpencc) {
    ScratchDir dir;
    const ToolResult r = run_shell(
        dir,
        "for f in /usr/share/games/fortunes/tang300 /usr/share/games/fortunes/song100; do\n"
        "  opencc -c s2t.json -i \"$f\" -o trad.utf8 || exit 3\n"
        "  \"$VANTREL\" s2t --utf8 \"$f\" | cmp -s - trad.utf8 || exit 4\n"
        "  opencc -c t2s.json -i trad.utf8 -o simp.utf8 || exit 3\n"
        "  \"$VANTREL\" t2s --utf8 trad.utf8 > ours.utf8 || exit 5\n"
        // A few of OpenCC's simplified forms lie outside GBK (騧 -> 䯄); the
        // tool leaves such a character as it is.
        "  python3 -c 'import sys\n"
        "ours, theirs = (open(f, encoding=\"utf-8\").read() for f in sys.argv[1:])\n"
        "def in_gbk(c):\n"
        "    try: return len(c.encode(\"gbk\")) > 0\n"
        "    except UnicodeEncodeError: return False\n"
        "sys.exit(len(ours) != len(theirs) or any(a != b and in_gbk(b) for a, b in zip(ours, theirs)))\n"
        "' ours.utf8 simp.utf8 || exit 5\n"
        "  iconv -c -f UTF-8 -t CP936 \"$f\" > simp.gbk\n"
        "  iconv -f CP936 -t UTF-8 simp.gbk | opencc -c s2t.json | iconv -c -f UTF-8 -t CP936 > trad.gbk\n"
        "  \"$VANTREL\" s2t simp.gbk | cmp -s - trad.gbk || exit 6\n"
        "done");
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST(ScriptMapping, ByCharacterIsTheExportsResult) {
    ScratchDir dir;
    const ToolResult gbk = run_shell(dir, "iconv -c -f UTF-8 -t CP936 /usr/share/games/fortunes/tang300");
    ASSERT_FALSE(gbk.out.empty());
    write_file(dir.file("poems.gbk"), gbk.out);
    for (const char* sub : {"s2t", "t2s"}) {
        SCOPED_TRACE(sub);
        const ToolResult r = run_tool(dir, {sub, "--characters", "poems.gbk"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, std::string(sub) == "s2t" ? reference_s2t(gbk.out) : reference_t2s(gbk.out));
        EXPECT_NE(r.out, run_tool(dir, {sub, "poems.gbk"}).out);
    }
}

}  // namespace
}  // namespace vantrel_test
