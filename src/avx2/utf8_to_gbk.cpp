// SPDX-License-Identifier: Apache-2.0
// UTF-8 to GBK text, AVX2-level variant of the long texts' loop: the unit of
// a sequence is one byte-swapped load (MOVBE) and one PEXT (BMI2). Chosen
// only where PEXT runs in hardware (dispatch/cpu_features.h).
#include <cstdint>

#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "generic/code_layout.h"
#include "generic/unaligned.h"
#include "legacy/utf8_to_gbk_loops.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

using namespace utf8_to_gbk_internal;

namespace {

// The unit taken by PEXT from the big-endian word at q: bits 0-3 of the
// first byte, 0-5 of the second and of the third.
VANTREL_TARGET_AVX2 VANTREL_ALWAYS_INLINE inline std::uint16_t pext_unit(const unsigned char* q) {
    return static_cast<std::uint16_t>(
        __builtin_ia32_pext_si(__builtin_bswap32(load_u32(q)), 0x0F3F3F00u));
}

}  // namespace

VANTREL_TARGET_AVX2 Cursor utf8_to_gbk_long_avx2(const unsigned char* p, const unsigned char* end,
                                                 unsigned char* o) {
    return convert_long_with(p, end, o,
                             [](const unsigned char* q) VANTREL_TARGET_AVX2 { return pext_unit(q); });
}

}  // namespace codec
}  // namespace vantrel
#endif
