// SPDX-License-Identifier: Apache-2.0
// The plain level's validating UTF-16 to GBK: the character loop of
// standard/utf16_to_gbk_loop.h.
#include "dispatch/kernels.h"
#include "standard/utf16_to_gbk_loop.h"

namespace vantrel {
namespace codec {

standard::kernel_result<char16_t, unsigned char> standard_utf16_to_gbk_plain(
    const char16_t* in, const char16_t* end, unsigned char* out, unsigned char* out_end,
    bool replace) {
    return standard::utf16_to_gbk_characters(in, end, out, out_end, replace);
}

standard::kernel_result<char16_t, unsigned char> utf16_to_gb18030_plain(
    const char16_t* in, const char16_t* end, unsigned char* out, unsigned char* out_end,
    bool replace) {
    return standard::utf16_to_gbk_characters<standard::Gb18030>(in, end, out, out_end, replace);
}

}  // namespace codec
}  // namespace vantrel
