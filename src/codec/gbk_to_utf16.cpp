// Byte pairs of GBK text to little-endian UTF-16 units, one unit per pair,
// whatever the pair holds: a first byte below 0x80 gives its own unit and
// its second byte is dropped. No limit on the count and no scratch: each
// unit goes straight to the output.
#include <cstddef>

#include "codec/converters.h"
#include "codec/unaligned.h"
#include "platform/codepage.h"

namespace vantrel {
namespace codec {
namespace {

// The unit of the pair stored little-endian in the 16 bits of `pair`.
inline std::uint16_t pair_unit(std::uint32_t pair) {
    const std::uint32_t first = pair & 0xFFu;
    const std::uint32_t second = pair >> 8;
    // The lookup always stays inside the table; its result is used only when
    // the first byte is a lead byte.
    const std::uint16_t looked_up =
        platform::cp936_internal::kDecode[(first & 0x7Fu) << 8 | second];
    return first < 0x80 ? static_cast<std::uint16_t>(first) : looked_up;
}

inline std::uint16_t to_little(std::uint16_t v) {
    return kLittleEndian ? v : static_cast<std::uint16_t>(v << 8 | v >> 8);
}

}  // namespace

void gbk_to_utf16(unsigned char* out, const unsigned char* in, int length) {
    if (length < 2) return;
    const std::size_t pairs = static_cast<std::size_t>(length / 2);
    std::size_t k = 0;
    // Four pairs per round: one 8-byte load, one 8-byte store.
    for (; k + 4 <= pairs; k += 4) {
        std::uint64_t w = load_u64(in + 2 * k);
        if (!kLittleEndian) w = __builtin_bswap64(w);
        const std::uint64_t units =
            std::uint64_t{pair_unit(static_cast<std::uint32_t>(w & 0xFFFF))} |
            std::uint64_t{pair_unit(static_cast<std::uint32_t>(w >> 16 & 0xFFFF))} << 16 |
            std::uint64_t{pair_unit(static_cast<std::uint32_t>(w >> 32 & 0xFFFF))} << 32 |
            std::uint64_t{pair_unit(static_cast<std::uint32_t>(w >> 48))} << 48;
        store_u64(out + 2 * k, kLittleEndian ? units : __builtin_bswap64(units));
    }
    for (; k < pairs; ++k) {
        const std::uint32_t pair = std::uint32_t{in[2 * k]} | std::uint32_t{in[2 * k + 1]} << 8;
        store_u16(out + 2 * k, to_little(pair_unit(pair)));
    }
}

}  // namespace codec
}  // namespace vantrel
