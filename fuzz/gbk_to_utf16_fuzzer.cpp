// SPDX-License-Identifier: Apache-2.0
// GB2312ToUnicode and GBKToUnicode on byte pairs.
//
// Input: the whole input is the text and its size the count; a one-byte
// input picks a count of zero or below. The input buffer holds exactly the
// 2 * (count / 2) bytes that may be read (an odd last byte is not), the
// output exactly as many bytes.
//
// Checks: each output unit, little-endian, equals Gb2312ToUnicode of its
// pair, and GBKToUnicode writes the same.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "Vantrel.h"
#include "fuzz_support.h"

using vantrel_fuzz::ExactBuffer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > INT_MAX) return 0;
    const int length = size == 1 ? vantrel_fuzz::non_positive_length(data[0])
                                 : static_cast<int>(size);
    const std::size_t pairs = length < 2 ? 0 : static_cast<std::size_t>(length / 2);

    ExactBuffer in(data, 2 * pairs);
    ExactBuffer out(2 * pairs);
    GB2312ToUnicode(out.get(), in.get(), length);
    ExactBuffer same(2 * pairs, 0x5A);
    GBKToUnicode(same.get(), in.get(), length);

    for (std::size_t k = 0; k < pairs; ++k) {
        char pair[2] = {in.get()[2 * k], in.get()[2 * k + 1]};
        unsigned short unit = 0;
        Gb2312ToUnicode(&unit, pair);
        FUZZ_CHECK(out.at(2 * k) == (unit & 0xFF));
        FUZZ_CHECK(out.at(2 * k + 1) == (unit >> 8));
    }
    if (pairs != 0) FUZZ_CHECK(std::memcmp(same.get(), out.get(), 2 * pairs) == 0);
    return 0;
}
