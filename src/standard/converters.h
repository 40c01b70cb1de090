// SPDX-License-Identifier: Apache-2.0
// The validating converters behind vantrel.hpp: a text of up to 64
// elements takes the plain level's kernel at every level (the other
// levels' kernels measured slower there, bench/README.md), after the whole
// short-text steps of standard/short_texts.h (all but UTF-16 input); a
// longer one the active level's. Each is a loop as kernel.h describes
// loops: a character cut by the input's end stops it with kernel_stop::cut;
// bad input with kernel_stop::bad when not replacing, and the replacement
// (or its form) otherwise. Inline in the streaming calls, so that a short
// text's call keeps its positions in registers and makes no further call;
// a longer one calls its level's loop.
#ifndef VANTREL_STANDARD_CONVERTERS_H
#define VANTREL_STANDARD_CONVERTERS_H

#include "dispatch/kernels.h"
#include "generic/code_layout.h"
#include "standard/gb18030.h"
#include "standard/kernel.h"
#include "standard/short_texts.h"

namespace vantrel {
namespace codec {
namespace standard {

using byte_text = const unsigned char*;

VANTREL_ALWAYS_INLINE inline kernel_result<unsigned char, unsigned char> gbk_to_utf8(
    byte_text in, byte_text end, unsigned char* out, unsigned char* out_end, bool replace) {
    if (end - in <= 64) {
        return short_text_to_utf8<Gbk>(in, end, out, out_end, replace, standard_gbk_to_utf8_plain);
    }
    return active_kernels.byte_loop(Kernel::standard_gbk_to_utf8)(in, end, out, out_end, replace);
}

VANTREL_ALWAYS_INLINE inline kernel_result<unsigned char, char16_t> gbk_to_utf16(
    byte_text in, byte_text end, char16_t* out, char16_t* out_end, bool replace) {
    if (end - in <= 64) {
        return short_text_to_utf16<Gbk>(in, end, out, out_end, replace,
                                        standard_gbk_to_utf16_plain);
    }
    return active_kernels.decode_utf16_loop(Kernel::standard_gbk_to_utf16)(in, end, out, out_end,
                                                                           replace);
}

VANTREL_ALWAYS_INLINE inline kernel_result<unsigned char, unsigned char> utf8_to_gbk(
    byte_text in, byte_text end, unsigned char* out, unsigned char* out_end, bool replace) {
    if (end - in <= 64) {
        return short_text_from_utf8<Gbk>(in, end, out, out_end, replace,
                                         standard_utf8_to_gbk_plain);
    }
    return active_kernels.byte_loop(Kernel::standard_utf8_to_gbk)(in, end, out, out_end, replace);
}

VANTREL_ALWAYS_INLINE inline kernel_result<char16_t, unsigned char> utf16_to_gbk(
    const char16_t* in, const char16_t* end, unsigned char* out, unsigned char* out_end,
    bool replace) {
    if (end - in <= 64) return standard_utf16_to_gbk_plain(in, end, out, out_end, replace);
    return active_kernels.encode_utf16_loop(Kernel::standard_utf16_to_gbk)(in, end, out, out_end,
                                                                           replace);
}

VANTREL_ALWAYS_INLINE inline kernel_result<unsigned char, unsigned char> gb18030_to_utf8(
    byte_text in, byte_text end, unsigned char* out, unsigned char* out_end, bool replace) {
    if (end - in <= 64) {
        return short_text_to_utf8<Gb18030>(in, end, out, out_end, replace, gb18030_to_utf8_plain);
    }
    return active_kernels.byte_loop(Kernel::gb18030_to_utf8)(in, end, out, out_end, replace);
}

VANTREL_ALWAYS_INLINE inline kernel_result<unsigned char, char16_t> gb18030_to_utf16(
    byte_text in, byte_text end, char16_t* out, char16_t* out_end, bool replace) {
    if (end - in <= 64) {
        return short_text_to_utf16<Gb18030>(in, end, out, out_end, replace,
                                            gb18030_to_utf16_plain);
    }
    return active_kernels.decode_utf16_loop(Kernel::gb18030_to_utf16)(in, end, out, out_end,
                                                                      replace);
}

VANTREL_ALWAYS_INLINE inline kernel_result<unsigned char, unsigned char> utf8_to_gb18030(
    byte_text in, byte_text end, unsigned char* out, unsigned char* out_end, bool replace) {
    if (end - in <= 64) {
        return short_text_from_utf8<Gb18030>(in, end, out, out_end, replace,
                                             utf8_to_gb18030_plain);
    }
    return active_kernels.byte_loop(Kernel::utf8_to_gb18030)(in, end, out, out_end, replace);
}

VANTREL_ALWAYS_INLINE inline kernel_result<char16_t, unsigned char> utf16_to_gb18030(
    const char16_t* in, const char16_t* end, unsigned char* out, unsigned char* out_end,
    bool replace) {
    if (end - in <= 64) return utf16_to_gb18030_plain(in, end, out, out_end, replace);
    return active_kernels.encode_utf16_loop(Kernel::utf16_to_gb18030)(in, end, out, out_end,
                                                                      replace);
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_STANDARD_CONVERTERS_H
