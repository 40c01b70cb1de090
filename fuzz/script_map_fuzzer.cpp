// SPDX-License-Identifier: Apache-2.0
// GB2312ToGBK and GBKToGB2321 on a terminated text, each on its own copy of
// exactly strlen + 1 bytes.
//
// Input: the text, cut at its first zero byte.
//
// Checks: the result is 0, or -1 with the text unchanged; the length and the
// terminator stay; the walk of code page 936 characters (a lead byte
// 0x81-0xFE with a valid trail byte is one character, every other byte one
// by itself) finds each double-byte character replaced by a double-byte
// character and every other byte unchanged; and each double-byte character
// maps as it does alone, so no neighbour changes how a character maps.
#include <cstddef>
#include <cstdint>

#include "Vantrel.h"
#include "fuzz_support.h"

using vantrel_fuzz::ExactBuffer;

namespace {

void check_mapping(int (*map)(char*), const char* text, std::size_t n) {
    ExactBuffer copy(n + 1);
    if (n != 0) std::memcpy(copy.get(), text, n);
    copy.get()[n] = 0;
    const int result = map(copy.get());
    FUZZ_CHECK(result == 0 || result == -1);
    FUZZ_CHECK(copy.at(n) == 0);
    if (result == -1) {
        FUZZ_CHECK(n == 0 || std::memcmp(copy.get(), text, n) == 0);
        return;
    }

    const auto* in = reinterpret_cast<const unsigned char*>(text);
    std::size_t j = 0;
    while (j < n) {
        if (j + 1 < n && vantrel_fuzz::is_valid_pair(in[j], in[j + 1])) {
            FUZZ_CHECK(vantrel_fuzz::is_valid_pair(copy.at(j), copy.at(j + 1)));
            ExactBuffer alone(3, 0);
            std::memcpy(alone.get(), text + j, 2);
            FUZZ_CHECK(map(alone.get()) == 0);
            FUZZ_CHECK(alone.at(0) == copy.at(j) && alone.at(1) == copy.at(j + 1) &&
                       alone.at(2) == 0);
            j += 2;
        } else {
            FUZZ_CHECK(copy.at(j) == in[j]);
            ++j;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t n = 0;
    while (n < size && text[n] != 0) ++n;
    check_mapping(GB2312ToGBK, text, n);
    check_mapping(GBKToGB2321, text, n);
    return 0;
}
