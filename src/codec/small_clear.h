// Clearing a few bytes without a library call: overlapping moves of the
// largest width that fits.
#ifndef VANTREL_CODEC_SMALL_CLEAR_H
#define VANTREL_CODEC_SMALL_CLEAR_H

#include <cstddef>
#include <cstring>

#include "codec/unaligned.h"

namespace vantrel {
namespace codec {

// Sets n bytes to zero, calling memset only for long runs.
inline void zero_bytes(unsigned char* dst, std::size_t n) {
    if (n > 64) {
        std::memset(dst, 0, n);
    } else if (n >= 16) {
        unsigned char zeros[16] = {};
        std::memcpy(dst, zeros, 16);
        if (n > 32) std::memcpy(dst + 16, zeros, 16);
        if (n > 48) std::memcpy(dst + 32, zeros, 16);
        std::memcpy(dst + n - 16, zeros, 16);
    } else if (n >= 8) {
        store_u64(dst, 0);
        store_u64(dst + n - 8, 0);
    } else if (n >= 4) {
        store_u32(dst, 0);
        store_u32(dst + n - 4, 0);
    } else if (n != 0) {
        dst[0] = 0;
        dst[n / 2] = 0;
        dst[n - 1] = 0;
    }
}

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_CODEC_SMALL_CLEAR_H
