// SPDX-License-Identifier: Apache-2.0
#include "output_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shown_name.h"
#include "signal_cleanup.h"
#include "standard_streams.h"

namespace vantrel {
namespace cli {
namespace {

std::string reason() { return std::strerror(errno); }
std::string reason(int error) { return std::strerror(error); }

// The directory part of `path` with its slash ("" for a bare name).
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows `path` through symbolic links to the name at their end, which
// need not exist. Returns 0 or an errno value.
int follow_links(const std::string& path, std::string& end) {
    end = path;
    for (int hops = 0;; ++hops) {
        char link[PATH_MAX];
        const ssize_t size = ::readlink(end.c_str(), link, sizeof link);
        if (size < 0) return 0;  // not a link, or not there: the end
        if (hops == 40) return ELOOP;
        if (static_cast<std::size_t>(size) == sizeof link) return ENAMETOOLONG;
        const std::string target(link, static_cast<std::size_t>(size));
        end = target[0] == '/' ? target : directory_of(end) + target;
    }
}

// The folder that holds the file `path` names, for messages: as the user
// wrote it, unless `path` is a symbolic link, then the folder of the file
// at its end (`target`).
std::string folder_name(const std::string& path, const std::string& target) {
    struct stat st;
    const bool link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    std::string dir = directory_of(link ? target : path);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.empty() || dir == ".") return "the current folder";
    return shown_name(dir);
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// `name` cut to at most `limit` bytes, not inside a UTF-8 sequence.
std::string cut_name(const std::string& name, std::size_t limit) {
    if (name.size() <= limit) return name;
    std::size_t size = limit;
    while (size > 0 && (static_cast<unsigned char>(name[size]) & 0xC0) == 0x80) --size;
    return name.substr(0, size);
}

// Creates a new private file NAME.XXXXXX in `dir_fd`, NAME cut so that the
// whole fits the directory's name limit. Returns the descriptor or -1.
int create_temporary(int dir_fd, const std::string& dir, const std::string& name,
                     std::string& temporary) {
    long limit = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    if (limit < 14) limit = NAME_MAX;
    const std::string stem = cut_name(name, static_cast<std::size_t>(limit) - 7) + ".";
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long state = static_cast<unsigned long long>(now.tv_nsec) ^
                               (static_cast<unsigned long long>(now.tv_sec) << 20) ^
                               (static_cast<unsigned long long>(::getpid()) << 40);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem;
        for (int k = 0; k < 6; ++k) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            temporary += kLetters[(state >> 33) % (sizeof kLetters - 1)];
        }
        const int fd = ::openat(dir_fd, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            set_file_to_remove(dir_fd, temporary.c_str());
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

}  // namespace

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    remove_temporary();
    if (dir_fd_ >= 0) ::close(dir_fd_);
}

void OutputFile::remove_temporary() {
    if (temporary_.empty()) return;
    SignalsHeld held;
    ::unlinkat(dir_fd_, temporary_.c_str(), 0);
    clear_file_to_remove();
    temporary_.clear();
}

bool OutputFile::open(const std::string& path, std::string& error) {
    path_ = shown_name(path);
    std::string target;
    struct stat st;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    const int stat_error = exists ? 0 : errno;
    if (exists && is_closed_standard_stream(st)) {
        error = path_ + ": " + reason(EBADF);
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) error = path_ + ": " + reason();
        return fd_ >= 0;
    }
    if (exists) {
        // The kernel's resolution, which also knows the links of /proc.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr) {
            error = path_ + ": " + reason();
            return false;
        }
        target = resolved;
    } else if (stat_error != ENOENT) {
        error = path_ + ": " + reason(stat_error);
        return false;
    } else if (const int failure = follow_links(path, target)) {
        // Not there, or a dangling link: the name at the end of the links.
        error = path_ + ": " + reason(failure);
        return false;
    }
    // An existing file is replaced only where the shell's '>' would write to
    // it as the same user: '>' opens it for writing, which the kernel allows
    // to whoever has write permission by the effective user and groups, and
    // to root whatever the mode (but never on a read-only file system or to
    // an immutable file). faccessat() with AT_EACCESS asks the kernel that
    // very question, so a write-protected file (0444) in a writable folder
    // is refused with "Permission denied", except for root, as with '>'.
    // Replacing it by renaming would otherwise need write permission on the
    // folder only.
    if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        error = path_ + ": " + reason();
        return false;
    }
    const std::string dir = directory_of(target);
    name_ = target.substr(dir.size());
    if (name_.empty()) {
        error = path_ + ": " + reason(EISDIR);
        return false;
    }
#ifdef O_PATH
    dir_fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
    dir_fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
    if (dir_fd_ < 0) {
        error = path_ + ": " + reason();
        return false;
    }
    catch_ending_signals();
    int failure = 0;
    {
        SignalsHeld held;
        fd_ = create_temporary(dir_fd_, dir, name_, temporary_);
        if (fd_ < 0) {
            failure = errno;
            temporary_.clear();
        }
    }
    if (fd_ < 0) {
        error = path_ + ": cannot create a temporary file in " + folder_name(path, target) + ": " +
                reason(failure);
        return false;
    }
    // The temporary file is private: give it the owner, group and mode of the
    // file it replaces (the owner first, since changing it clears the
    // set-user-ID and set-group-ID bits), or the mode a new file would get.
    // An owner or group that the user cannot give (another user's file that
    // the user may write to) ends the run here: the file would otherwise
    // change hands.
    if (exists) {
        struct stat made;
        if (::fstat(fd_, &made) != 0) {
            failure = errno;
        } else if ((made.st_uid != st.st_uid || made.st_gid != st.st_gid) &&
                   ::fchown(fd_, st.st_uid, st.st_gid) != 0) {
            failure = errno;
            error = path_ + ": cannot give the new file the owner and group of the old one: " +
                    reason(failure);
        } else if (::fchmod(fd_, st.st_mode & 07777) != 0) {
            failure = errno;
        }
    } else if (::fchmod(fd_, new_file_mode()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        if (error.empty()) error = path_ + ": " + reason(failure);
        ::close(fd_);
        fd_ = -1;
        remove_temporary();
        return false;
    }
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
    SignalsHeld held;
    if (::renameat(dir_fd_, temporary_.c_str(), dir_fd_, name_.c_str()) != 0) {
        error = path_ + ": " + reason();
        return false;
    }
    clear_file_to_remove();
    temporary_.clear();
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
