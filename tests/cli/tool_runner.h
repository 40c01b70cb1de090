// SPDX-License-Identifier: Apache-2.0
// Runs the built `vantrel` tool in a scratch directory of its own and
// collects what it wrote.
#ifndef VANTREL_TESTS_CLI_TOOL_RUNNER_H
#define VANTREL_TESTS_CLI_TOOL_RUNNER_H

#include <string>
#include <vector>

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

}  // namespace vantrel_test

#endif  // VANTREL_TESTS_CLI_TOOL_RUNNER_H
