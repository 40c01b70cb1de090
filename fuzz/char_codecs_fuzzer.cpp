// SPDX-License-Identifier: Apache-2.0
// The four single-character exports, each on buffers of exactly the size
// it reads or writes.
//
// Input: three bytes (shorter inputs are padded with zeros, longer ones cut).
//
// Checks: UTF_8ToUnicode inverts UnicodeToUTF_8, and UnicodeToUTF_8 of a
// decoded unit gives back the three bytes with their marker bits set; a pair
// that Gb2312ToUnicode decodes as a valid character encodes back to itself;
// UnicodeToGB2312 leaves the second byte alone when it writes one byte.
#include <cstddef>
#include <cstdint>

#include "Vantrel.h"
#include "fuzz_support.h"

using vantrel_fuzz::ExactBuffer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    unsigned char b[3] = {0, 0, 0};
    for (std::size_t k = 0; k < size && k < 3; ++k) b[k] = data[k];

    // Unit -> three bytes -> unit.
    std::unique_ptr<unsigned short> unit(new unsigned short(
        static_cast<unsigned short>(b[0] | (b[1] << 8))));
    ExactBuffer three(3);
    UnicodeToUTF_8(three.get(), unit.get());
    FUZZ_CHECK(three.at(0) == (0xE0 | (*unit >> 12)));
    FUZZ_CHECK(three.at(1) == (0x80 | ((*unit >> 6) & 0x3F)));
    FUZZ_CHECK(three.at(2) == (0x80 | (*unit & 0x3F)));
    std::unique_ptr<unsigned short> back(new unsigned short(0));
    FUZZ_CHECK(UTF_8ToUnicode(back.get(), three.get()) == 0);
    FUZZ_CHECK(*back == *unit);

    // Three bytes -> unit -> three bytes, marker bits aside.
    ExactBuffer bytes(b, 3);
    FUZZ_CHECK(UTF_8ToUnicode(back.get(), bytes.get()) == 0);
    UnicodeToUTF_8(three.get(), back.get());
    FUZZ_CHECK(three.at(0) == (0xE0 | (b[0] & 0x0F)));
    FUZZ_CHECK(three.at(1) == (0x80 | (b[1] & 0x3F)));
    FUZZ_CHECK(three.at(2) == (0x80 | (b[2] & 0x3F)));

    // Pair -> unit -> pair.
    ExactBuffer pair(b, 2);
    Gb2312ToUnicode(back.get(), pair.get());
    ExactBuffer encoded(2, 0x5A);
    FUZZ_CHECK(UnicodeToGB2312(encoded.get(), *back) == 0);
    if (vantrel_fuzz::is_valid_pair(b[0], b[1])) {
        FUZZ_CHECK(encoded.at(0) == b[0] && encoded.at(1) == b[1]);
    } else if (b[0] < 0x80) {
        FUZZ_CHECK(*back == b[0]);
        FUZZ_CHECK(encoded.at(0) == b[0] && encoded.at(1) == 0x5A);
    }

    // Any unit: one byte leaves the second alone, two bytes decode back.
    ExactBuffer out(2, b[2]);
    FUZZ_CHECK(UnicodeToGB2312(out.get(), *unit) == 0);
    const unsigned char lead = out.at(0);
    if (lead >= 0x81 && lead <= 0xFE) {
        Gb2312ToUnicode(back.get(), out.get());
        FUZZ_CHECK(*back == *unit);
    } else {
        FUZZ_CHECK(out.at(1) == b[2]);
    }
    return 0;
}
