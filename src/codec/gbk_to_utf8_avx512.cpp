// SPDX-License-Identifier: Apache-2.0
// GBK text to the library's UTF-8, AVX-512 variant of the short texts'
// kernel: runs of ASCII copied with byte-masked moves (codec/masked_copy.h).
#include "codec/code_layout.h"
#include "codec/gbk_to_utf8_loops.h"
#include "codec/isa_target.h"
#include "codec/kernels.h"
#include "codec/masked_copy.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

using namespace gbk_to_utf8_internal;

VANTREL_TARGET_AVX512 VANTREL_FETCH_ALIGNED int gbk_to_utf8_short_avx512(unsigned char* out,
                                                                         const unsigned char* in,
                                                                         int length) {
    return convert_short(out, in, length, CopyMasked{});
}

}  // namespace codec
}  // namespace vantrel
#endif
