// Finding runs of ASCII 16 bytes at a time: SSE2 on x86-64 (its baseline),
// a portable 8-byte-word version everywhere else.
#ifndef VANTREL_CODEC_ASCII_RUN_H
#define VANTREL_CODEC_ASCII_RUN_H

#include <cstring>

#include "codec/unaligned.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define VANTREL_HAVE_SSE2 1
#else
#define VANTREL_HAVE_SSE2 0
#endif

namespace vantrel {
namespace codec {

// Number of leading bytes below 0x80 among the 16 at `p` (16 when all are).
inline unsigned ascii_prefix16(const unsigned char* p) {
#if VANTREL_HAVE_SSE2
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(v));
    return mask == 0 ? 16u : static_cast<unsigned>(__builtin_ctz(mask));
#else
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    for (unsigned half = 0; half < 16; half += 8) {
        std::uint64_t w = load_u64(p + half) & kHigh;
        if (w != 0) {
            if (!kLittleEndian) w = __builtin_bswap64(w);
            return half + static_cast<unsigned>(__builtin_ctzll(w)) / 8;
        }
    }
    return 16u;
#endif
}

// Copies 16 bytes; the regions must not overlap.
inline void copy16(unsigned char* dst, const unsigned char* src) {
#if VANTREL_HAVE_SSE2
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
#else
    std::memcpy(dst, src, 16);
#endif
}

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_CODEC_ASCII_RUN_H
