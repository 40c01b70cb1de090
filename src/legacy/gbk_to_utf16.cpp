// SPDX-License-Identifier: Apache-2.0
// Byte pairs of GBK text to little-endian UTF-16 units, one unit per pair,
// whatever the pair holds: a first byte below 0x80 gives its own unit and
// its second byte is dropped. No limit on the count and no scratch: each
// unit goes straight to the output.
#include <cstddef>

#include "dispatch/kernels.h"
#include "generic/ascii_run.h"
#include "generic/unaligned.h"
#include "legacy/converters.h"
#include "tables/codepage.h"

namespace vantrel {
namespace codec {
namespace {

using tables::cp936_internal::kDecode;

// The unit of a pair whose first byte may be below 0x80. The lookup always
// stays inside the table; its result is used only for a lead byte.
inline std::uint16_t any_pair_unit(const unsigned char* p) {
    const std::uint16_t looked_up = kDecode[(p[0] & 0x7Fu) << 8 | p[1]];
    return p[0] < 0x80 ? p[0] : looked_up;
}

// The unit of a pair known to start with a lead byte: its big-endian value
// is 0x8000 or above, and the table starts at lead 0x80.
inline std::uint16_t lead_pair_unit(const unsigned char* p) {
    return kDecode[static_cast<std::ptrdiff_t>(load_be16(p)) - 0x8000];
}

inline void store_unit(unsigned char* o, std::uint16_t unit) {
    store_u16(o, kLittleEndian ? unit : static_cast<std::uint16_t>(unit << 8 | unit >> 8));
}

}  // namespace

void gbk_to_utf16(unsigned char* out, const unsigned char* in, int length) {
    if (length < 2) return;
    const std::size_t pairs = static_cast<std::size_t>(length / 2);
    std::size_t k = 0;
    // A level's kernel for the long run of the text, where it has one.
    LongLoop* const long_loop = active_kernels.long_loop(Kernel::gbk_to_utf16_long);
    if (long_loop != nullptr && pairs >= 16) {
        const Cursor at = long_loop(in, in + 2 * pairs, out);
        k = static_cast<std::size_t>(at.p - in) / 2;
    }
    // Eight pairs per round; when all eight start with lead bytes (the usual
    // case for this function's input) no pair needs the one-byte check.
    for (; k + 8 <= pairs; k += 8) {
        const unsigned char* p = in + 2 * k;
        unsigned char* o = out + 2 * k;
        if ((high_bits16(p) & 0x5555u) == 0x5555u) {
            for (unsigned j = 0; j < 8; ++j) store_unit(o + 2 * j, lead_pair_unit(p + 2 * j));
        } else {
            for (unsigned j = 0; j < 8; ++j) store_unit(o + 2 * j, any_pair_unit(p + 2 * j));
        }
    }
    for (; k < pairs; ++k) store_unit(out + 2 * k, any_pair_unit(in + 2 * k));
}

}  // namespace codec
}  // namespace vantrel
