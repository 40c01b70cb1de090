// SPDX-License-Identifier: Apache-2.0
// The tool's s2t and t2s on the library's mapping (vantrel.hpp): GBK text
// mapped in place, or standard UTF-8 text, by phrase or by character. A
// phrase that runs across a chunk's end maps as in one call: the mapping
// stops before the bytes that the next chunk could still change, and they
// are given again in front of it.
#ifndef VANTREL_CLI_SCRIPT_STREAM_H
#define VANTREL_CLI_SCRIPT_STREAM_H

#include <cstddef>
#include <memory>

#include "command.h"
#include "modern_stream.h"
#include "vantrel.hpp"

namespace vantrel {
namespace cli {

// GBK text (never bad input: bytes that are no character pass through).
std::unique_ptr<ModernStream> make_gbk_script_stream(Command command, map_unit unit,
                                                     std::size_t chunk_size);

// Standard UTF-8 text: malformed UTF-8 stops the run under on_error::fail,
// and becomes U+FFFD (counted) under on_error::replace; characters that GBK
// does not hold pass through unchanged.
std::unique_ptr<ModernStream> make_utf8_script_stream(Command command, map_unit unit, on_error mode,
                                                      std::size_t chunk_size);

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_SCRIPT_STREAM_H
