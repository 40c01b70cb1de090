// SPDX-License-Identifier: Apache-2.0
#include "command.h"

#include <cstring>

namespace vantrel {
namespace cli {
namespace {

struct NamedCommand {
    const char* name;
    Command command;
};

constexpr NamedCommand kCommands[] = {
    {"gbk-to-utf8", Command::GbkToUtf8}, {"utf8-to-gbk", Command::Utf8ToGbk},
    {"gbk-to-utf16", Command::GbkToUtf16}, {"utf16-to-gbk", Command::Utf16ToGbk},
    {"s2t", Command::S2t},
    {"t2s", Command::T2s},
};

}  // namespace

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
