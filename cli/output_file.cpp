// SPDX-License-Identifier: Apache-2.0
#include "output_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {
namespace cli {
namespace {

std::string reason() { return std::strerror(errno); }

// The temporary file of the running tool, removed if a signal ends the run
// (one OutputFile per run).
char g_temporary[PATH_MAX + 16];

void remove_temporary_and_die(int sig) {
    if (g_temporary[0] != '\0') ::unlink(g_temporary);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void guard_temporary(const std::string& path) {
    if (path.size() >= sizeof g_temporary) return;
    std::memcpy(g_temporary, path.c_str(), path.size() + 1);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, remove_temporary_and_die);
}

void unguard_temporary() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
    g_temporary[0] = '\0';
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        unguard_temporary();
    }
}

bool OutputFile::open(const std::string& path, std::string& error) {
    path_ = path;
    target_ = path;
    struct stat st;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) error = path + ": " + reason();
        return fd_ >= 0;
    }
    // Replace the file a symbolic link points to, not the link.
    if (exists) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr) target_ = resolved;
    }
    std::string name = target_ + ".XXXXXX";
    std::vector<char> templ(name.begin(), name.end());
    templ.push_back('\0');
    fd_ = ::mkstemp(templ.data());
    if (fd_ < 0) {
        error = path + ": " + reason();
        return false;
    }
    temporary_ = templ.data();
    guard_temporary(temporary_);
    // mkstemp makes the file private; give it the mode the file would have.
    ::fchmod(fd_, exists ? (st.st_mode & 07777) : new_file_mode());
    return true;
}

bool OutputFile::commit(std::string& error) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        error = path_ + ": " + reason();
        return false;
    }
    if (temporary_.empty()) return true;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = path_ + ": " + reason();
        return false;
    }
    temporary_.clear();
    unguard_temporary();
    return true;
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa;
    struct stat sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace cli
}  // namespace vantrel
