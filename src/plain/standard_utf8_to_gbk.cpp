// SPDX-License-Identifier: Apache-2.0
// Standard UTF-8 to GBK, validating, plain level: the character loop of
// standard/utf8_to_gbk_loop.h taking the code points of three-byte
// sequences with shifts and masks.
#include "dispatch/kernels.h"
#include "standard/utf8_to_gbk_loop.h"

namespace vantrel {
namespace codec {

standard::kernel_result<unsigned char, unsigned char> standard_utf8_to_gbk_plain(
    const unsigned char* in, const unsigned char* end, unsigned char* out, unsigned char* out_end,
    bool replace) {
    return standard::utf8_to_gbk_characters(in, end, out, out_end, replace, standard::PlainUnits{});
}

standard::kernel_result<unsigned char, unsigned char> utf8_to_gb18030_plain(
    const unsigned char* in, const unsigned char* end, unsigned char* out, unsigned char* out_end,
    bool replace) {
    return standard::utf8_to_gbk_characters<standard::Gb18030>(in, end, out, out_end, replace, standard::PlainUnits{});
}

}  // namespace codec
}  // namespace vantrel
