// SPDX-License-Identifier: Apache-2.0
// Runs the built `vantrel` tool in a scratch directory of its own and
// collects what it wrote.
#ifndef VANTREL_TESTS_CLI_TOOL_RUNNER_H
#define VANTREL_TESTS_CLI_TOOL_RUNNER_H

#include <string>
#include <vector>

#include <sys/types.h>

namespace vantrel_test {

struct ToolResult {
    int exit_code = -1;  // -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// A fresh directory, removed with its contents on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // The names of the entries, sorted.
    std::vector<std::string> list() const;

private:
    std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// Runs the tool with `args` in `dir`, standard input read from `stdin_file`
// (or /dev/null when empty).
ToolResult run_tool(const ScratchDir& dir, const std::vector<std::string>& args,
                    const std::string& stdin_file = "");

// Runs `/bin/sh -c script` in `dir`, with the tool's path in $VANTREL and
// standard input from /dev/null, for the redirections only a shell gives.
ToolResult run_shell(const ScratchDir& dir, const std::string& script);

// The command that runs the tool as user nobody (65534) under `setpriv`:
// the build's own tool where nobody can reach it, else a copy of the tool
// and its library in a folder everyone may read (the build may lie in a
// folder only its owner enters, as one made by `mktemp -d` is).
std::string tool_as_nobody();

// The tool started in `dir` and left running, with every signal at its
// default action except `ignored`, which it starts with ignored (as under
// nohup). Standard input is /dev/null; the other two are kept.
class RunningTool {
public:
    RunningTool(const ScratchDir& dir, const std::vector<std::string>& args,
                const std::vector<int>& ignored = {});
    ~RunningTool();  // kills the tool if it still runs
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    pid_t pid() const { return pid_; }
    // Waits for the end; the status as waitpid gives it.
    int wait();
    std::string out() const { return read_file(capture_.file("stdout")); }
    std::string err() const { return read_file(capture_.file("stderr")); }

private:
    ScratchDir capture_;
    pid_t pid_ = -1;
};

}  // namespace vantrel_test

#endif  // VANTREL_TESTS_CLI_TOOL_RUNNER_H
