// SPDX-License-Identifier: Apache-2.0
#include "standard_streams.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vantrel {
namespace cli {

bool hold_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is `fd` itself.
        const int stand_in = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (stand_in != fd) {
            if (stand_in >= 0) ::close(stand_in);
            return false;
        }
    }
    return true;
}

}  // namespace cli
}  // namespace vantrel
