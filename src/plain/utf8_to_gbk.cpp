// SPDX-License-Identifier: Apache-2.0
// UTF-8 to GBK, the legacy form, plain level: the long texts' loop of
// legacy/utf8_to_gbk_loops.h and the whole calls of
// legacy/utf8_to_gbk_text.h, taking each sequence's unit with shifts and
// masks, and a short terminated text's end from aligned 16-byte blocks.
#include <cstddef>
#include <cstdint>

#include "dispatch/kernels.h"
#include "generic/code_layout.h"
#include "generic/terminator_search.h"
#include "legacy/char_codecs.h"
#include "legacy/utf8_to_gbk_loops.h"
#include "legacy/utf8_to_gbk_text.h"

namespace vantrel {
namespace codec {

using namespace utf8_to_gbk_internal;

Cursor utf8_to_gbk_long_plain(const unsigned char* p, const unsigned char* end, unsigned char* o) {
    return convert_long_with(p, end, o, [](const unsigned char* q) VANTREL_ALWAYS_INLINE {
        return utf8_to_unit(q[0], q[1], q[2]);
    });
}

// Each sequence's three bytes, inside the text but for the last one or two
// (which go by unit_by_bytes).
int utf8_to_gbk_text_plain(unsigned char* out, const unsigned char* in, int length) {
    return convert_counted<2>(out, in, length, [](const unsigned char* p) VANTREL_ALWAYS_INLINE {
        return utf8_to_unit(p[0], p[1], p[2]);
    });
}

int terminated_utf8_to_gbk_text_plain(const unsigned char* in, unsigned char* out) {
    return convert_terminated<2>(
        in, out,
        [](const unsigned char* p) VANTREL_ALWAYS_INLINE { return utf8_to_unit(p[0], p[1], p[2]); },
        [](const unsigned char* text, std::size_t& length, std::uint64_t& high)
            VANTREL_ALWAYS_INLINE {
#if VANTREL_HAVE_TERMINATOR_SEARCH
                return find_short_text_end(text, length, high);
#else
                static_cast<void>(text), static_cast<void>(length), static_cast<void>(high);
                return false;
#endif
            });
}

}  // namespace codec
}  // namespace vantrel
