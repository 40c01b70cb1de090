// SPDX-License-Identifier: Apache-2.0
// Safe writing of `-o FILE`: the text goes to a temporary file in the same
// directory, which replaces FILE only when the whole run has succeeded, so a
// failed run never leaves FILE half-written or truncated.
#ifndef VANTREL_CLI_OUTPUT_FILE_H
#define VANTREL_CLI_OUTPUT_FILE_H

#include <string>

namespace vantrel {
namespace cli {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the temporary file unless commit() succeeded.
    ~OutputFile();

    // Prepares to write `path`. A path naming something other than a
    // regular file (a device, a pipe) is written directly.
    bool open(const std::string& path, std::string& error);
    int fd() const { return fd_; }
    // Closes the file and moves it into place.
    bool commit(std::string& error);

private:
    std::string path_;       // what the user named
    std::string target_;     // the file replaced, symbolic links resolved
    std::string temporary_;  // empty when writing directly
    int fd_ = -1;
};

// True when both paths exist and name the same file (device and inode).
bool same_file(const std::string& a, const std::string& b);

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_OUTPUT_FILE_H
