// SPDX-License-Identifier: Apache-2.0
#include "standard_streams.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vantrel {
namespace cli {
namespace {

struct StandIn {
    dev_t dev;
    ino_t ino;
};

StandIn g_stand_ins[3];
int g_stand_in_count = 0;

}  // namespace

bool hold_standard_descriptors() {
    bool closed[3];
    for (int fd = 0; fd <= 2; ++fd) closed[fd] = ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
    for (int fd = 0; fd <= 2; ++fd) {
        if (!closed[fd]) continue;
        // The lowest free descriptor is `fd` itself, so the pipe's read end
        // lands there. Standard input gets the write end instead, the others
        // keep the read end; the other end is closed.
        int ends[2];
        if (::pipe(ends) != 0) return false;
        const int keep = fd == 0 ? ends[1] : ends[0];
        const int other = fd == 0 ? ends[0] : ends[1];
        if (keep != fd) {
            if (::dup2(keep, fd) != fd) return false;
            ::close(keep);
        }
        if (other != fd) ::close(other);
        struct stat st;
        if (::fstat(fd, &st) != 0) return false;
        g_stand_ins[g_stand_in_count++] = StandIn{st.st_dev, st.st_ino};
    }
    return true;
}

bool is_closed_standard_stream(const struct stat& st) {
    if (!S_ISFIFO(st.st_mode)) return false;
    for (int k = 0; k < g_stand_in_count; ++k) {
        if (g_stand_ins[k].dev == st.st_dev && g_stand_ins[k].ino == st.st_ino) return true;
    }
    return false;
}

}  // namespace cli
}  // namespace vantrel
