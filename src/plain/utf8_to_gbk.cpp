// SPDX-License-Identifier: Apache-2.0
// UTF-8 to GBK, the legacy form, long texts, plain level: the loop of
// legacy/utf8_to_gbk_loops.h taking each sequence's unit with shifts and
// masks.
#include "dispatch/kernels.h"
#include "generic/code_layout.h"
#include "legacy/char_codecs.h"
#include "legacy/utf8_to_gbk_loops.h"

namespace vantrel {
namespace codec {

using namespace utf8_to_gbk_internal;

Cursor utf8_to_gbk_long_plain(const unsigned char* p, const unsigned char* end, unsigned char* o) {
    return convert_long_with(p, end, o, [](const unsigned char* q) VANTREL_ALWAYS_INLINE {
        return utf8_to_unit(q[0], q[1], q[2]);
    });
}

}  // namespace codec
}  // namespace vantrel
