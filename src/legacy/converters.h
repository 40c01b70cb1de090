// SPDX-License-Identifier: Apache-2.0
// Text converters behind the exported GBK <-> UTF-8 and GBK -> UTF-16
// functions. Buffer rules are those documented in include/Vantrel.h.
#ifndef VANTREL_LEGACY_CONVERTERS_H
#define VANTREL_LEGACY_CONVERTERS_H

#include "dispatch/kernels.h"

namespace vantrel {
namespace codec {

// Counted GBK text to terminated UTF-8 (gbk_to_utf8 below): a text of 1 to
// 31 bytes, and every other length. Declared here so that the exports reach
// them without a further jump.
int gbk_to_utf8_short(unsigned char* out, const unsigned char* in, int length);
int gbk_to_utf8_other(unsigned char* out, const unsigned char* in, int length);

// Counted GBK text to terminated UTF-8; returns the bytes written before
// the terminator.
inline int gbk_to_utf8(unsigned char* out, const unsigned char* in, int length) {
    if (length > 0 && length < 32) return gbk_to_utf8_short(out, in, length);
    return gbk_to_utf8_other(out, in, length);
}

// Counted UTF-8 to terminated GBK text; returns 0, as the export does, so
// that the export is one jump to the chosen version.
inline int utf8_to_gbk(unsigned char* out, const unsigned char* in, int length) {
    return active_kernels.counted_text_call(Kernel::utf8_to_gbk_text)(out, in, length);
}

// Terminated UTF-8 to terminated GBK text; uses no byte past the terminator
// and needs none readable. Takes its arguments and returns 0 as the export
// does, so that the export is one jump to the chosen version.
inline int terminated_utf8_to_gbk(const unsigned char* in, unsigned char* out) {
    return active_kernels.terminated_text_call(Kernel::terminated_utf8_to_gbk_text)(in, out);
}

// Byte pairs of GBK text to little-endian UTF-16 units, length / 2 of them.
void gbk_to_utf16(unsigned char* out, const unsigned char* in, int length);

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_LEGACY_CONVERTERS_H
