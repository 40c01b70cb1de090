// SPDX-License-Identifier: Apache-2.0
#include "script_stream.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "bad_input_text.h"
#include "fd_io.h"
#include "line_position.h"

namespace vantrel {
namespace cli {
namespace {

script_mapping mapping_of(Command command) {
    return command == Command::T2s ? script_mapping::t2s : script_mapping::s2t;
}

// Reads the next chunk behind the `kept` bytes at the front of `buffer`.
// Returns the bytes now in the buffer, or -1 with errno set.
long read_behind(int fd, char* buffer, std::size_t kept, std::size_t chunk_size) {
    const long got = read_some(fd, reinterpret_cast<unsigned char*>(buffer) + kept, chunk_size);
    return got < 0 ? got : static_cast<long>(kept) + got;
}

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
            const std::size_t mapped = map_gbk_in_place(mapping_, buffer_.get(), size, unit_, !last);
            if (!write_all(ends.output_fd, reinterpret_cast<const unsigned char*>(buffer_.get()), mapped)) {
                return write_failed(ends, error);
            }
            if (last) return StreamResult::Done;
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

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::size_t count_replacements(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = text.find(kReplacement); at != std::string_view::npos;
         at = text.find(kReplacement, at + kReplacement.size())) {
        ++count;
    }
    return count;
}

class Utf8ScriptStream final : public ModernStream {
public:
    Utf8ScriptStream(Command command, map_unit unit, on_error mode, std::size_t chunk_size)
        : mapper_(mapping_of(command), unit, mode),
          mode_(mode),
          chunk_size_(chunk_size),
          buffer_(new char[map_max_kept_bytes + chunk_size]) {
        // A malformed byte becomes the three bytes of U+FFFD.
        output_.reserve(3 * (map_max_kept_bytes + chunk_size));
    }

    StreamResult convert(const StreamEnds& ends, std::string& error) override {
        mapper_.reset();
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
            output_.clear();
            std::size_t mapped = 0;
            bool failed = false;
            try {
                mapped = mapper_.map(input, output_, !last);
            } catch (const encoding_error& e) {
                failed = true;
                error = bad_input_message(ends, e.offset(), position, text_start, input, last);
                mapper_.reset();
            }
            if (mode_ == on_error::replace) {
                replaced_ += count_replacements(output_) - count_replacements(input.substr(0, mapped));
            }
            if (!write_all(ends.output_fd, reinterpret_cast<const unsigned char*>(output_.data()),
                           output_.size())) {
                return write_failed(ends, error);
            }
            if (failed) return StreamResult::ConvertFailed;
            if (last) return StreamResult::Done;
            if (mode_ == on_error::fail) position.pass(buffer_.get(), mapped);
            text_start += mapped;
            kept = size - mapped;
            std::memmove(buffer_.get(), buffer_.get() + mapped, kept);
        }
    }

private:
    // The mapper says where; the standard encoder, run from there, says what
    // the malformed sequence is, in the same words as utf8-to-gbk.
    static std::string bad_input_message(const StreamEnds& ends, std::size_t offset,
                                         const LinePosition<char>& position, std::size_t text_start,
                                         std::string_view input, bool last) {
        const std::string& name = ends.input_name;
        const LineAndByte at = position.locate(offset, input.data(), text_start);
        const std::string_view rest = input.substr(offset - text_start);
        utf8_to_gbk_encoder encoder(on_error::fail);
        char scratch[16];
        const coder_result r = encoder.convert(rest.substr(0, 4), scratch, sizeof scratch,
                                               last && rest.size() <= 4);
        if (r.status != coder_status::malformed) return bad_input_at(name, at.line, at.byte, "malformed UTF-8");
        const bad_input& e = encoder.error();
        const std::string after = bytes_after(ends.input_fd, rest.substr(e.length), last);
        return bad_input_at(name, at.line, at.byte,
                            describe_bad_input(InputKind::Utf8, e, false, after, last && e.length == rest.size()));
    }

    utf8_script_mapper mapper_;
    const on_error mode_;
    const std::size_t chunk_size_;
    const std::unique_ptr<char[]> buffer_;
    std::string output_;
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
