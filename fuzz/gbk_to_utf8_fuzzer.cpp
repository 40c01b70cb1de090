// SPDX-License-Identifier: Apache-2.0
// GB2312ToUTF_8 and GBKToUTF_8 on counted GBK text.
//
// Input: the first byte is the byte just past the count, present in the
// input buffer only when the contract lets the converter read it (a byte of
// 0x80 or above starts a character at the last counted byte); the rest is
// the text, its size the count. A one-byte input picks a count of zero or
// below instead.
//
// Checks: the output equals the character-by-character conversion through
// Gb2312ToUnicode and UnicodeToUTF_8; the result is the terminator's
// position; the cleared prefix stays zero past the terminator; GBKToUTF_8
// writes the same; a text of ASCII and valid pairs converts back unchanged.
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
std::string expected_utf8(const ExactBuffer& in, int length) {
    std::string out;
    int j = 0;
    while (j < length) {
        const unsigned char c = in.at(static_cast<std::size_t>(j));
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++j;
            continue;
        }
        char pair[2] = {static_cast<char>(c), static_cast<char>(in.at(static_cast<std::size_t>(j) + 1))};
        unsigned short unit = 0;
        Gb2312ToUnicode(&unit, pair);
        char three[3];
        UnicodeToUTF_8(three, &unit);
        out.append(three, 3);
        j += 2;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size - 1 > INT_MAX / 4) return 0;
    const unsigned char past = data[0];
    const std::size_t text_size = size - 1;
    const int length = text_size == 0 ? vantrel_fuzz::non_positive_length(past)
                                      : static_cast<int>(text_size);

    // Walk the text as the converter does: every byte of 0x80 or above takes
    // the next byte with it. `clean` means only ASCII and valid pairs.
    bool reads_past = false;
    bool clean = true;
    for (int j = 0; j < length;) {
        const unsigned char c = data[1 + j];
        if (c < 0x80) {
            ++j;
            continue;
        }
        if (j + 1 == length) {
            reads_past = true;
            clean = false;
        } else if (!vantrel_fuzz::is_valid_pair(c, data[2 + j])) {
            clean = false;
        }
        j += 2;
    }

    ExactBuffer in(text_size + (reads_past ? 1 : 0));
    if (text_size != 0) std::memcpy(in.get(), data + 1, text_size);
    if (reads_past) in.get()[text_size] = static_cast<char>(past);

    const std::size_t room =
        length <= 0 ? 2 : 3 * ((static_cast<std::size_t>(length) + 1) / 2) + 2;
    ExactBuffer out(room);
    const int written = GB2312ToUTF_8(out.get(), in.get(), length);

    const std::string expected = expected_utf8(in, length);
    FUZZ_CHECK(written >= 0 && static_cast<std::size_t>(written) == expected.size());
    FUZZ_CHECK(std::memcmp(out.get(), expected.data(), expected.size()) == 0);
    FUZZ_CHECK(out.at(static_cast<std::size_t>(written)) == 0);

    // The cleared prefix: length + length / 4 + 2 bytes (arithmetic shift).
    const long long cleared = static_cast<long long>(length) + (length >> 2) + 2;
    for (long long k = written + 1; k < cleared; ++k) {
        FUZZ_CHECK(out.at(static_cast<std::size_t>(k)) == 0);
    }

    ExactBuffer same(room, 0x5A);
    FUZZ_CHECK(GBKToUTF_8(same.get(), in.get(), length) == 0);
    FUZZ_CHECK(std::memcmp(same.get(), out.get(), static_cast<std::size_t>(written) + 1) == 0);

    if (clean && length > 0) {
        // Exactly the UTF-8 bytes as input; it ends on a whole sequence, so
        // written + 1 bytes of output suffice.
        ExactBuffer utf8(out.get(), static_cast<std::size_t>(written));
        ExactBuffer back(static_cast<std::size_t>(written) + 1);
        FUZZ_CHECK(UTF_8ToGB2312(back.get(), utf8.get(), written) == 0);
        FUZZ_CHECK(std::memcmp(back.get(), in.get(), text_size) == 0);
        FUZZ_CHECK(back.at(text_size) == 0);
    }
    return 0;
}
