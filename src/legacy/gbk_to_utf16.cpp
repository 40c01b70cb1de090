// SPDX-License-Identifier: Apache-2.0
// Byte pairs of GBK text to little-endian UTF-16 units, one unit per pair,
// whatever the pair holds: a first byte below 0x80 gives its own unit and
// its second byte is dropped. No limit on the count and no scratch: each
// unit goes straight to the output.
#include <cstddef>

#include "dispatch/kernels.h"
#include "generic/unaligned.h"
#include "legacy/converters.h"
#include "tables/derived_tables.h"

namespace vantrel {
namespace codec {
namespace {

// The pair at p as its table index: its bytes as a little-endian word.
inline std::size_t pair_word(const unsigned char* p) {
    return kLittleEndian ? load_u16(p) : static_cast<std::size_t>(p[0] | p[1] << 8);
}

inline void store_unit(unsigned char* o, std::uint16_t unit) {
    store_u16(o, kLittleEndian ? unit : static_cast<std::uint16_t>(unit << 8 | unit >> 8));
}

// One unit per pair from the table indexed by the pair as loaded, whatever
// its first byte: one load, one lookup and one store a pair, no test.
inline void convert_pair(unsigned char* o, const unsigned char* p) {
    store_unit(o, kPairWordUnits.unit[pair_word(p)]);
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
    for (; k + 8 <= pairs; k += 8) {
        for (std::size_t j = k; j < k + 8; ++j) convert_pair(out + 2 * j, in + 2 * j);
    }
    for (; k < pairs; ++k) convert_pair(out + 2 * k, in + 2 * k);
}

}  // namespace codec
}  // namespace vantrel
