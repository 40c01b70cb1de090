// SPDX-License-Identifier: Apache-2.0
// The unit of a three-byte sequence in one byte-swapped load and one PEXT
// (BMI2), for the avx2 level and the levels above it.
#ifndef VANTREL_AVX2_PEXT_UNIT_H
#define VANTREL_AVX2_PEXT_UNIT_H

#include <cstdint>

#include "dispatch/isa_target.h"
#include "generic/code_layout.h"
#include "generic/unaligned.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

// The unit taken by PEXT from the big-endian word at q: bits 0-3 of the
// first byte, 0-5 of the second and of the third. Reads four bytes.
VANTREL_TARGET_AVX2 VANTREL_ALWAYS_INLINE inline std::uint16_t pext_unit(const unsigned char* q) {
    return static_cast<std::uint16_t>(
        __builtin_ia32_pext_si(__builtin_bswap32(load_u32(q)), 0x0F3F3F00u));
}

// pext_unit as the UTF-8 to GBK loops take a sequence's unit. (Not marked
// always-inline: the compilers refuse that for a function of another target
// than the loop template it is called from; it is inlined all the same.)
struct PextUnit {
    VANTREL_TARGET_AVX2 std::uint16_t operator()(const unsigned char* q) const {
        return pext_unit(q);
    }
};

}  // namespace codec
}  // namespace vantrel
#endif

#endif  // VANTREL_AVX2_PEXT_UNIT_H
