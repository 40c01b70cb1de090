// SPDX-License-Identifier: Apache-2.0
// The tool's handling of files and signals, tried the way a careless shell
// line or an impatient user would: closed standard streams, standard output
// that is one of the inputs, long output names, symbolic links, and signals
// arriving while a temporary output file exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tool_runner.h"

namespace vantrel_test {
namespace {

const std::string kSimplified = "\xB9\xFA";    // 国
const std::string kTraditional = "\x87\xF8";   // 國

std::string signal_name(int sig) { return std::string(strsignal(sig)); }

// A closed standard stream stays closed for the tool's purposes: no file
// the tool opens takes its descriptor.
TEST(FileHandling, ClosedStandardStreams) {
    struct Case {
        const char* script;
        int exit_code;
        const char* err;
        std::vector<std::string> files;  // what the directory holds after
    };
    const Case cases[] = {
        // The temporary output file must not become standard input.
        {"\"$VANTREL\" s2t -o out <&-", 1, "vantrel: standard input: Bad file descriptor\n", {"in"}},
        {"\"$VANTREL\" s2t <&-", 1, "vantrel: standard input: Bad file descriptor\n", {"in"}},
        {"\"$VANTREL\" s2t in >&-", 1, "vantrel: standard output: Bad file descriptor\n", {"in"}},
        {"\"$VANTREL\" s2t -o out in <&- >&-", 0, "", {"in", "out"}},
        // Nor standard error: a message would land in the output.
        {"\"$VANTREL\" s2t -o out in 2>&-", 0, "", {"in", "out"}},
        // -o naming standard output through /proc's links: written directly.
        {"\"$VANTREL\" s2t -o /dev/stdout in | cat > out", 0, "", {"in", "out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScratchDir dir;
        write_file(dir.file("in"), kSimplified);
        const ToolResult r = run_shell(dir, c.script);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(dir.list(), c.files);
        if (c.exit_code == 0) {
            EXPECT_EQ(read_file(dir.file("out")), kTraditional);
        }
    }
}

// A closed standard stream stays closed also under the names that lead to
// it: /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N,
// directly or through a link, as input or as -o. cat and the shell fail
// there too. The same names work while the stream is open, and /dev/null
// stays an ordinary empty input and output whatever is closed.
TEST(FileHandling, ClosedStandardStreamsUnderTheirNames) {
    struct Case {
        const char* script;
        int exit_code;
        const char* err;
        std::string out;                 // standard output of the whole script
        std::vector<std::string> files;  // what the directory holds after
    };
    const Case cases[] = {
        {"\"$VANTREL\" s2t -o /dev/stdout in >&-", 1, "vantrel: /dev/stdout: Bad file descriptor\n", "",
         {"in", "lnk0", "lnk1"}},
        {"\"$VANTREL\" s2t -o /dev/fd/1 in >&-", 1, "vantrel: /dev/fd/1: Bad file descriptor\n", "",
         {"in", "lnk0", "lnk1"}},
        {"\"$VANTREL\" s2t -o /proc/self/fd/1 in >&-", 1,
         "vantrel: /proc/self/fd/1: Bad file descriptor\n", "", {"in", "lnk0", "lnk1"}},
        {"\"$VANTREL\" s2t -o lnk1 in >&-", 1, "vantrel: lnk1: Bad file descriptor\n", "",
         {"in", "lnk0", "lnk1"}},
        // The message cannot be shown; the exit status tells.
        {"\"$VANTREL\" s2t -o /dev/stderr in 2>&-", 1, "", "", {"in", "lnk0", "lnk1"}},
        {"\"$VANTREL\" s2t /dev/stdin <&-", 1, "vantrel: /dev/stdin: Bad file descriptor\n", "",
         {"in", "lnk0", "lnk1"}},
        {"\"$VANTREL\" s2t /dev/fd/0 <&-", 1, "vantrel: /dev/fd/0: Bad file descriptor\n", "",
         {"in", "lnk0", "lnk1"}},
        {"\"$VANTREL\" s2t /proc/self/fd/0 <&-", 1, "vantrel: /proc/self/fd/0: Bad file descriptor\n",
         "", {"in", "lnk0", "lnk1"}},
        {"\"$VANTREL\" s2t lnk0 <&-", 1, "vantrel: lnk0: Bad file descriptor\n", "",
         {"in", "lnk0", "lnk1"}},
        // An unreadable input: the others are converted, and the run ends with 1.
        {"\"$VANTREL\" s2t in /dev/stdin in <&-", 1, "vantrel: /dev/stdin: Bad file descriptor\n",
         kTraditional + kTraditional, {"in", "lnk0", "lnk1"}},
        {"\"$VANTREL\" s2t -o out in /dev/stdout >&-", 1, "vantrel: /dev/stdout: Bad file descriptor\n",
         "", {"in", "lnk0", "lnk1"}},
        {"\"$VANTREL\" s2t -o out /dev/stderr in 2>&-", 1, "", "", {"in", "lnk0", "lnk1"}},
        // Open streams under the same names.
        {"\"$VANTREL\" s2t /dev/stdin < in", 0, "", kTraditional, {"in", "lnk0", "lnk1"}},
        {"\"$VANTREL\" s2t lnk0 < in", 0, "", kTraditional, {"in", "lnk0", "lnk1"}},
        {"\"$VANTREL\" s2t -o /proc/self/fd/1 in", 0, "", kTraditional, {"in", "lnk0", "lnk1"}},
        {"\"$VANTREL\" s2t -o /dev/stderr in 2>&1", 0, "", kTraditional, {"in", "lnk0", "lnk1"}},
        // /dev/null is no closed stream.
        {"\"$VANTREL\" s2t -o out /dev/null in <&- >&- 2>&-", 0, "", "", {"in", "lnk0", "lnk1", "out"}},
        {"\"$VANTREL\" s2t -o /dev/null in <&- >&- 2>&-", 0, "", "", {"in", "lnk0", "lnk1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScratchDir dir;
        write_file(dir.file("in"), kSimplified);
        ASSERT_EQ(::symlink("/dev/stdin", dir.file("lnk0").c_str()), 0);
        ASSERT_EQ(::symlink("/dev/stdout", dir.file("lnk1").c_str()), 0);
        const ToolResult r = run_shell(dir, c.script);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.list(), c.files);
        if (c.files.back() == "out") {
            EXPECT_EQ(read_file(dir.file("out")), kTraditional);
        }
    }
}

// Standard output appending to (or truncating) one of the inputs would read
// its own output without end. That input is refused, as cat refuses it; the
// others are converted, and the run ends with 1. (The file size limit keeps
// a tool that gets this wrong from filling the disk.)
TEST(FileHandling, StandardOutputThatIsAnInputIsRefused) {
    struct Case {
        const char* script;
        const char* err;
        std::string in_after;
    };
    const Case cases[] = {
        {"\"$VANTREL\" s2t in >> in", "vantrel: in: input file is output file\n", kSimplified},
        {"\"$VANTREL\" s2t < in >> in", "vantrel: standard input: input file is output file\n",
         kSimplified},
        {"\"$VANTREL\" s2t - < in 1<> in", "vantrel: standard input: input file is output file\n",
         kSimplified},
        {"\"$VANTREL\" s2t in > in", "vantrel: in: input file is output file\n", ""},
        {"\"$VANTREL\" s2t a in b >> in", "vantrel: in: input file is output file\n",
         kSimplified + "A" + kTraditional + "B" + kTraditional},
        {"\"$VANTREL\" s2t a link >> in", "vantrel: link: input file is output file\n",
         kSimplified + "A" + kTraditional},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScratchDir dir;
        write_file(dir.file("in"), kSimplified);
        write_file(dir.file("a"), "A" + kSimplified);
        write_file(dir.file("b"), "B" + kSimplified);
        ASSERT_EQ(::symlink("in", dir.file("link").c_str()), 0);
        const ToolResult r = run_shell(dir, std::string("ulimit -f 64; ") + c.script);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read_file(dir.file("in")), c.in_after);
    }
}

// Any name the file system accepts works with -o: the temporary file's name
// is cut to fit the name limit (not inside a UTF-8 sequence).
TEST(FileHandling, LongOutputNames) {
    const std::string e_acute = "\xC3\xA9";
    std::string utf8_name;
    while (utf8_name.size() + 2 <= 255) utf8_name += e_acute;  // 254 bytes
    const std::vector<std::string> names = {
        std::string(248, 'a'), std::string(249, 'b'), std::string(250, 'c'),
        std::string(255, 'd'), utf8_name,           "x" + utf8_name,
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        ScratchDir dir;
        write_file(dir.file("in"), kSimplified);
        const ToolResult r = run_tool(dir, {"s2t", "-o", name, "in"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(read_file(dir.file(name)), kTraditional);
        std::vector<std::string> expected{"in", name};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dir.list(), expected);
    }
    ScratchDir dir;
    write_file(dir.file("in"), kSimplified);
    const std::string too_long(256, 'e');
    const ToolResult r = run_tool(dir, {"s2t", "-o", too_long, "in"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "vantrel: " + too_long + ": File name too long\n");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"in"}));
}

// -o through a symbolic link writes the file at the end of the links,
// whether it exists yet or not, and never replaces a link.
TEST(FileHandling, OutputThroughSymbolicLinks) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links;  // name, target
        int exit_code;
        const char* err;
        const char* written;  // the file that gets the text, if any
    };
    const Case cases[] = {
        {"dangling", {{"dangling", "new"}}, 0, "", "new"},
        {"chain", {{"chain", "middle"}, {"middle", "new"}}, 0, "", "new"},
        {"live", {{"live", "old"}}, 0, "", "old"},
        {"into-dir", {{"into-dir", "sub/new"}}, 0, "", "sub/new"},
        {"into-missing-dir", {{"into-missing-dir", "none/new"}}, 1,
         "vantrel: into-missing-dir: No such file or directory\n", nullptr},
        {"loop", {{"loop", "loop2"}, {"loop2", "loop"}}, 1,
         "vantrel: loop: Too many levels of symbolic links\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        write_file(dir.file("in"), kSimplified);
        write_file(dir.file("old"), "old");
        ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
        for (const auto& link : c.links) ASSERT_EQ(::symlink(link.second, dir.file(link.first).c_str()), 0);
        const std::vector<std::string> before = dir.list();
        const ToolResult r = run_tool(dir, {"s2t", "-o", c.name, "in"});
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.err, c.err);
        for (const auto& link : c.links) {
            struct stat st;
            ASSERT_EQ(::lstat(dir.file(link.first).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << link.first;
        }
        std::vector<std::string> after = before;
        if (c.written != nullptr) {
            EXPECT_EQ(read_file(dir.file(c.written)), kTraditional);
            if (std::string(c.written) == "new") {
                after.push_back("new");
                std::sort(after.begin(), after.end());
            }
        } else {
            EXPECT_EQ(read_file(dir.file("old")), "old");
        }
        EXPECT_EQ(dir.list(), after);
        ::unlink(dir.file("sub/new").c_str());
        EXPECT_EQ(::rmdir(dir.file("sub").c_str()), 0);
    }
}

// Waits until the running tool has made its temporary output file beside
// `out`; returns its name.
std::string wait_for_temporary(const ScratchDir& dir, const std::vector<std::string>& before) {
    for (int k = 0; k < 2000; ++k) {
        const std::vector<std::string> now = dir.list();
        for (const std::string& name : now) {
            if (name.rfind("out.", 0) == 0) return name;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "no temporary file appeared; the directory held " << before.size() << " entries";
    return "";
}

// Opens the FIFO the tool waits on, writes `bytes` and closes it.
void feed(const ScratchDir& dir, const std::string& bytes) {
    const int fd = ::open(dir.file("fifo").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

struct SignalRun {
    ScratchDir dir;
    std::vector<std::string> before;
    SignalRun() {
        write_file(dir.file("out"), "old");
        if (::mkfifo(dir.file("fifo").c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo failed";
        before = dir.list();
    }
};

// A signal that ends the run leaves no temporary file behind and the old
// output as it was; the tool still ends by that signal.
TEST(FileHandling, EndingSignalsRemoveTheTemporaryFile) {
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                    SIGXFSZ, SIGVTALRM, SIGPROF}) {
        SCOPED_TRACE(signal_name(sig));
        SignalRun run;
        RunningTool tool(run.dir, {"s2t", "-o", "out", "fifo"});
        wait_for_temporary(run.dir, run.before);
        ASSERT_EQ(::kill(tool.pid(), sig), 0);
        const int status = tool.wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(run.dir.list(), run.before);
        EXPECT_EQ(read_file(run.dir.file("out")), "old");
    }
}

// A signal ignored at start (nohup, a background job) stays ignored.
TEST(FileHandling, SignalsIgnoredAtStartStayIgnored) {
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1}) {
        SCOPED_TRACE(signal_name(sig));
        SignalRun run;
        RunningTool tool(run.dir, {"s2t", "-o", "out", "fifo"}, {sig});
        wait_for_temporary(run.dir, run.before);
        ASSERT_EQ(::kill(tool.pid(), sig), 0);
        feed(run.dir, kSimplified);
        const int status = tool.wait();
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(read_file(run.dir.file("out")), kTraditional);
        EXPECT_EQ(run.dir.list(), run.before);
    }
}

// Output past the file size limit: SIGXFSZ ends the run cleanly, and where
// it is ignored the write fails and the run ends with a message.
TEST(FileHandling, FileSizeLimit) {
    const std::string big(64 * 1024, 'a');
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
        SignalRun run;
        RunningTool tool(run.dir, {"s2t", "-o", "out", "fifo"},
                         ignored ? std::vector<int>{SIGXFSZ} : std::vector<int>{});
        wait_for_temporary(run.dir, run.before);
        const rlimit limit{4096, 4096};
        ASSERT_EQ(::prlimit(tool.pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
        feed(run.dir, big);
        const int status = tool.wait();
        if (ignored) {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_EQ(tool.err(), "vantrel: out: File too large\n");
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        }
        EXPECT_EQ(run.dir.list(), run.before);
        EXPECT_EQ(read_file(run.dir.file("out")), "old");
    }
}

}  // namespace
}  // namespace vantrel_test
