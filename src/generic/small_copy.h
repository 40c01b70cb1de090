// SPDX-License-Identifier: Apache-2.0
// Exact copies and clears of a few bytes without a library call: two
// overlapping moves of the largest width that fits.
#ifndef VANTREL_GENERIC_SMALL_COPY_H
#define VANTREL_GENERIC_SMALL_COPY_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "generic/ascii_run.h"
#include "generic/debug_check.h"
#include "generic/unaligned.h"

namespace vantrel {
namespace codec {

// Copies n bytes, n at most 48; the regions must not overlap.
inline void copy_small(unsigned char* dst, const unsigned char* src, std::size_t n) {
    VANTREL_DEBUG_CHECK(n <= 48);
    if (n >= 16) {
        unsigned char head[32];
        unsigned char tail[16];
        std::memcpy(head, src, 16);
        if (n > 32) std::memcpy(head + 16, src + 16, 16);
        std::memcpy(tail, src + n - 16, 16);
        std::memcpy(dst, head, 16);
        if (n > 32) std::memcpy(dst + 16, head + 16, 16);
        std::memcpy(dst + n - 16, tail, 16);
    } else if (n >= 8) {
        const std::uint64_t head = load_u64(src);
        const std::uint64_t tail = load_u64(src + n - 8);
        store_u64(dst, head);
        store_u64(dst + n - 8, tail);
    } else if (n >= 4) {
        const std::uint32_t head = load_u32(src);
        const std::uint32_t tail = load_u32(src + n - 4);
        store_u32(dst, head);
        store_u32(dst + n - 4, tail);
    } else if (n != 0) {
        dst[0] = src[0];
        dst[n / 2] = src[n / 2];
        dst[n - 1] = src[n - 1];
    }
}

// Copies up to 63 bytes exactly (a run of ASCII of a short text); the
// regions must not overlap.
inline void copy_run(unsigned char* out, const unsigned char* in, std::size_t run) {
    if (__builtin_expect(run > 48, 0)) {
        copy16(out, in);
        copy16(out + 16, in + 16);
        copy16(out + 32, in + 32);
        copy_small(out + 48, in + 48, run - 48);
        return;
    }
    copy_small(out, in, run);
}

// The step of a short text's loop over its runs of ASCII: copies the run
// that starts at `in`, as long as the zero bits at the bottom of `high`
// (bit k: the byte at in + k is 80-FF, and one bit set past the text's
// end), and moves `in`, `out` and `high` past it.
inline void take_run(const unsigned char*& in, unsigned char*& out, std::uint64_t& high) {
    const auto run = static_cast<unsigned>(__builtin_ctzll(high));
    copy_run(out, in, run);
    in += run;
    out += run;
    high >>= run;
}

// Sets n bytes to zero, calling memset only for long runs.
inline void zero_bytes(unsigned char* dst, std::size_t n) {
    if (n > 32) {
        std::memset(dst, 0, n);
    } else if (n >= 8) {
        for (std::size_t k = 0; k + 8 < n; k += 8) store_u64(dst + k, 0);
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

#endif  // VANTREL_GENERIC_SMALL_COPY_H
