// SPDX-License-Identifier: Apache-2.0
// The tool's command line and its handling of files: usage errors exit 2,
// files that cannot be read or written exit 1 with the file and the reason,
// and `-o FILE` is replaced only by a run that succeeded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "tool_runner.h"

namespace vantrel_test {
namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(CommandLine, NotUnderstoodGivesUsageAndExit2) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"gbk-to-utf32"},
        {"-o", "out"},
        {"s2t", "-x"},
        {"s2t", "--outptu=out"},
        {"s2t", "-o"},
        {"s2t", "-o", "a", "--output", "b"},
        {"s2t", "--chunk-size=0"},
        {"s2t", "--chunk-size=12k"},
        // Options that the subcommand does not take.
        {"s2t", "--replace"},
        {"gbk-to-utf16", "--three-byte"},
        {"utf16-to-gbk", "--three-byte"},
        {"gbk-to-utf8", "--bom"},
        {"utf8-to-gbk", "--three-byte", "-r"},
        {"gbk-to-utf8", "--characters"},
        {"utf8-to-gbk", "--utf8"},
        {"s2t", "-r"},
        {"t2s", "--three-byte"},
    };
    ScratchDir dir;
    for (const std::vector<std::string>& args : cases) {
        std::string line;
        for (const std::string& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const ToolResult r = run_tool(dir, args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_TRUE(contains(r.err, "Usage: vantrel")) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(dir.list().empty());
    }
}

TEST(CommandLine, HelpAndVersion) {
    ScratchDir dir;
    for (const char* help : {"--help", "-h"}) {
        const ToolResult r = run_tool(dir, {"t2s", help});
        EXPECT_EQ(r.exit_code, 0);
        for (const char* sub : {"gbk-to-utf8", "utf8-to-gbk", "gbk-to-utf16", "utf16-to-gbk", "s2t",
                                "t2s", "-o", "--replace", "--three-byte", "--bom", "--characters",
                                "--utf8", "line L, byte B"}) {
            EXPECT_TRUE(contains(r.out, sub)) << sub;
        }
        // --replace names the one place it does not apply.
        EXPECT_TRUE(contains(r.out, "s2t and t2s only with --utf8")) << r.out;
        // Options for the tests stay out of the help.
        EXPECT_FALSE(contains(r.out, "chunk")) << r.out;
    }
    const ToolResult r = run_tool(dir, {"--version"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, std::string("vantrel ") + VANTREL_VERSION + "\n");
}

TEST(CommandLine, OutputOptionSpellings) {
    ScratchDir dir;
    write_file(dir.file("in"), "\xB9\xFA");
    const std::vector<std::vector<std::string>> cases = {
        {"s2t", "-o", "out", "in"},
        {"s2t", "-oout", "in"},
        {"s2t", "in", "--output", "out"},
        {"s2t", "--output=out", "--", "in"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args[1]);
        ::unlink(dir.file("out").c_str());
        const ToolResult r = run_tool(dir, args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(dir.file("out")), "\x87\xF8");
    }
}

// `-o -` is standard output, as for iconv; no file named '-' appears.
TEST(CommandLine, OutputDashIsStandardOutput) {
    ScratchDir dir;
    write_file(dir.file("in"), "\xB9\xFA");
    for (const char* sub : {"s2t", "gbk-to-utf8"}) {
        SCOPED_TRACE(sub);
        const ToolResult r = run_tool(dir, {sub, "-o", "-", "in"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, std::string(sub) == "s2t" ? "\x87\xF8" : "\xE5\x9B\xBD");
        EXPECT_EQ(dir.list(), std::vector<std::string>{"in"});
    }
}

// An input that cannot be read is reported, and the tool goes on with the
// next one and ends with 1, as cat does.
TEST(CommandLine, UnreadableInputIsReportedAndSkipped) {
    ScratchDir dir;
    write_file(dir.file("a"), "\xB9\xFA");
    write_file(dir.file("b"), "\xD6\xD0");
    for (const char* sub : {"s2t", "gbk-to-utf8"}) {
        SCOPED_TRACE(sub);
        const ToolResult r = run_tool(dir, {sub, "a", "missing", ".", "b"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, "vantrel: missing: No such file or directory\nvantrel: .: Is a directory\n");
        EXPECT_EQ(r.out, std::string(sub) == "s2t" ? "\x87\xF8\xD6\xD0" : "\xE5\x9B\xBD\xE4\xB8\xAD");
    }
}

// A failed run leaves an existing output file as it was and no temporary
// file behind; the message names the file and the reason.
TEST(CommandLine, FailureNamesTheFileAndKeepsTheOutput) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"gbk-to-utf8", "-o", "out", "in", "missing"}, "missing: No such file or directory"},
        {{"gbk-to-utf8", "-o", "out", "in", "."}, ".: Is a directory"},
        {{"gbk-to-utf8", "-o", "no/such/dir/out", "in"}, "no/such/dir/out: No such file or directory"},
        {{"gbk-to-utf8", "-o", ".", "in"}, ".: Is a directory"},
    };
    ScratchDir dir;
    write_file(dir.file("in"), "\xD6\xD0");
    write_file(dir.file("out"), "old");
    const std::vector<std::string> before = dir.list();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolResult r = run_tool(dir, c.args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, "vantrel: " + c.message + "\n");
        EXPECT_EQ(read_file(dir.file("out")), "old");
        EXPECT_EQ(dir.list(), before);
    }
}

