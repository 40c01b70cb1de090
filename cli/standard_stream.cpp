// SPDX-License-Identifier: Apache-2.0
#include "standard_stream.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "bad_input_text.h"
#include "fd_io.h"
#include "line_position.h"

namespace vantrel {
namespace cli {
namespace {

// __BYTE_ORDER__ and __ORDER_LITTLE_ENDIAN__ are predefined by GCC and Clang.
constexpr bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// UTF-16 in files is little-endian; units in memory are in the host's order.
template <class Unit>
void swap_to_or_from_file_order(Unit* units, std::size_t count) {
    // Only 2-byte units are swapped, and only on big-endian hosts. A swap undoes itself (0x1234
    // becomes 0x3412 and back), so one function serves both input and output.
    if constexpr (sizeof(Unit) == 2 && !kLittleEndianHost) {
        for (std::size_t k = 0; k < count; ++k) {
            units[k] = static_cast<Unit>((units[k] >> 8) | (units[k] << 8));
        }
    }
}

// Elements per read for a read of `chunk_size` bytes.
template <class Unit>
std::size_t units_for(std::size_t chunk_size) {
    // The quotient plus one: a 4096-byte chunk gives 2049 char16_t units or 4097 chars.
    return chunk_size / sizeof(Unit) + 1;
}

// Reads a whole input through one Coder, which turns In units into Out units. UTF-16 is read or
// written as char16_t, and everything else as bytes.
template <class Coder, class In, class Out>
class CoderStream final : public ModernStream {
public:
    CoderStream(InputKind kind, on_error mode, std::size_t chunk_size,
                std::string_view replacement = "?")
        : kind_(kind),
          replacement_(replacement),
          coder_(mode),
          mode_(mode),
          chunk_bytes_(chunk_size),
          // One spare unit takes the odd byte kept from the previous read.
          in_(new In[units_for<In>(chunk_size) + 1]),
          // Room for a whole chunk's output, and a replacement for an odd
          // last byte.
          out_size_(Coder::max_output_length(units_for<In>(chunk_size)) + 4),
          out_(new Out[out_size_]) {}

    StreamResult convert(const StreamEnds& ends, std::string& error) override {
        // Each input starts from a reset coder, so nothing from the previous input is carried into
        // it.
        coder_.reset();
        LinePosition<In> position;
        std::size_t text_start = 0;  // offset of in_[0] in the text
        std::size_t kept_bytes = 0;  // of a UTF-16 unit cut by the read
        auto* const in_bytes = reinterpret_cast<unsigned char*>(in_.get());
        for (;;) {
            const long got = read_some(ends.input_fd, in_bytes + kept_bytes, chunk_bytes_);
            if (got < 0) {
                return read_failed(ends, error);
            }
            const bool last = got == 0;
            const std::size_t bytes = kept_bytes + static_cast<std::size_t>(got);
            const std::size_t units = bytes / sizeof(In);
            // Example for UTF-16: 0 kept and 4095 read give 2047 units and 1 byte kept. For byte
            // input, sizeof(In) is 1 and nothing is ever kept here.
            kept_bytes = bytes % sizeof(In);
            swap_to_or_from_file_order(in_.get(), units);

            std::basic_string_view<In> rest(in_.get(), units);
            // Every unit read is given to the coder once. output_full drops the units taken and
            // calls again; input_empty leaves for the next read with all of `rest` counted as
            // taken; any other status is bad input.
            for (;;) {
                const coder_result r = coder_.convert(rest, out_.get(), out_size_, last);
                replaced_ += r.replaced;
                // Output units go back to file order before writing; r.written counts units, not
                // bytes.
                swap_to_or_from_file_order(out_.get(), r.written);
                if (!write_all(ends.output_fd, reinterpret_cast<const unsigned char*>(out_.get()),
                               r.written * sizeof(Out))) {
                    return write_failed(ends, error);
                }
                if (r.status == coder_status::input_empty) break;
                if (r.status == coder_status::output_full) {
                    rest.remove_prefix(r.read);
                    continue;
                }
                error = bad_input_message(ends, r.status, position, text_start, units, last);
                return StreamResult::ConvertFailed;
            }
            // Lines are counted only under on_error::fail. text_start still advances in every
            // mode, since the offsets in the coder's errors are text offsets.
            if (mode_ == on_error::fail) position.pass(in_.get(), units);
            text_start += units;
            if (last) {
                if (kept_bytes == 0) return StreamResult::Done;
                return odd_last_byte(ends, position, text_start, in_bytes[bytes - 1], error);
            }
            // The odd byte was the last one read. It moves to in_bytes[0] so the next read lands
            // after it; with 4095 bytes, that is the byte at index 4094.
            if (kept_bytes != 0) in_bytes[0] = in_bytes[bytes - 1];
        }
    }

private:
    std::string bad_input_message(const StreamEnds& ends, coder_status status,
                                  const LinePosition<In>& position, std::size_t text_start,
                                  std::size_t units, bool last) const {
        const bad_input& e = coder_.error();
        const LineAndByte at = position.locate(e.offset, in_.get(), text_start);
        const std::size_t after_start = e.offset + e.length;
        std::string after;
        // The bytes after the bad sequence are gathered only for UTF-8 input, and only when the
        // sequence ends inside the units of this read.
        if (kind_ == InputKind::Utf8 && after_start >= text_start && after_start - text_start <= units) {
            const std::size_t k = after_start - text_start;
            after = bytes_after(ends.input_fd,
                                std::string_view(reinterpret_cast<const char*>(in_.get()) + k, units - k), last);
        }
        // at_end means the sequence reaches the end of the whole input.
        const bool at_end = last && after_start == text_start + units;
        std::string what = describe_bad_input(kind_, e, status == coder_status::unmappable, after, at_end);
        // A bad UTF-16 unit U+FFFE at offset 0 gets a hint about byte order added to the message.
        if (kind_ == InputKind::Utf16 && e.offset == 0 && e.code_point == 0xFFFE) {
            what += " (a byte order mark of big-endian UTF-16? the input must be UTF-16LE)";
        }
        return bad_input_at(ends.input_name, at.line, at.byte, what);
    }

