// SPDX-License-Identifier: Apache-2.0
#include "script_stream.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "bad_input_text.h"
#include "fd_io.h"
#include "line_position.h"
#include "vantrel_c.h"

namespace vantrel {
namespace cli {
namespace {

// Command::T2s selects script_mapping::t2s; every other command, s2t included, selects s2t.
script_mapping mapping_of(Command command) {
    return command == Command::T2s ? script_mapping::t2s : script_mapping::s2t;
}

// Reads the next chunk behind the `kept` bytes at the front of `buffer`.
// Returns the bytes now in the buffer, or -1 with errno set.
long read_behind(int fd, char* buffer, std::size_t kept, std::size_t chunk_size) {
    // The new bytes land after the kept ones, and the count returned includes them. With 3 bytes
    // kept and a read of 0 at the end of input, it returns 3, which the callers treat as the last
    // pass because the size equals what was kept.
    const long got = read_some(fd, reinterpret_cast<unsigned char*>(buffer) + kept, chunk_size);
    return got < 0 ? got : static_cast<long>(kept) + got;
}

// Maps GBK in place in a single buffer. A tail of bytes the mapping could not yet decide is moved
// to the front and read again with the next chunk, so the buffer is sized for map_max_kept_bytes
// of such a tail plus one whole chunk.
class GbkScriptStream final : public ModernStream {
public:
    GbkScriptStream(Command command, map_unit unit, std::size_t chunk_size)
        : mapping_(mapping_of(command)),
          unit_(unit),
          chunk_size_(chunk_size),
          buffer_(new char[map_max_kept_bytes + chunk_size]) {}

    StreamResult convert(const StreamEnds& ends, std::string& error) override {
        std::size_t kept = 0;
        for (;;) {
            const long got = read_behind(ends.input_fd, buffer_.get(), kept, chunk_size_);
            if (got < 0) {
                return read_failed(ends, error);
            }
            const auto size = static_cast<std::size_t>(got);
            const bool last = size == kept;
            // With more input to come (!last), the mapping may stop short of the end; `mapped` is
            // how many bytes at the front are final and get written. On the last pass the kept
            // bytes are mapped with nothing more to follow.
            const std::size_t mapped = map_gbk_in_place(mapping_, buffer_.get(), size, unit_, !last);
            if (!write_all(ends.output_fd, reinterpret_cast<const unsigned char*>(buffer_.get()), mapped)) {
                return write_failed(ends, error);
            }
            if (last) return StreamResult::Done;
            // Example: 4100 bytes in the buffer with 4096 mapped leave 4 kept, which are moved to
            // the front for the next read.
            kept = size - mapped;
            std::memmove(buffer_.get(), buffer_.get() + mapped, kept);
        }
    }

private:
    const script_mapping mapping_;
    const map_unit unit_;
    const std::size_t chunk_size_;
    const std::unique_ptr<char[]> buffer_;
};

// Maps UTF-8 through the C interface, which counts the replacements and
// describes a malformed sequence itself.
class Utf8ScriptStream final : public ModernStream {
public:
    Utf8ScriptStream(Command command, map_unit unit, on_error mode, std::size_t chunk_size)
        : mapping_(static_cast<vantrel_script_mapping>(mapping_of(command))),
          unit_(static_cast<vantrel_map_unit>(unit)),
          mode_(static_cast<vantrel_on_error>(mode)),
          chunk_size_(chunk_size),
          buffer_(new char[map_max_kept_bytes + chunk_size]),
          // Room for the mapping of a whole buffer: never full.
          output_size_(vantrel_map_utf8_max_output_length(map_max_kept_bytes + chunk_size)),
          output_(new char[output_size_]) {}

