// SPDX-License-Identifier: Apache-2.0
// Exact copies of up to 32 bytes without a branch on the size: the AVX-512
// byte-masked load and store (AVX512BW with AVX512VL, on 32-byte registers)
// touch exactly the bytes of the mask, and bytes outside it can lie on a page
// that is not mapped. For the AVX-512 variants of the converters only
// (codec/kernels.h chooses them).
#ifndef VANTREL_CODEC_MASKED_COPY_H
#define VANTREL_CODEC_MASKED_COPY_H

#include <cstddef>

#include "codec/debug_check.h"
#include "codec/isa_target.h"

#if VANTREL_X86_VARIANTS
#include <immintrin.h>

namespace vantrel {
namespace codec {

// Copies n bytes, n at most 32; the regions must not overlap.
VANTREL_TARGET_AVX512 inline void copy_masked(unsigned char* dst, const unsigned char* src,
                                              std::size_t n) {
    VANTREL_DEBUG_CHECK(n <= 32);
    const __mmask32 mask = _bzhi_u32(~0u, static_cast<unsigned>(n));
    _mm256_mask_storeu_epi8(dst, mask, _mm256_maskz_loadu_epi8(mask, src));
}

// copy_masked as a function object, for loops that take the copy as a
// parameter.
struct CopyMasked {
    VANTREL_TARGET_AVX512 void operator()(unsigned char* dst, const unsigned char* src,
                                          std::size_t n) const {
        copy_masked(dst, src, n);
    }
};

}  // namespace codec
}  // namespace vantrel

#endif

#endif  // VANTREL_CODEC_MASKED_COPY_H
