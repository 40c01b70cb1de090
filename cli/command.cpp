// SPDX-License-Identifier: Apache-2.0
#include "command.h"

#include <cstring>

namespace vantrel {
namespace cli {
namespace {

// Pairs the spelling a user types on the command line with the Command it selects.
struct NamedCommand {
    const char* name;
    Command command;
};

// The table that command_from_name searches. Names are matched exactly and case-sensitively, so
// "GBK-to-utf8" matches nothing.
constexpr NamedCommand kCommands[] = {
    {"gbk-to-utf8", Command::GbkToUtf8}, {"utf8-to-gbk", Command::Utf8ToGbk},
    {"gbk-to-utf16", Command::GbkToUtf16}, {"utf16-to-gbk", Command::Utf16ToGbk},
    {"gb18030-to-utf8", Command::Gb18030ToUtf8}, {"utf8-to-gb18030", Command::Utf8ToGb18030},
    {"gb18030-to-utf16", Command::Gb18030ToUtf16}, {"utf16-to-gb18030", Command::Utf16ToGb18030},
    {"s2t", Command::S2t},
    {"t2s", Command::T2s},
};

}  // namespace

// Scans the table with strcmp. When no name matches, it returns false and leaves *command as it
// was.
bool command_from_name(const char* name, Command* command) {
    for (const NamedCommand& c : kCommands) {
        if (std::strcmp(c.name, name) == 0) {
            *command = c.command;
            return true;
        }
    }
    return false;
}

}  // namespace cli
}  // namespace vantrel
