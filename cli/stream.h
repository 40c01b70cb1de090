// SPDX-License-Identifier: Apache-2.0
// Converts one input stream in fixed-size chunks, so that memory stays flat
// whatever the input's size. A character cut off at a chunk's end is carried
// over to the next chunk; at the end of the input the last bytes are
// converted as a whole-text call would convert them. The output is the same
// for every chunk size.
#ifndef VANTREL_CLI_STREAM_H
#define VANTREL_CLI_STREAM_H

#include <cstddef>
#include <string>

#include "chunk_converters.h"

namespace vantrel {
namespace cli {

constexpr std::size_t kDefaultChunkSize = 64 * 1024;
constexpr std::size_t kMaxChunkSize = 64 * 1024 * 1024;

// Where the bytes come from and go to, with the names used in messages.
struct StreamEnds {
    int input_fd;
    const std::string& input_name;
    int output_fd;
    const std::string& output_name;
};

enum class StreamResult {
    Done,
    ReadFailed,     // the input could not be read; the output is usable
    WriteFailed,    // the output could not be written
    ConvertFailed,  // the library reported a failure
};

// A failed read of the input or write of the output: `error` names the
// file and the reason (errno), and the result says which end failed.
StreamResult read_failed(const StreamEnds& ends, std::string& error);
StreamResult write_failed(const StreamEnds& ends, std::string& error);

// On failure, `error` holds a message naming the file and the reason.
StreamResult convert_stream(const ChunkConverter& converter, const StreamEnds& ends,
                            std::size_t chunk_size, std::string& error);

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_STREAM_H
