// SPDX-License-Identifier: Apache-2.0
// What the tool says about the first bad input of a strict conversion, for
// example "invalid GBK sequence 81 20", "malformed UTF-8 C0 80" or
// "U+1F600 has no GBK form".
#ifndef VANTREL_CLI_BAD_INPUT_TEXT_H
#define VANTREL_CLI_BAD_INPUT_TEXT_H

#include <string>
#include <string_view>

#include "vantrel.hpp"

namespace vantrel {
namespace cli {

enum class InputKind { Gbk, Utf8, Utf16, Gb18030 };

// `error` as the library's coder reported it (`unmappable` for a character
// with no GBK form, else malformed input); `after` holds the input bytes
// that follow the bad sequence, as far as they are at hand (used to show
// the rest of a malformed UTF-8 sequence); `at_end` tells that the bad
// sequence runs to the end of the input.
std::string describe_bad_input(InputKind kind, const bad_input& error, bool unmappable,
                               std::string_view after, bool at_end);

// The bytes after a bad UTF-8 sequence that describe_bad_input shows, at
// most this many: when fewer are at hand and the input goes on, read up to
// this many more (the run ends there anyway), so that the message does not
// depend on where a chunk ended.
constexpr std::size_t kBytesShownAfter = 3;
std::string bytes_after(int fd, std::string_view at_hand, bool input_ended);

// A byte left over at the end of UTF-16 input.
std::string describe_odd_byte(unsigned char byte);

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_BAD_INPUT_TEXT_H
