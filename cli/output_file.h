// SPDX-License-Identifier: Apache-2.0
// Safe writing of `-o FILE`: the text goes to a temporary file in the same
// directory, which replaces FILE only when the whole run has succeeded, so a
// failed run never leaves FILE half-written or truncated.
//
// A symbolic link is a name for what it points to, whether that exists yet
// or not: the file at the end of the links is written (created if need be)
// and the links stay as they are. A signal that ends the run removes the
// temporary file (see signal_cleanup.h).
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
    void remove_temporary();

    std::string path_;       // what the user named, as messages show it
    std::string name_;       // the file replaced, in dir_fd_
    std::string temporary_;  // in dir_fd_; empty when writing directly
    int dir_fd_ = -1;
    int fd_ = -1;
};

// True when both paths exist and name the same file (device and inode).
bool same_file(const std::string& a, const std::string& b);

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_OUTPUT_FILE_H
