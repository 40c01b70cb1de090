// SPDX-License-Identifier: Apache-2.0
// The C interface (vantrel_c.h) with output buffers of exactly the room
// given, so that AddressSanitizer reports any byte written past it.
//
// Input: byte 0 picks the conversion (bits 0-1), the policy (bit 2) and the
// mapping's direction and unit (bits 3-4); byte 1 is the output room of the
// calls (1 to 256 elements; for the coders at least the longest character,
// 3 bytes of UTF-8 or 2 of GBK); byte 2 seeds the chunk sizes; the
// rest is the text (for UTF-16 input, its bytes in pairs, host order).
//
// Checks:
//  - vantrel_convert into vantrel_max_output_length elements never fills up;
//    under VANTREL_REPLACE it reads everything.
//  - A coder fed the text in chunks, writing into buffers of the room
//    given, goes on at every call and writes the same output and counts the same replacements; under
//    VANTREL_FAIL it stops at the same bad input, with the same words from
//    vantrel_describe, which fit VANTREL_MESSAGE_MAX and are cut cleanly in
//    a smaller buffer.
//  - vantrel_map_utf8 of the text in chunks, into buffers of the room
//    given (a bigger one only when that room cannot take anything), writes
//    what one call writes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "vantrel_c.h"

using vantrel_fuzz::ExactBuffer;

