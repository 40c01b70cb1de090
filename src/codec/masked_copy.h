// SPDX-License-Identifier: Apache-2.0
// Exact copies of up to 32 bytes without a branch on the size: the AVX-512
// byte-masked load and store (AVX512BW with AVX512VL, on 32-byte registers)
// touch exactly the bytes of the mask, and bytes outside it can lie on a page
// that is not mapped. Converters keep a variant that copies this way for the
// processors that have it, chosen by masked_copy_available.
#ifndef VANTREL_CODEC_MASKED_COPY_H
#define VANTREL_CODEC_MASKED_COPY_H

#include <cstddef>

namespace vantrel {
namespace codec {

// Whether copy_masked can run here; set once when the library is loaded.
// Always false where the library has no masked copy.
extern const bool masked_copy_available;

}  // namespace codec
}  // namespace vantrel

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include "codec/cpu_features.h"

#define VANTREL_HAVE_MASKED_COPY 1
#define VANTREL_TARGET_MASKED __attribute__((target("avx512f,avx512bw,avx512vl,bmi2,movbe")))

namespace vantrel {
namespace codec {

// The processor has AVX512F, AVX512BW, AVX512VL, BMI2 and MOVBE, and the
// operating system saves the AVX-512 registers (opmask and the upper halves).
inline bool detect_masked_copy() {
    const CpuFeatures f = read_cpu_features();
    constexpr unsigned kLeaf1 = 1u << 22 | 1u << 27;                        // MOVBE, OSXSAVE
    constexpr unsigned kLeaf7 = 1u << 8 | 1u << 16 | 1u << 30 | 1u << 31;  // BMI2, F, BW, VL
    if ((f.leaf1_ecx & kLeaf1) != kLeaf1 || (f.leaf7_ebx & kLeaf7) != kLeaf7) return false;
    unsigned xcr0_low = 0, xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
    constexpr unsigned kStates = 0xE6;  // SSE, AVX, opmask, ZMM upper halves, ZMM 16-31
    return (xcr0_low & kStates) == kStates;
}

// Copies n bytes, n at most 32; the regions must not overlap.
VANTREL_TARGET_MASKED inline void copy_masked(unsigned char* dst, const unsigned char* src,
                                              std::size_t n) {
    const __mmask32 mask = _bzhi_u32(~0u, static_cast<unsigned>(n));
    _mm256_mask_storeu_epi8(dst, mask, _mm256_maskz_loadu_epi8(mask, src));
}

// copy_masked as a function object, for loops that take the copy as a
// parameter.
struct CopyMasked {
    VANTREL_TARGET_MASKED void operator()(unsigned char* dst, const unsigned char* src,
                                          std::size_t n) const {
        copy_masked(dst, src, n);
    }
};

}  // namespace codec
}  // namespace vantrel

#else
#define VANTREL_HAVE_MASKED_COPY 0
#endif

#endif  // VANTREL_CODEC_MASKED_COPY_H
