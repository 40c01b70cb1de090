// SPDX-License-Identifier: Apache-2.0
// UTF-8 to GBK text, AVX2-level variants: the long texts' loop and the
// whole calls (legacy/utf8_to_gbk_loops.h, legacy/utf8_to_gbk_text.h) with
// the unit of a sequence taken by one byte-swapped load and one PEXT
// (BMI2). A short terminated text's end is found as at the plain level:
// aligned 32-byte blocks took the 28-byte call no faster and texts of 1 to
// 11 bytes up to 6% slower (256-bit registers: vzeroupper and a stack
// frame). Chosen only where PEXT runs in hardware (dispatch/cpu_features.h).
#include "avx2/pext_unit.h"
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "legacy/utf8_to_gbk_loops.h"
#include "legacy/utf8_to_gbk_text.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

using namespace utf8_to_gbk_internal;

VANTREL_TARGET_AVX2 Cursor utf8_to_gbk_long_avx2(const unsigned char* p, const unsigned char* end,
                                                 unsigned char* o) {
    return convert_long_with(p, end, o, PextUnit{});
}

// PEXT reads four bytes: the fourth inside the count, or the terminator.
VANTREL_TARGET_AVX2 int utf8_to_gbk_text_avx2(unsigned char* out, const unsigned char* in,
                                              int length) {
    return convert_counted<3>(out, in, length, PextUnit{});
}

VANTREL_TARGET_AVX2 int terminated_utf8_to_gbk_text_avx2(const unsigned char* in,
                                                         unsigned char* out) {
    return convert_terminated<2>(in, out, PextUnit{});
}

}  // namespace codec
}  // namespace vantrel
#endif
