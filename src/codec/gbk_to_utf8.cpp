// SPDX-License-Identifier: Apache-2.0
// GBK text to the library's UTF-8: the pair table, the plain variant of the
// short texts' kernel, and every other length (one variant). The loops and
// why their wide stores are safe: gbk_to_utf8_loops.h.
#include <cstddef>

#include "codec/char_codecs.h"
#include "codec/code_layout.h"
#include "codec/converters.h"
#include "codec/gbk_to_utf8_loops.h"
#include "codec/kernels.h"

namespace vantrel {
namespace codec {
namespace gbk_to_utf8_internal {
namespace {

// Computed by the compiler from the generated decode table, so it cannot
// drift from it.
constexpr PairWords make_pair_words() {
    constexpr std::uint16_t kUnits[128 * 256] = {
#include "platform/generated/cp936_decode.inc"
    };
    PairWords table{};
    for (std::size_t k = 0; k < 128 * 256; ++k) table.word[k] = unit_to_utf8_word(kUnits[k]);
    return table;
}

}  // namespace

alignas(64) constexpr PairWords kPairWords = make_pair_words();

}  // namespace gbk_to_utf8_internal

using namespace gbk_to_utf8_internal;

VANTREL_FETCH_ALIGNED int gbk_to_utf8_short_plain(unsigned char* out, const unsigned char* in,
                                                  int length) {
    return convert_short(out, in, length, CopySmall{});
}

VANTREL_FETCH_ALIGNED int gbk_to_utf8_other(unsigned char* out, const unsigned char* in, int length) {
    // The cleared size is length + (length >> 2) + 2 with an arithmetic
    // shift: 0 bytes for -1, and nothing at all below that.
    const std::ptrdiff_t cleared =
        length < -1 ? 0 : static_cast<std::ptrdiff_t>(length) + (length >> 2) + 2;
    if (length <= 0) {
        zero_bytes(out, static_cast<std::size_t>(cleared));
        out[0] = 0;
        return 0;
    }

    const unsigned char* p = in;
    const unsigned char* const end = in + length;
    unsigned char* o = out;
    [[maybe_unused]] unsigned char* const limit = room_end(out, static_cast<std::size_t>(length));

    while (end - p >= 32) {
        const unsigned mask = high_bits16(p);
        VANTREL_DEBUG_CHECK(o + 25 <= limit);
        if (mask == 0) {
            copy16(o, p);
            p += 16;
            o += 16;
            continue;
        }
        const unsigned ascii = static_cast<unsigned>(__builtin_ctz(mask));
        if (ascii != 0) {
            copy16(o, p);
            p += ascii;
            o += ascii;
            continue;
        }
        // p is at a lead byte: the pairs run on while the bytes at even
        // offsets are lead bytes.
        const unsigned leads = ~mask & 0x5555u;
        if (leads == 0) {
            for (unsigned k = 0; k < 8; ++k) store_u32(o + 3 * k, lead_pair_word(p + 2 * k));
            p += 16;
            o += 24;
            continue;
        }
        const unsigned pairs = static_cast<unsigned>(__builtin_ctz(leads)) / 2;
        for (unsigned k = 0; k < 8; ++k) store_u32(o + 3 * k, pair_word(p + 2 * k));
        p += 2 * pairs;
        o += 3 * pairs;
    }
    // The last bytes, fewer than 32.
    const unsigned char* window = nullptr;
    const std::uint64_t bits = last_high_bits(in, static_cast<std::size_t>(length), window);
    const std::uint64_t high = bits >> (p - window) | std::uint64_t{1} << (end - p);
    o = convert_last(o, p, end, high, CopySmall{}, limit);
    *o = 0;

    // The zeros the caller may rely on: the cleared region minus what the
    // conversion wrote. Clearing after converting touches only these bytes
    // and leaves the buffer exactly as clearing first would.
    const std::ptrdiff_t written = o - out + 1;
    if (cleared > written) zero_bytes(o + 1, static_cast<std::size_t>(cleared - written));
    return static_cast<int>(o - out);
}

}  // namespace codec
}  // namespace vantrel
