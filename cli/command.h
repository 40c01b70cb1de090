// SPDX-License-Identifier: Apache-2.0
// The tool's subcommands and their names on the command line.
#ifndef VANTREL_CLI_COMMAND_H
#define VANTREL_CLI_COMMAND_H

namespace vantrel {
namespace cli {

enum class Command {
    GbkToUtf8,
    Utf8ToGbk,
    GbkToUtf16,
    Utf16ToGbk,
    Gb18030ToUtf8,
    Utf8ToGb18030,
    Gb18030ToUtf16,
    Utf16ToGb18030,
    S2t,
    T2s
};

// The subcommand called `name`; false if there is none.
bool command_from_name(const char* name, Command* command);

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_COMMAND_H