namespace {

struct Run {
    std::string output;  // bytes
    std::size_t replaced = 0;
    vantrel_status status = VANTREL_INPUT_EMPTY;
    vantrel_bad_input bad{};
};

std::size_t element_in(vantrel_conversion c) { return c == VANTREL_UTF16_TO_GBK ? 2 : 1; }
std::size_t element_out(vantrel_conversion c) { return c == VANTREL_GBK_TO_UTF16 ? 2 : 1; }

void check_words(const vantrel_bad_input& bad, const std::string& expected) {
    char message[VANTREL_MESSAGE_MAX];
    const std::size_t n = vantrel_describe(&bad, message, sizeof message);
    FUZZ_CHECK(n < sizeof message && n == std::strlen(message));
    FUZZ_CHECK(expected.empty() || expected == message);
    ExactBuffer small(n / 2 + 1);
    FUZZ_CHECK(vantrel_describe(&bad, small.get(), small.size()) == n);
    FUZZ_CHECK(std::memcmp(small.get(), message, n / 2) == 0 && small.get()[n / 2] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const auto conversion = static_cast<vantrel_conversion>(data[0] & 3);
    const auto mode = (data[0] & 4) != 0 ? VANTREL_FAIL : VANTREL_REPLACE;
    const auto mapping = (data[0] & 8) != 0 ? VANTREL_T2S : VANTREL_S2T;
    const auto unit = (data[0] & 16) != 0 ? VANTREL_BY_CHARACTER : VANTREL_BY_PHRASE;
    const std::size_t room = 1 + data[1];
    const std::size_t coder_room = room < 3 ? 3 : room;
    unsigned seed = data[2];
    const std::size_t in_size = element_in(conversion);
    const std::size_t out_size = element_out(conversion);
    const std::size_t length = (size - 3) / in_size;
    const ExactBuffer text(data + 3, length * in_size);

    // The whole text in one call.
    Run whole;
    {
        const std::size_t max = vantrel_max_output_length(conversion, length);
        ExactBuffer out(max * out_size);
        vantrel_result r;
        FUZZ_CHECK(vantrel_convert(conversion, mode, text.get(), length, out.get(), max, &r,
                                   &whole.bad) == 0);
        FUZZ_CHECK(r.status != VANTREL_OUTPUT_FULL && r.written <= max && r.read <= length);
        FUZZ_CHECK(mode == VANTREL_FAIL || (r.status == VANTREL_INPUT_EMPTY && r.read == length));
        whole.output.assign(out.get(), r.written * out_size);
        whole.replaced = r.replaced;
        whole.status = r.status;
    }

    // The same text in chunks, into buffers of the room given.
    Run chunked;
    {
        vantrel_coder coder;
        FUZZ_CHECK(vantrel_coder_init(&coder, conversion, mode) == 0);
        std::size_t fed = 0;
        std::size_t done = 0;
        for (int guard = 0;; ++guard) {
            FUZZ_CHECK(guard < 1000000);
            seed = seed * 1103515245u + 12345u;
            if (fed == done && fed < length) fed += 1 + (seed >> 16) % 17;
            if (fed > length) fed = length;
            const int last = fed == length;
            ExactBuffer out(coder_room * out_size);
            const vantrel_result r = vantrel_coder_convert(
                &coder, text.get() + done * in_size, fed - done, out.get(), coder_room, last);
            FUZZ_CHECK(r.read <= fed - done && r.written <= coder_room);
            chunked.output.append(out.get(), r.written * out_size);
            chunked.replaced += r.replaced;
            done += r.read;
            if (r.status == VANTREL_OUTPUT_FULL) {
                FUZZ_CHECK(coder_room < vantrel_max_output_length(conversion, fed - done + r.read));
                FUZZ_CHECK(r.read != 0 || r.written != 0);
                continue;
            }
            if (r.status != VANTREL_INPUT_EMPTY) {
                chunked.status = r.status;
                vantrel_coder_bad_input(&coder, &chunked.bad);
                break;
            }
            FUZZ_CHECK(done == fed);
            if (last) break;
        }
    }
    FUZZ_CHECK(chunked.output == whole.output && chunked.replaced == whole.replaced);
    FUZZ_CHECK(chunked.status == whole.status);
    if (whole.status != VANTREL_INPUT_EMPTY) {
        FUZZ_CHECK(chunked.bad.offset == whole.bad.offset && chunked.bad.length == whole.bad.length);
        char message[VANTREL_MESSAGE_MAX];
        vantrel_describe(&whole.bad, message, sizeof message);
        check_words(whole.bad, "");
        check_words(chunked.bad, message);
    }

    // The UTF-8 mapping: the bytes after the header as UTF-8 text.
    const char* const utf8 = reinterpret_cast<const char*>(data + 3);
    const std::size_t n = size - 3;
    std::string mapped_whole;
    {
        ExactBuffer out(vantrel_map_utf8_max_output_length(n));
        const vantrel_result r = vantrel_map_utf8(mapping, unit, VANTREL_REPLACE, 0, utf8, n,
                                                  out.get(), out.size(), 0, nullptr);
        FUZZ_CHECK(r.status == VANTREL_INPUT_EMPTY && r.read == n && r.written <= out.size());
        mapped_whole.assign(out.get(), r.written);
    }
    std::string mapped;
    std::size_t fed = 0;
    std::size_t done = 0;
    for (int guard = 0;; ++guard) {
        FUZZ_CHECK(guard < 1000000);
        seed = seed * 1103515245u + 12345u;
        if (fed < n) fed += 1 + (seed >> 16) % 29;
        if (fed > n) fed = n;
        const int more = fed < n;
        std::size_t give = room;
        ExactBuffer out(give);
        vantrel_result r = vantrel_map_utf8(mapping, unit, VANTREL_REPLACE, done, utf8 + done,
                                            fed - done, out.get(), give, more, nullptr);
        if (r.status == VANTREL_OUTPUT_FULL && r.read == 0) {
            FUZZ_CHECK(r.written == 0);
            give = vantrel_map_utf8_max_output_length(fed - done);
            ExactBuffer bigger(give);
            r = vantrel_map_utf8(mapping, unit, VANTREL_REPLACE, done, utf8 + done, fed - done,
                                 bigger.get(), give, more, nullptr);
            FUZZ_CHECK(r.status == VANTREL_INPUT_EMPTY);
            mapped.append(bigger.get(), r.written);
        } else {
            FUZZ_CHECK(r.written <= give);
            mapped.append(out.get(), r.written);
        }
        done += r.read;
        if (!more && r.status == VANTREL_INPUT_EMPTY) break;
    }
    FUZZ_CHECK(done == n && mapped == mapped_whole);
    return 0;
}