    // Works like the GBK stream, but the result goes to a separate output buffer. The C call
    // reports how much it read (r.read), wrote and replaced, so bytes read and bytes written need
    // not match.
    StreamResult convert(const StreamEnds& ends, std::string& error) override {
        LinePosition<char> position;
        std::size_t text_start = 0;  // offset of buffer_[0] in the text
        std::size_t kept = 0;
        for (;;) {
            const long got = read_behind(ends.input_fd, buffer_.get(), kept, chunk_size_);
            if (got < 0) {
                return read_failed(ends, error);
            }
            const auto size = static_cast<std::size_t>(got);
            const bool last = size == kept;
            const std::string_view input(buffer_.get(), size);
            vantrel_bad_input bad{};
            // Passing text_start makes bad.offset a position in the whole text rather than in this
            // buffer; the flag 1 says more input may follow.
            const vantrel_result r =
                vantrel_map_utf8(mapping_, unit_, mode_, text_start, input.data(), input.size(),
                                 output_.get(), output_size_, last ? 0 : 1, &bad);
            replaced_ += r.replaced;
            const bool failed = r.status == VANTREL_MALFORMED;
            // The write below still happens on failure, so the text mapped before the malformed
            // sequence reaches the output before the run stops.
            if (failed) error = bad_input_message(ends, bad, position, text_start, input, last);
            if (!write_all(ends.output_fd, reinterpret_cast<const unsigned char*>(output_.get()),
                           r.written)) {
                return write_failed(ends, error);
            }
            if (failed) return StreamResult::ConvertFailed;
            if (last) return StreamResult::Done;
            const std::size_t mapped = r.read;
            // Lines are counted only under VANTREL_FAIL; position must cover exactly the bytes
            // before buffer_[0] for locate() to place a later error.
            if (mode_ == VANTREL_FAIL) position.pass(buffer_.get(), mapped);
            text_start += mapped;
            kept = size - mapped;
            std::memmove(buffer_.get(), buffer_.get() + mapped, kept);
        }
    }

private:
    // Where the malformed sequence is, and what, in the same words as
    // utf8-to-gbk.
    static std::string bad_input_message(const StreamEnds& ends, const vantrel_bad_input& bad,
                                         const LinePosition<char>& position, std::size_t text_start,
                                         std::string_view input, bool last) {
        const std::string& name = ends.input_name;
        // bad.offset is a text offset, so subtracting text_start gives its index in this buffer:
        // offset 5000 with text_start 4096 is input[904].
        const LineAndByte at = position.locate(bad.offset, input.data(), text_start);
        const std::string_view rest = input.substr(bad.offset - text_start);
        bad_input e{};
        e.offset = bad.offset;
        e.length = bad.length;
        for (std::size_t k = 0; k < sizeof e.bytes; ++k) e.bytes[k] = bad.bytes[k];
        e.byte_count = bad.byte_count;
        // `after` is built from the buffer past the bad sequence, with the input descriptor and
        // `last` also passed on. The final argument marks a sequence that runs to the very end of
        // the input.
        const std::string after = bytes_after(ends.input_fd, rest.substr(e.length), last);
        return bad_input_at(name, at.line, at.byte,
                            describe_bad_input(InputKind::Utf8, e, false, after, last && e.length == rest.size()));
    }

    const vantrel_script_mapping mapping_;
    const vantrel_map_unit unit_;
    const vantrel_on_error mode_;
    const std::size_t chunk_size_;
    const std::unique_ptr<char[]> buffer_;
    const std::size_t output_size_;
    const std::unique_ptr<char[]> output_;
};

}  // namespace

std::unique_ptr<ModernStream> make_gbk_script_stream(Command command, map_unit unit,
                                                     std::size_t chunk_size) {
    return std::make_unique<GbkScriptStream>(command, unit, chunk_size);
}

std::unique_ptr<ModernStream> make_utf8_script_stream(Command command, map_unit unit, on_error mode,
                                                      std::size_t chunk_size) {
    return std::make_unique<Utf8ScriptStream>(command, unit, mode, chunk_size);
}

}  // namespace cli
}  // namespace vantrel
