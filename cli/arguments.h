// SPDX-License-Identifier: Apache-2.0
// The tool's command line:
//   vantrel SUBCOMMAND [-o FILE] [FILE...]
//   vantrel --help | --version
#ifndef VANTREL_CLI_ARGUMENTS_H
#define VANTREL_CLI_ARGUMENTS_H

#include <cstddef>
#include <string>
#include <vector>

#include "command.h"

namespace vantrel {
namespace cli {

struct Arguments {
    enum class Action { Convert, Help, Version };
    Action action = Action::Convert;
    Command command = Command::GbkToUtf8;
    std::string output;               // empty: standard output
    std::vector<std::string> inputs;  // empty: standard input; "-" is too
    std::size_t chunk_size = 0;       // bytes per read
};

// Returns false with a one-line message in `error` for a command line that
// the tool does not understand.
bool parse_arguments(int argc, const char* const* argv, Arguments& args, std::string& error);

// The synopsis, and the full help.
extern const char kUsage[];
extern const char kHelp[];

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_ARGUMENTS_H
