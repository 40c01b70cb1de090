// SPDX-License-Identifier: Apache-2.0
// The tool's standard conversions (GBK and GB18030 to and from standard
// UTF-8 and UTF-16LE) on the library's streaming decoders and encoders. Strict by
// default: the first bad input ends the conversion with a message that
// gives its line and byte; with on_error::replace everything is converted
// and the replacements counted.
#ifndef VANTREL_CLI_STANDARD_STREAM_H
#define VANTREL_CLI_STANDARD_STREAM_H

#include <cstddef>
#include <memory>

#include "command.h"
#include "modern_stream.h"
#include "vantrel.hpp"

namespace vantrel {
namespace cli {

// The conversion for `command` (GbkToUtf8, Utf8ToGbk, GbkToUtf16,
// Utf16ToGbk or their GB18030 counterparts), reading `chunk_size` bytes at a time.
std::unique_ptr<ModernStream> make_standard_stream(Command command, on_error mode,
                                                   std::size_t chunk_size);

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_STANDARD_STREAM_H
