// SPDX-License-Identifier: Apache-2.0
// Whole-buffer reads and writes on file descriptors, retried on EINTR.
#ifndef VANTREL_CLI_FD_IO_H
#define VANTREL_CLI_FD_IO_H

#include <cstddef>

namespace vantrel {
namespace cli {

// Reads up to `size` bytes; returns the count (0 at end of input) or -1 with
// errno set.
long read_some(int fd, unsigned char* data, std::size_t size);

// Reads until `size` bytes are in or the input ends; returns the count, or
// -1 with errno set.
long read_full(int fd, unsigned char* data, std::size_t size);

// Writes all `size` bytes; returns false with errno set on failure.
bool write_all(int fd, const unsigned char* data, std::size_t size);

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_FD_IO_H
