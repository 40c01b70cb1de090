// SPDX-License-Identifier: Apache-2.0
// The plain level's validating GBK to UTF-16: the character loop of
// standard/gbk_to_utf16_loop.h.
#include "dispatch/kernels.h"
#include "standard/gbk_to_utf16_loop.h"

namespace vantrel {
namespace codec {

standard::kernel_result<unsigned char, char16_t> standard_gbk_to_utf16_plain(
    const unsigned char* in, const unsigned char* end, char16_t* out, char16_t* out_end,
    bool replace) {
    return standard::gbk_to_utf16_characters(in, end, out, out_end, replace);
}

standard::kernel_result<unsigned char, char16_t> gb18030_to_utf16_plain(
    const unsigned char* in, const unsigned char* end, char16_t* out, char16_t* out_end,
    bool replace) {
    return standard::gbk_to_utf16_characters<standard::Gb18030>(in, end, out, out_end, replace);
}

}  // namespace codec
}  // namespace vantrel
