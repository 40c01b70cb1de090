// SPDX-License-Identifier: Apache-2.0
// The tool's command line:
//   vantrel SUBCOMMAND [OPTION...] [FILE...]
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
    bool replace = false;             // -r: replace bad input, count it
    bool three_byte = false;          // the legacy three-byte UTF-8 form
    bool bom = false;                 // gbk-to-utf16, gb18030-to-utf16: FF FE first
    bool characters = false;          // s2t, t2s: by character, not phrase
    bool utf8 = false;                // s2t, t2s: standard UTF-8 text
};

// Returns false with a one-line message in `error` for a command line that
// the tool does not understand.
bool parse_arguments(int argc, const char* const* argv, Arguments& args, std::string& error);

// The synopsis, and the full help (which leaves out --chunk-size, an
// option for the tests).
extern const char kUsage[];
extern const char kHelp[];

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_ARGUMENTS_H
