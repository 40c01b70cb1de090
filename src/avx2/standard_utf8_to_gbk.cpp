// SPDX-License-Identifier: Apache-2.0
// Standard UTF-8 to GBK, validating, AVX2 level (chosen only where PEXT runs
// in hardware): the character loop of standard/utf8_to_gbk_loop.h taking
// each three-byte sequence's code point with one PEXT.
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "standard/utf8_to_gbk_loop.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

VANTREL_TARGET_AVX2 standard::kernel_result<unsigned char, unsigned char> standard_utf8_to_gbk_avx2(
    const unsigned char* in, const unsigned char* end, unsigned char* out, unsigned char* out_end,
    bool replace) {
    return standard::utf8_to_gbk_characters(in, end, out, out_end, replace, standard::PextUnits{});
}

VANTREL_TARGET_AVX2 standard::kernel_result<unsigned char, unsigned char> utf8_to_gb18030_avx2(
    const unsigned char* in, const unsigned char* end, unsigned char* out, unsigned char* out_end,
    bool replace) {
    return standard::utf8_to_gbk_characters<standard::Gb18030>(in, end, out, out_end, replace, standard::PextUnits{});
}

}  // namespace codec
}  // namespace vantrel
#endif
