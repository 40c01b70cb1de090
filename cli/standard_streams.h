// SPDX-License-Identifier: Apache-2.0
// Standard input, output and error that the tool was started without.
#ifndef VANTREL_CLI_STANDARD_STREAMS_H
#define VANTREL_CLI_STANDARD_STREAMS_H

#include <sys/stat.h>

namespace vantrel {
namespace cli {

// Puts a stand-in on each of descriptors 0, 1 and 2 that is closed, so that
// no file the tool opens later takes its place (a temporary output file on
// descriptor 0 would otherwise be read as the input, and one on descriptor 2
// would receive the messages). The stand-in is one end of a pipe of its own,
// the wrong end: reading standard input or writing standard output then
// fails with "Bad file descriptor", just as on the closed descriptor.
// Returns false if a stand-in could not be put in place.
bool hold_standard_descriptors();

// True when `st` (as stat() gives it) is one of those stand-ins: the file
// was reached by a name for a closed standard stream, such as /dev/stdin,
// /dev/fd/1 or /proc/self/fd/2, and must be treated as closed. Each pipe is
// the tool's own, so no other file (/dev/null included) is mistaken for one.
bool is_closed_standard_stream(const struct stat& st);

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_STANDARD_STREAMS_H
