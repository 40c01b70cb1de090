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

// Bit k set when byte k of the 16 at `p` is 0x80 or above.
inline unsigned high_bits16(const unsigned char* p) {
#if VANTREL_HAVE_SSE2
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(v));
#else
    // The top bit of each byte gathered into the top byte of the product.
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    constexpr std::uint64_t kGather = 0x0002040810204081ull;
    std::uint64_t lo = load_u64(p);
    std::uint64_t hi = load_u64(p + 8);
    if (!kLittleEndian) {
        lo = __builtin_bswap64(lo);
        hi = __builtin_bswap64(hi);
    }
    return static_cast<unsigned>(((lo & kHigh) * kGather) >> 56) |
           static_cast<unsigned>(((hi & kHigh) * kGather) >> 56) << 8;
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
