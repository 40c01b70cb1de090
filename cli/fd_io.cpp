// SPDX-License-Identifier: Apache-2.0
#include "fd_io.h"

#include <cerrno>

#include <unistd.h>

namespace vantrel {
namespace cli {

long read_some(int fd, unsigned char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, data, size);
        // A read that a signal interrupts (EINTR) is retried. Any other failure returns -1, with
        // errno as read set it.
        if (got >= 0 || errno != EINTR) return static_cast<long>(got);
    }
}

long read_full(int fd, unsigned char* data, std::size_t size) {
    std::size_t have = 0;
    while (have < size) {
        const long got = read_some(fd, data + have, size - have);
        // An error after some bytes have arrived still returns -1, and those bytes are not
        // counted.
        if (got < 0) return -1;
        // End of input stops early with a short count: asking for 3 bytes when 1 remains returns
        // 1.
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    return static_cast<long>(have);
}

bool write_all(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop advances past them until every byte
        // is written.
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace cli
}  // namespace vantrel
