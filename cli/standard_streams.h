// SPDX-License-Identifier: Apache-2.0
// Standard input, output and error that the tool was started without.
#ifndef VANTREL_CLI_STANDARD_STREAMS_H
#define VANTREL_CLI_STANDARD_STREAMS_H

namespace vantrel {
namespace cli {

// Puts a stand-in on each of descriptors 0, 1 and 2 that is closed, so that
// no file the tool opens later takes its place (a temporary output file on
// descriptor 0 would otherwise be read as the input, and one on descriptor 2
// would receive the messages). The stand-in is /dev/null opened the wrong way
// round: reading standard input or writing standard output then fails with
// "Bad file descriptor", just as on the closed descriptor. Returns false if
// a stand-in could not be opened.
bool hold_standard_descriptors();

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_STANDARD_STREAMS_H
