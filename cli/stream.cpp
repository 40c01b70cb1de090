// SPDX-License-Identifier: Apache-2.0
#include "stream.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "fd_io.h"

namespace vantrel {
namespace cli {

// strerror reads errno when called, so this must follow the failed read directly, before any other
// call can change errno.
StreamResult read_failed(const StreamEnds& ends, std::string& error) {
    error = ends.input_name + ": " + std::strerror(errno);
    return StreamResult::ReadFailed;
}

StreamResult write_failed(const StreamEnds& ends, std::string& error) {
    error = ends.output_name + ": " + std::strerror(errno);
    return StreamResult::WriteFailed;
}

// Each pass reads after the carried bytes, converts the prefix that ends on a whole character,
// writes its output, then moves the remainder to the front; only the end-of-input pass returns
// Done.
StreamResult convert_stream(const ChunkConverter& converter, const StreamEnds& ends,
                            std::size_t chunk_size, std::string& error) {
    // [carried bytes][one read of up to chunk_size][padding]
    std::vector<unsigned char> buffer(kMaxCarry + chunk_size + kPadding);
    std::vector<unsigned char> out;
    std::size_t carried = 0;
    for (;;) {
        // The read fits only while carried stays within kMaxCarry.
        const long got = read_some(ends.input_fd, buffer.data() + carried, chunk_size);
        if (got < 0) {
            return read_failed(ends, error);
        }
        const bool at_end = got == 0;
        const std::size_t size = carried + static_cast<std::size_t>(got);
        std::size_t take = size;
        if (at_end) {
            // At the end the zeroed padding follows the last bytes, and everything left, a cut-off
            // character included, is converted in one call.
            std::memset(buffer.data() + size, 0, kPadding);
        } else {
            // If 9 of 10 bytes are complete, take is 9 and one byte is carried.
            take = converter.complete_prefix(buffer.data(), size);
        }
        if (take > 0) {
            if (!converter.convert(buffer.data(), take, out)) {
                error = ends.input_name + ": the library could not convert the text";
                return StreamResult::ConvertFailed;
            }
            if (!write_all(ends.output_fd, out.data(), out.size())) {
                return write_failed(ends, error);
            }
        }
        if (at_end) return StreamResult::Done;
        // The source and destination can overlap, hence memmove.
        carried = size - take;
        std::memmove(buffer.data(), buffer.data() + take, carried);
    }
}

}  // namespace cli
}  // namespace vantrel
