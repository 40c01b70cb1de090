// SPDX-License-Identifier: Apache-2.0
// The plain level's validating GBK to UTF-8: the character loop of
// standard/gbk_to_utf8_loop.h.
#include "dispatch/kernels.h"
#include "standard/gbk_to_utf8_loop.h"

namespace vantrel {
namespace codec {

standard::kernel_result<unsigned char, unsigned char> standard_gbk_to_utf8_plain(
    const unsigned char* in, const unsigned char* end, unsigned char* out, unsigned char* out_end,
    bool replace) {
    return standard::gbk_to_utf8_characters(in, end, out, out_end, replace);
}

standard::kernel_result<unsigned char, unsigned char> gb18030_to_utf8_plain(
    const unsigned char* in, const unsigned char* end, unsigned char* out, unsigned char* out_end,
    bool replace) {
    return standard::gbk_to_utf8_characters<standard::Gb18030>(in, end, out, out_end, replace);
}

}  // namespace codec
}  // namespace vantrel
