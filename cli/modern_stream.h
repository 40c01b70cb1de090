// SPDX-License-Identifier: Apache-2.0
// A conversion of the tool on the library's modern interface (vantrel.hpp):
// one object serves a whole run, with its buffers allocated once, and every
// input is a text of its own.
#ifndef VANTREL_CLI_MODERN_STREAM_H
#define VANTREL_CLI_MODERN_STREAM_H

#include <cstddef>
#include <string>

#include "stream.h"

namespace vantrel {
namespace cli {

class ModernStream {
public:
    virtual ~ModernStream() = default;

    // Converts one input to its end. ConvertFailed means bad input under
    // on_error::fail; `error` then reads "FILE: line L, byte B: <what>".
    virtual StreamResult convert(const StreamEnds& ends, std::string& error) = 0;

    // Characters replaced so far, over all inputs.
    std::size_t replaced() const { return replaced_; }

protected:
    std::size_t replaced_ = 0;
};

// "FILE: line L, byte B: what".
inline std::string bad_input_at(const std::string& file, std::size_t line, std::size_t byte,
                                const std::string& what) {
    return file + ": line " + std::to_string(line) + ", byte " + std::to_string(byte) + ": " + what;
}

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_MODERN_STREAM_H
