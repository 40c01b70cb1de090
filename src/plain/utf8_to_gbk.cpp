// SPDX-License-Identifier: Apache-2.0
// UTF-8 to GBK, the legacy form, plain level: the long texts' loop of
// legacy/utf8_to_gbk_loops.h and the whole calls of
// legacy/utf8_to_gbk_text.h, taking each sequence's unit with shifts and
// masks.
#include "dispatch/kernels.h"
#include "legacy/char_codecs.h"
#include "legacy/utf8_to_gbk_loops.h"
#include "legacy/utf8_to_gbk_text.h"

namespace vantrel {
namespace codec {

using namespace utf8_to_gbk_internal;

Cursor utf8_to_gbk_long_plain(const unsigned char* p, const unsigned char* end, unsigned char* o) {
    return convert_long_with(p, end, o, UnitOfThreeBytes{});
}

// Each sequence's three bytes, inside the text but for the last one or two
// (which go by unit_by_bytes).
int utf8_to_gbk_text_plain(unsigned char* out, const unsigned char* in, int length) {
    return convert_counted<2>(out, in, length, UnitOfThreeBytes{});
}

int terminated_utf8_to_gbk_text_plain(const unsigned char* in, unsigned char* out) {
    return convert_terminated<2>(in, out, UnitOfThreeBytes{});
}

}  // namespace codec
}  // namespace vantrel