    // A UTF-16 input of an odd number of bytes: its last byte is no unit.
    StreamResult odd_last_byte(const StreamEnds& ends, const LinePosition<In>& position,
                               std::size_t text_start, unsigned char byte, std::string& error) {
        // Under on_error::fail, the odd byte is placed at text_start, just past the last whole
        // unit. Otherwise it counts as one replacement and replacement_ is written in its place.
        if (mode_ == on_error::fail) {
            const LineAndByte at = position.locate(text_start, in_.get(), text_start);
            error = bad_input_at(ends.input_name, at.line, at.byte, describe_odd_byte(byte));
            return StreamResult::ConvertFailed;
        }
        ++replaced_;
        if (!write_all(ends.output_fd, reinterpret_cast<const unsigned char*>(replacement_.data()),
                       replacement_.size())) {
            return write_failed(ends, error);
        }
        return StreamResult::Done;
    }

    const InputKind kind_;
    const std::string_view replacement_;  // of an odd last byte of UTF-16 input
    Coder coder_;
    const on_error mode_;
    const std::size_t chunk_bytes_;
    const std::unique_ptr<In[]> in_;
    const std::size_t out_size_;
    const std::unique_ptr<Out[]> out_;
};

}  // namespace

// Each command picks its coder and its unit types. Utf16ToGb18030 passes its own four-byte
// replacement for an odd last byte, the others use "?", and any command not listed gets
// gbk_to_utf8_decoder.
std::unique_ptr<ModernStream> make_standard_stream(Command command, on_error mode,
                                                     std::size_t chunk_size) {
    switch (command) {
        case Command::GbkToUtf16:
            return std::make_unique<CoderStream<gbk_to_utf16_decoder, char, char16_t>>(
                InputKind::Gbk, mode, chunk_size);
        case Command::Utf8ToGbk:
            return std::make_unique<CoderStream<utf8_to_gbk_encoder, char, char>>(InputKind::Utf8,
                                                                                   mode, chunk_size);
        case Command::Utf16ToGbk:
            return std::make_unique<CoderStream<utf16_to_gbk_encoder, char16_t, char>>(
                InputKind::Utf16, mode, chunk_size);
        case Command::Gb18030ToUtf8:
            return std::make_unique<CoderStream<gb18030_to_utf8_decoder, char, char>>(
                InputKind::Gb18030, mode, chunk_size);
        case Command::Utf8ToGb18030:
            return std::make_unique<CoderStream<utf8_to_gb18030_encoder, char, char>>(
                InputKind::Utf8, mode, chunk_size);
        case Command::Gb18030ToUtf16:
            return std::make_unique<CoderStream<gb18030_to_utf16_decoder, char, char16_t>>(
                InputKind::Gb18030, mode, chunk_size);
        case Command::Utf16ToGb18030:
            return std::make_unique<CoderStream<utf16_to_gb18030_encoder, char16_t, char>>(
                InputKind::Utf16, mode, chunk_size, "\x84\x31\xA4\x37");
        default:
            return std::make_unique<CoderStream<gbk_to_utf8_decoder, char, char>>(InputKind::Gbk,
                                                                                  mode, chunk_size);
    }
}

}  // namespace cli
}  // namespace vantrel
