// SPDX-License-Identifier: Apache-2.0
// One converter per subcommand, each in two steps that the streaming loop
// calls for every chunk: where the chunk may end without cutting a character
// in two, and the conversion of that complete prefix through the library's
// exports.
#ifndef VANTREL_CLI_CHUNK_CONVERTERS_H
#define VANTREL_CLI_CHUNK_CONVERTERS_H

#include <cstddef>
#include <vector>

#include "command.h"

namespace vantrel {
namespace cli {

// A character left incomplete at a chunk's end is at most this long: two
// bytes of a three-byte sequence.
constexpr std::size_t kMaxCarry = 2;

// Zero bytes that follow the input of a conversion. At the end of the input
// they stand in for the bytes a cut-off last character would read, exactly
// as for a terminated text handed to the library in one call.
constexpr std::size_t kPadding = 2;

struct ChunkConverter {
    // The length of the longest prefix of data[0, size) that ends between
    // two characters, given that data starts at a character and more input
    // follows.
    std::size_t (*complete_prefix)(const unsigned char* data, std::size_t size);

    // Converts data[0, size) into `out` (resized to the bytes written).
    // Reads past `size` only when the input ends in a cut-off character,
    // which the streaming loop allows only at the end of the input, where
    // kPadding zero bytes follow. Returns false only when the library
    // reports a failure.
    bool (*convert)(unsigned char* data, std::size_t size, std::vector<unsigned char>& out);
};

const ChunkConverter& chunk_converter(Command command);

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_CHUNK_CONVERTERS_H
