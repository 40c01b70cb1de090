// SPDX-License-Identifier: Apache-2.0
// File names and command-line words as the tool's messages show them.
#ifndef VANTREL_CLI_SHOWN_NAME_H
#define VANTREL_CLI_SHOWN_NAME_H

#include <string>
#include <string_view>

namespace vantrel {
namespace cli {

// `name` with its control characters escaped as `ls -b` shows them, so that
// a name can neither split a message nor send the terminal an escape
// sequence: \a \b \t \n \v \f \r, any other byte below 20 and 7F as \xHH
// (ESC is \x1b), the C1 controls of UTF-8 (C2 80 to C2 9F) as \xc2\xHH, and
// a backslash as \\ so that the escapes read back unambiguously. Every other
// byte is shown as it is: UTF-8 names, and names in other encodings (GBK),
// are left for the terminal to show.
std::string shown_name(std::string_view name);

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_SHOWN_NAME_H
