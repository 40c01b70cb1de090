// SPDX-License-Identifier: Apache-2.0
// UTF_8ToGB2312 on counted UTF-8 and UTF_8ToGBK on terminated UTF-8.
//
// Input: the first two bytes are the bytes just past the count, present in
// the input buffer only as far as the contract lets the converter read them
// (a sequence that starts within the last two counted bytes); the rest is the
// text, its size the count. A two-byte input picks a count of zero or below.
//
// Checks: the output equals the character-by-character conversion through
// UTF_8ToUnicode and UnicodeToGB2312, in an output buffer of exactly the
// documented room; UTF_8ToGBK on the text cut at its first zero byte gives
// what UTF_8ToGB2312 gives for that text followed by zeros.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Vantrel.h"
#include "fuzz_support.h"

using vantrel_fuzz::ExactBuffer;

namespace {

// The conversion one character at a time, through the single-character
// exports; `in` holds the readable bytes.
std::string expected_gbk(const unsigned char* in, int length) {
    std::string out;
    int j = 0;
    while (j < length) {
        const unsigned char c = in[j];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++j;
            continue;
        }
        char three[3] = {static_cast<char>(c), static_cast<char>(in[j + 1]),
                         static_cast<char>(in[j + 2])};
        unsigned short unit = 0;
        UTF_8ToUnicode(&unit, three);
        char two[2] = {0, 0};
        UnicodeToGB2312(two, unit);
        const unsigned char lead = static_cast<unsigned char>(two[0]);
        out.append(two, lead >= 0x81 && lead <= 0xFE ? 2 : 1);
        j += 3;
    }
    return out;
}

// Where the walk of `length` bytes ends (length, length + 1 or length + 2),
// and whether a sequence starts at the last counted byte.
struct Walk {
    int end;
    bool starts_at_last;
};

Walk walk(const unsigned char* in, int length) {
    Walk w{0, false};
    while (w.end < length) {
        if (in[w.end] < 0x80) {
            ++w.end;
        } else {
            w.starts_at_last = w.end == length - 1;
            w.end += 3;
        }
    }
    return w;
}

void check_counted(const std::uint8_t* data, std::size_t size) {
    const std::size_t text_size = size - 2;
    const int length = text_size == 0 ? vantrel_fuzz::non_positive_length(data[0])
                                      : static_cast<int>(text_size);

    // The text followed by the two bytes past the count, for the walk.
    std::string all(reinterpret_cast<const char*>(data) + 2, text_size);
    all.push_back(static_cast<char>(data[0]));
    all.push_back(static_cast<char>(data[1]));
    const auto* bytes = reinterpret_cast<const unsigned char*>(all.data());

    const Walk w = walk(bytes, length);
    const std::size_t readable = length <= 0 ? 0 : static_cast<std::size_t>(w.end);
    ExactBuffer in(all.data(), readable);
    const std::size_t room = length <= 0 ? 1
                             : static_cast<std::size_t>(length) + (w.starts_at_last ? 2 : 1);
    ExactBuffer out(room);
    FUZZ_CHECK(UTF_8ToGB2312(out.get(), in.get(), length) == 0);

    const std::string expected = expected_gbk(bytes, length);
    FUZZ_CHECK(expected.size() < room);
    FUZZ_CHECK(std::memcmp(out.get(), expected.data(), expected.size()) == 0);
    FUZZ_CHECK(out.at(expected.size()) == 0);
}

void check_terminated(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data) + 2;
    std::size_t n = 0;
    while (n < size - 2 && text[n] != 0) ++n;

    ExactBuffer in(n + 1);
    if (n != 0) std::memcpy(in.get(), text, n);
    in.get()[n] = 0;
    ExactBuffer out(n + 2);
    FUZZ_CHECK(UTF_8ToGBK(in.get(), out.get()) == 0);

    // A sequence cut short by the terminator takes zero for its missing
    // bytes: the counted conversion of the text padded with zeros.
    std::string padded(text, n);
    padded.append(3, '\0');
    const std::string expected =
        expected_gbk(reinterpret_cast<const unsigned char*>(padded.data()), static_cast<int>(n));
    FUZZ_CHECK(expected.size() < n + 2);
    FUZZ_CHECK(std::memcmp(out.get(), expected.data(), expected.size()) == 0);
    FUZZ_CHECK(out.at(expected.size()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size - 2 > INT_MAX / 2) return 0;
    check_counted(data, size);
    check_terminated(data, size);
    return 0;
}
