// SPDX-License-Identifier: Apache-2.0
// The long texts of the legacy UTF-8 to GBK calls, the same at every level:
// a counted text of 64 bytes or more, and a terminated text that is not
// short, read a window at a time. The long texts' loop is a kernel of every
// level (legacy/utf8_to_gbk_loops.h and src/plain, src/avx2, src/avx512);
// its last bytes, fewer than 64, go as a short text does
// (legacy/utf8_to_gbk_text.h). The whole calls, short texts first, are the
// kernels utf8_to_gbk_text and terminated_utf8_to_gbk_text (src/plain,
// src/avx2).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dispatch/kernels.h"
#include "generic/ascii_run.h"
#include "generic/debug_check.h"
#include "legacy/char_codecs.h"
#include "legacy/utf8_to_gbk_text.h"

namespace vantrel {
namespace codec {
namespace utf8_to_gbk_internal {

namespace {

// The last bytes of a long text, fewer than 64.
template <bool kTerminated>
void convert_last_bytes(unsigned char* o, const unsigned char* p, const unsigned char* end) {
    if (p >= end) {
        *o = 0;
        return;
    }
    const auto n = static_cast<std::size_t>(end - p);
    convert_runs<kTerminated, 2>(o, p, n, high_bits_of(p, n) | std::uint64_t{1} << n,
                                 UnitOfThreeBytes{});
}

// A text of 64 bytes or more, counted (kTerminated false) or up to its
// terminator at `end`.
template <bool kTerminated>
void convert_long_text(unsigned char* out, const unsigned char* in, const unsigned char* end) {
    const Cursor at = active_kernels.long_loop(Kernel::utf8_to_gbk_long)(in, end, out);
    VANTREL_DEBUG_CHECK(end - at.p < 64);
    convert_last_bytes<kTerminated>(at.o, at.p, end);
}

}  // namespace

int convert_long_counted(unsigned char* out, const unsigned char* in, const unsigned char* end) {
    convert_long_text<false>(out, in, end);
    return 0;
}

int convert_long_terminated(unsigned char* out, const unsigned char* in) {
    // One pass: the terminator is looked for a window at a time, and each
    // window is converted while it is in the cache (a whole-text strlen
    // first read a text of several MB twice from memory). memchr stops at
    // the terminator: nothing past it is used.
    constexpr std::size_t kWindow = 4096;
    const unsigned char* p = in;
    unsigned char* o = out;
    for (;;) {
        const void* zero = std::memchr(p, 0, kWindow);
        if (zero != nullptr) {
            // The window that holds the terminator.
            const auto* end = static_cast<const unsigned char*>(zero);
            if (end - p >= 64) {
                convert_long_text<true>(o, p, end);
            } else {
                convert_last_bytes<true>(o, p, end);
            }
            return 0;
        }
        // All but the last bytes of the window, which may hold a sequence
        // that goes on past it: the kernel stops at a character fewer than
        // 64 bytes before the window's end.
        const Cursor at = active_kernels.long_loop(Kernel::utf8_to_gbk_long)(p, p + kWindow, o);
        p = at.p;
        o = at.o;
    }
}

}  // namespace utf8_to_gbk_internal
}  // namespace codec
}  // namespace vantrel