// -o naming an input, under any name for the same file, is refused before
// anything is written.
TEST(CommandLine, OutputThatIsAnInputIsRefused) {
    ScratchDir dir;
    write_file(dir.file("in"), "\xB9\xFA");
    ASSERT_EQ(::link(dir.file("in").c_str(), dir.file("hard").c_str()), 0);
    ASSERT_EQ(::symlink("in", dir.file("soft").c_str()), 0);
    for (const char* name : {"in", "./in", "hard", "soft"}) {
        SCOPED_TRACE(name);
        const ToolResult r = run_tool(dir, {"s2t", "-o", name, "in"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_TRUE(contains(r.err, name)) << r.err;
        EXPECT_EQ(read_file(dir.file("in")), "\xB9\xFA");
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"hard", "in", "soft"}));
    }
}

// A successful run replaces the file a link points to, keeps the link, and
// gives the new file the old one's permissions.
TEST(CommandLine, ReplacedOutputKeepsLinkAndMode) {
    ScratchDir dir;
    write_file(dir.file("in"), "\xB9\xFA");
    write_file(dir.file("target"), "old");
    ASSERT_EQ(::chmod(dir.file("target").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("target", dir.file("link").c_str()), 0);
    const ToolResult r = run_tool(dir, {"s2t", "-o", "link", "in"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("target")), "\x87\xF8");
    struct stat st;
    ASSERT_EQ(::lstat(dir.file("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(dir.file("target").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"in", "link", "target"}));
}

// A replaced output keeps the old file's owner, group and mode, set-user-ID
// and set-group-ID bits included (which changing the owner after the mode
// would clear). Only root can give a file to another user.
TEST(CommandLine, ReplacedOutputKeepsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    struct Case {
        uid_t uid;
        gid_t gid;
        mode_t mode;
    };
    const Case cases[] = {
        {12345, 23456, 0640}, {12345, 0, 04755}, {0, 23456, 02750}, {65534, 65534, 06755}, {0, 0, 0444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uid << ":" << c.gid << " " << std::oct << c.mode);
        ScratchDir dir;
        write_file(dir.file("in"), "\xB9\xFA");
        write_file(dir.file("out"), "old");
        ASSERT_EQ(::chown(dir.file("out").c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(::chmod(dir.file("out").c_str(), c.mode), 0);
        const ToolResult r = run_tool(dir, {"s2t", "-o", "out", "in"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(read_file(dir.file("out")), "\x87\xF8");
        struct stat st;
        ASSERT_EQ(::stat(dir.file("out").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.uid);
        EXPECT_EQ(st.st_gid, c.gid);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
}

// -o replaces an existing file only where the shell's '>' would write to it
// as the same user: a write-protected file in a writable folder is refused
// ("Permission denied"), except for root, whom '>' lets write anyway. A
// file the user may write but whose owner or group the user cannot give
// the new file is refused too, rather than handed over to the user. Each
// row runs the tool as root or as nobody (uid 65534), and '>' beside it.
TEST(CommandLine, ReplacesOutputWhereTheShellWouldWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    constexpr uid_t kNobody = 65534;
    struct Case {
        bool as_nobody;
        mode_t mode;
        uid_t owner;  // of the old file
        gid_t group;
        const char* err;  // empty: replaced
        bool shell_writes;
    };
    const Case cases[] = {
        {false, 0444, 0, 0, "", true},
        {false, 0000, kNobody, kNobody, "", true},
        {true, 0644, kNobody, kNobody, "", true},
        {true, 0444, kNobody, kNobody, "vantrel: out: Permission denied\n", false},
        {true, 0400, kNobody, kNobody, "vantrel: out: Permission denied\n", false},
        {true, 0644, 0, 0, "vantrel: out: Permission denied\n", false},
        {true, 0666, 0, 0,
         "vantrel: out: cannot give the new file the owner and group of the old one: Operation not "
         "permitted\n",
         true},
        {true, 0664, kNobody, 0,
         "vantrel: out: cannot give the new file the owner and group of the old one: Operation not "
         "permitted\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.as_nobody ? "nobody" : "root") << ", " << std::oct << c.mode
                                        << std::dec << ", owned by " << c.owner << ":" << c.group);
        ScratchDir dir;
        ScratchDir shell_dir;
        for (const ScratchDir* d : {&dir, &shell_dir}) {
            ASSERT_EQ(::chmod(d->path().c_str(), 0777), 0);
            write_file(d->file("in"), "\xB9\xFA");
            ASSERT_EQ(::chmod(d->file("in").c_str(), 0644), 0);
            write_file(d->file("out"), "old");
            ASSERT_EQ(::chown(d->file("out").c_str(), c.owner, c.group), 0);
            ASSERT_EQ(::chmod(d->file("out").c_str(), c.mode), 0);
        }
        const std::string user =
            c.as_nobody ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
        const ToolResult shell = run_shell(shell_dir, user + "/bin/sh -c 'echo new > out'");
        EXPECT_EQ(shell.exit_code == 0, c.shell_writes) << shell.err;

        const std::string tool = c.as_nobody ? tool_as_nobody() : "\"$VANTREL\"";
        const ToolResult r = run_shell(dir, tool + " s2t -o out in");
        const bool replaced = *c.err == '\0';
        EXPECT_EQ(r.exit_code, replaced ? 0 : 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read_file(dir.file("out")), replaced ? "\x87\xF8" : "old");
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"in", "out"}));
        struct stat st;
        ASSERT_EQ(::stat(dir.file("out").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
}

// When the temporary file beside the output cannot be made, the message says
// so and names the folder that refused it, not the output file, which may
// well be writable. Rows run as nobody (uid 65534) where root would pass.
TEST(CommandLine, TemporaryFileFailureNamesTheFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user and to write in /proc";
    struct Case {
        bool as_nobody;
        const char* output;
        const char* err;
    };
    const Case cases[] = {
        {true, "ro/out", "vantrel: ro/out: cannot create a temporary file in ro: Permission denied\n"},
        {true, "ro/old", "vantrel: ro/old: cannot create a temporary file in ro: Permission denied\n"},
        {true, "to-ro", "vantrel: to-ro: cannot create a temporary file in ro: Permission denied\n"},
        {true, "ro/../ro/old", "vantrel: ro/../ro/old: cannot create a temporary file in ro/../ro: "
                               "Permission denied\n"},
        {true, "to-old", "vantrel: to-old: cannot create a temporary file in $DIR/ro: Permission denied\n"},
        {false, "/proc/version",
         "vantrel: /proc/version: cannot create a temporary file in /proc: No such file or directory\n"},
        {false, "/proc/vantrel-test",
         "vantrel: /proc/vantrel-test: cannot create a temporary file in /proc: No such file or "
         "directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        ScratchDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        write_file(dir.file("in"), "\xB9\xFA");
        ASSERT_EQ(::mkdir(dir.file("ro").c_str(), 0755), 0);
        write_file(dir.file("ro/old"), "old");
        ASSERT_EQ(::chown(dir.file("ro/old").c_str(), 65534, 65534), 0);
        ASSERT_EQ(::symlink("ro/new", dir.file("to-ro").c_str()), 0);
        ASSERT_EQ(::symlink("ro/old", dir.file("to-old").c_str()), 0);
        const std::string tool = c.as_nobody ? tool_as_nobody() : "\"$VANTREL\"";
        const ToolResult r = run_shell(dir, tool + " s2t -o '" + c.output + "' in");
        std::string err = c.err;
        const std::size_t at = err.find("$DIR");
        if (at != std::string::npos) err.replace(at, 4, dir.path());
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(read_file(dir.file("ro/old")), "old");
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"in", "ro", "to-old", "to-ro"}));
        ::unlink(dir.file("ro/old").c_str());
        EXPECT_EQ(::rmdir(dir.file("ro").c_str()), 0);
    }
}

// File names go into messages with their control characters escaped, as
// `ls -b` shows them (\n, \t, \x1b; a backslash as \\), so that a name can
// neither split a message nor send the terminal an escape sequence. Other
// bytes, UTF-8 and GBK names included, are shown as they are; the C1
// controls of UTF-8 (C2 80 to C2 9F) are escaped like the others.
TEST(CommandLine, ControlCharactersInNamesAreEscaped) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> files;  // made before the run, holding "\x81 "
        int exit_code;
        const char* err;
    };
    const Case cases[] = {
        {{"s2t", "a\nb"}, {}, 1, "vantrel: a\\nb: No such file or directory\n"},
        {{"s2t", "\x1b[2J\x1b[31mred"}, {}, 1, "vantrel: \\x1b[2J\\x1b[31mred: No such file or directory\n"},
        {{"s2t", "t\tr\rv\vf\fa\ab\bz\x01" "d\x7f"},
         {},
         1,
         "vantrel: t\\tr\\rv\\vf\\fa\\ab\\bz\\x01d\\x7f: No such file or directory\n"},
        {{"s2t", "back\\slash"}, {}, 1, "vantrel: back\\\\slash: No such file or directory\n"},
        {{"s2t", "c1\xC2\x9B" "31m"}, {}, 1, "vantrel: c1\\xc2\\x9b31m: No such file or directory\n"},
        {{"s2t", "caf\xC3\xA9 \xB9\xFA"}, {}, 1,
         "vantrel: caf\xC3\xA9 \xB9\xFA: No such file or directory\n"},
        {{"gbk-to-utf8", "bad\nname"}, {"bad\nname"}, 1,
         "vantrel: bad\\nname: line 1, byte 1: invalid GBK sequence 81 20\n"},
        {{"utf8-to-gbk", "-o", "out", "bad\x1b"}, {"bad\x1b"}, 1,
         "vantrel: bad\\x1b: line 1, byte 1: malformed UTF-8 81\n"},
        {{"s2t", "-o", "no\ndir/out", "in"}, {"in"}, 1, "vantrel: no\\ndir/out: No such file or directory\n"},
        {{"s2t", "-o", "i\nn", "i\nn"}, {"i\nn"}, 1,
         "vantrel: i\\nn: the output file is also an input; choose another name\n"},
        {{"s2t", "-o", "/proc/x\ny", "in"}, {"in"}, 1,
         "vantrel: /proc/x\\ny: cannot create a temporary file in /proc: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        ScratchDir dir;
        for (const std::string& name : c.files) write_file(dir.file(name), "\x81 ");
        const ToolResult r = run_tool(dir, c.args);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.err, c.err);
    }
    // Command-line errors show the words they quote the same way.
    ScratchDir dir;
    const ToolResult r = run_tool(dir, {"\x1b[2J", "in"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(contains(r.err, "vantrel: unknown subcommand '\\x1b[2J'\n")) << r.err;
    const ToolResult o = run_tool(dir, {"s2t", "--x\ny"});
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_TRUE(contains(o.err, "vantrel: unknown option '--x\\ny'\n")) << o.err;
}

// Short options bundle as getopt bundles them: flags run together, and an
// option that takes a value (-o) takes the rest of the word, or else the
// next word, whatever it looks like.
TEST(CommandLine, ShortOptionsBundleAsGetoptDoes) {
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string out;
        std::string err;                 // for exit status 2: a part of it
        std::vector<std::string> files;  // the directory after the run
    };
    const std::string replaced = "vantrel: 1 character replaced\n";
    const std::string strict = "vantrel: in: line 1, byte 2: malformed UTF-8 FF\n";
    const Case cases[] = {
        {{"utf8-to-gbk", "-ro", "out", "in"}, 0, "", replaced, {"in", "out"}},
        {{"utf8-to-gbk", "-rro", "out", "in"}, 0, "", replaced, {"in", "out"}},
        {{"utf8-to-gbk", "-rout", "in"}, 0, "", replaced, {"in", "ut"}},
        {{"utf8-to-gbk", "in", "-ro-"}, 0, "a?", replaced, {"in"}},
        {{"utf8-to-gbk", "-ro", "-r", "in"}, 0, "", replaced, {"-r", "in"}},
        // -o takes the r: no --replace, so the run stops at the bad byte.
        {{"utf8-to-gbk", "-or", "in"}, 1, "", strict, {"in"}},
        {{"utf8-to-gbk", "-o", "-r", "in"}, 1, "", strict, {"in"}},
        {{"utf8-to-gbk", "-rx", "in"}, 2, "", "vantrel: unknown option '-x' in '-rx'\n", {"in"}},
        {{"utf8-to-gbk", "-r-", "in"}, 2, "", "vantrel: unknown option '--' in '-r-'\n", {"in"}},
        {{"utf8-to-gbk", "in", "-ro"}, 2, "", "vantrel: option '-o' needs a file name\n", {"in"}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        ScratchDir dir;
        write_file(dir.file("in"), "a\xFF");
        const ToolResult r = run_tool(dir, c.args);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.out, c.out);
        if (c.exit_code == 2) {
            EXPECT_TRUE(contains(r.err, c.err)) << r.err;
        } else {
            EXPECT_EQ(r.err, c.err);
        }
        EXPECT_EQ(dir.list(), c.files);
        for (const std::string& name : c.files) {
            if (name != "in") {
                EXPECT_EQ(read_file(dir.file(name)), "a?") << name;
            }
        }
    }
    // -h in a bundle asks for the help, wherever it stands.
    ScratchDir dir;
    for (const char* bundle : {"-rh", "-hr"}) {
        SCOPED_TRACE(bundle);
        const ToolResult r = run_tool(dir, {"utf8-to-gbk", bundle});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_TRUE(contains(r.out, "Usage: vantrel")) << r.out;
    }
}

}  // namespace
}  // namespace vantrel_test
