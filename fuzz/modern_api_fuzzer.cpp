// SPDX-License-Identifier: Apache-2.0
// The modern interface (vantrel.hpp): the four whole-text functions and the
// four streaming objects, on the same bytes read as GBK, as UTF-8 and as
// UTF-16 (little-endian byte pairs).
//
// Input: the first two bytes seed the chunking; the rest is the text.
//
// Checks, for each input kind:
// - on_error::replace never throws, and its UTF-8 output is well formed;
// - the streaming object over the text cut into chunks of pseudo-random
//   sizes, writing into output buffers of pseudo-random sizes (each chunk
//   and each buffer a heap block of exactly its size), gives the whole-text
//   output and count of replacements, and under on_error::fail the same
//   error offset;
// - on_error::fail throws exactly where replace first substitutes: the text
//   before the offset converts without replacement to the output's start,
//   and the replacement comes next; without an error the output is the same
//   as under replace;
// - a text with nothing replaced converts back to itself (a leading byte
//   order mark aside).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "vantrel.hpp"

using vantrel::coder_status;
using vantrel::on_error;
using vantrel_fuzz::ExactBuffer;

namespace {

// A small deterministic generator for chunk and buffer sizes.
struct Sizes {
    std::uint32_t state;
    std::size_t next(std::size_t limit) {
        state = state * 1103515245u + 12345u;
        return 1 + (state >> 8) % limit;
    }
};

bool well_formed_utf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else {
            return false;  // nothing here writes four-byte forms
        }
        if (i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char b = static_cast<unsigned char>(s[i + k]);
            if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

template <class Out>
struct Run {
    Out output;
    std::size_t replaced = 0;
    coder_status status = coder_status::input_empty;
    std::size_t error_offset = 0;
};

// The streaming object over `input` in chunks, into small exact buffers.
template <class Coder, class Out, class In>
Run<Out> stream(const In& input, on_error mode, Sizes sizes) {
    using InChar = typename In::value_type;
    using OutChar = typename Out::value_type;
    Coder coder(mode);
    Run<Out> run;
    std::size_t start = 0;
    const std::size_t max_chunk = sizes.next(4) == 1 ? input.size() + 1 : 1 + sizes.next(70);
    for (;;) {
        const std::size_t n = std::min(input.size() - start, sizes.next(max_chunk));
        const bool last = start + n == input.size();
        ExactBuffer chunk(input.data() + start, n * sizeof(InChar));
        std::basic_string_view<InChar> rest(reinterpret_cast<const InChar*>(chunk.get()), n);
        for (;;) {
            // Fuzz inputs are small: the worst case stays far below 2^20.
            const std::size_t room = sizes.next(3) == 1
                                         ? std::min<std::size_t>(Coder::max_output_length(rest.size()), 1 << 20)
                                         : sizes.next(90);
            ExactBuffer out(room * sizeof(OutChar));
            const vantrel::coder_result r =
                coder.convert(rest, reinterpret_cast<OutChar*>(out.get()), room, last);
            FUZZ_CHECK(r.read <= rest.size() && r.written <= room);
            run.output.append(reinterpret_cast<const OutChar*>(out.get()), r.written);
            run.replaced += r.replaced;
            rest.remove_prefix(r.read);
            if (r.status == coder_status::output_full) {
                // Only a character too large for the room left stops it.
                FUZZ_CHECK(room < Coder::max_output_length(rest.size() + r.read) && room - r.written < 3);
                continue;
            }
            if (r.status != coder_status::input_empty) {
                FUZZ_CHECK(mode == on_error::fail);
                run.status = r.status;
                run.error_offset = coder.error().offset;
                return run;
            }
            FUZZ_CHECK(rest.empty());
            break;
        }
        start += n;
        if (last) return run;
    }
}

// Whole-text conversion under on_error::fail: the output, or the offset.
template <class Out, class In, class Whole>
bool fails(Whole whole, const In& input, Out& out, std::size_t& offset) {
    try {
        out = whole(input, on_error::fail);
        return false;
    } catch (const vantrel::encoding_error& e) {
        offset = e.offset();
        return true;
    }
}

// One input kind: Coder is the streaming object of Whole; `replacement` is
// what one bad input becomes in the output.
template <class Coder, class Out, class In, class Whole>
void check_kind(const In& input, Whole whole, const Out& replacement, Sizes sizes) {
    const Out out = whole(input, on_error::replace);

    const Run<Out> chunked = stream<Coder, Out>(input, on_error::replace, sizes);
    FUZZ_CHECK(chunked.output == out);
    FUZZ_CHECK(chunked.status == coder_status::input_empty);

    Out strict;
    std::size_t offset = 0;
    const Run<Out> chunked_strict = stream<Coder, Out>(input, on_error::fail, sizes);
    if (!fails(whole, input, strict, offset)) {
        FUZZ_CHECK(strict == out);
        FUZZ_CHECK(chunked.replaced == 0);
        FUZZ_CHECK(chunked_strict.status == coder_status::input_empty);
        FUZZ_CHECK(chunked_strict.output == out);
        return;
    }
    FUZZ_CHECK(offset < input.size());
    FUZZ_CHECK(chunked.replaced >= 1);
    FUZZ_CHECK(chunked_strict.status != coder_status::input_empty);
    FUZZ_CHECK(chunked_strict.error_offset == offset);
    // The text before the bad input converts cleanly to the start of the
    // replaced output, and the replacement follows it.
    Out before;
    std::size_t ignored = 0;
    FUZZ_CHECK(!fails(whole, input.substr(0, offset), before, ignored));
    FUZZ_CHECK(chunked_strict.output == before);
    FUZZ_CHECK(out.compare(0, before.size(), before) == 0);
    FUZZ_CHECK(out.compare(before.size(), replacement.size(), replacement) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const Sizes sizes{static_cast<std::uint32_t>(data[0] | data[1] << 8)};
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    // As GBK.
    const auto to_utf8 = [](const std::string& in, on_error m) { return vantrel::gbk_to_utf8(in, m); };
    const auto to_utf16 = [](const std::string& in, on_error m) { return vantrel::gbk_to_utf16(in, m); };
    const std::string fffd = "\xEF\xBF\xBD";
    check_kind<vantrel::gbk_to_utf8_decoder, std::string>(text, to_utf8, fffd, sizes);
    const std::string utf8 = vantrel::gbk_to_utf8(text);
    FUZZ_CHECK(well_formed_utf8(utf8));
    check_kind<vantrel::gbk_to_utf16_decoder, std::u16string>(
        text, to_utf16, std::u16string(1, u'\uFFFD'), sizes);
    if (utf8.find(fffd) == std::string::npos) {
        FUZZ_CHECK(vantrel::utf8_to_gbk(utf8, on_error::fail) == text);
        FUZZ_CHECK(vantrel::utf16_to_gbk(vantrel::gbk_to_utf16(text), on_error::fail) == text);
    }

    // As UTF-8.
    const auto from_utf8 = [](const std::string& in, on_error m) { return vantrel::utf8_to_gbk(in, m); };
    check_kind<vantrel::utf8_to_gbk_encoder, std::string>(text, from_utf8, std::string("?"), sizes);
    std::string gbk;
    std::size_t offset = 0;
    if (!fails(from_utf8, text, gbk, offset)) {
        const bool bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
        FUZZ_CHECK(vantrel::gbk_to_utf8(gbk, on_error::fail) == text.substr(bom ? 3 : 0));
    }

    // As UTF-16: little-endian byte pairs.
    std::u16string units;
    for (std::size_t k = 0; k + 1 < text.size(); k += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[k]) |
                                              static_cast<unsigned char>(text[k + 1]) << 8));
    }
    const auto from_utf16 = [](const std::u16string& in, on_error m) { return vantrel::utf16_to_gbk(in, m); };
    check_kind<vantrel::utf16_to_gbk_encoder, std::string>(units, from_utf16, std::string("?"), sizes);
    if (!fails(from_utf16, units, gbk, offset)) {
        const bool bom = !units.empty() && units[0] == 0xFEFF;
        FUZZ_CHECK(vantrel::gbk_to_utf16(gbk, on_error::fail) == units.substr(bom ? 1 : 0));
    }
    return 0;
}
