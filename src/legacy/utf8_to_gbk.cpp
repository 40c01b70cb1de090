// SPDX-License-Identifier: Apache-2.0
// The library's UTF-8 to GBK text.
//
// The loop stays close to the plain one: a branch per character, on ASCII
// and on each character's width from the table, so that the output
// position depends on predicted branches and not on the table lookups.
// Runs of ASCII go 16 bytes at a time and runs of five sequences go without
// per-character checks (five two-byte characters, the common case in
// Chinese text, in one branch and two stores). The last bytes, fewer than
// 64, and a text of fewer than 64 bytes go a run of ASCII or of sequences
// at a time (convert_runs). A short terminated text's end and high bits
// come from the same aligned loads (generic/terminator_search.h).
// Every character is written with its exact width, and nothing is written
// past the terminator.
//
// The long texts' loop is a kernel of every level (legacy/utf8_to_gbk_loops.h
// and src/plain, src/avx2, src/avx512).
#include <cstddef>
#include <cstring>

#include "dispatch/kernels.h"
#include "generic/code_layout.h"
#include "generic/ascii_run.h"
#include "generic/debug_check.h"
#include "generic/small_copy.h"
#include "generic/terminator_search.h"
#include "generic/unaligned.h"
#include "legacy/char_codecs.h"
#include "legacy/converters.h"
#include "legacy/utf8_to_gbk_loops.h"

namespace vantrel {
namespace codec {

using namespace utf8_to_gbk_internal;

namespace {

// A text of 1 to 63 bytes, or the last of a longer one, taken whole, and
// its terminator: the high bits of all its bytes are found at once (reading
// only inside the text), then each run of ASCII is copied in one step and
// each sequence after it converted, until the next run. The steps a
// character loop takes to find its way are most of a short call's time;
// here they are one bit scan a run.
// kTerminated: the byte at p + n is the text's terminator and nothing after
// it may be read; a sequence cut short takes zero for its missing third
// byte. Otherwise up to two bytes past the count are read, as documented.
// `high`: bit k set when the byte at p + k is 80-FF, and bit n set.
template <bool kTerminated>
VANTREL_ALWAYS_INLINE inline void convert_runs(unsigned char* o, const unsigned char* p,
                                               std::size_t n, std::uint64_t high) {
    VANTREL_DEBUG_CHECK(n >= 1 && n <= 63);
    VANTREL_DEBUG_CHECK((high >> n) == 1);
    const unsigned char* const end = p + n;
    for (;;) {
        take_run(p, o, high);
        if (p >= end) break;
        do {  // sequences while they come; each takes three bytes
            // p[1] is inside the count, or the terminator, or the
            // documented over-read.
            const unsigned char third = (kTerminated && end - p < 2) ? 0 : p[2];
            const std::uint16_t code = tables::cp936_encode(utf8_to_unit(p[0], p[1], third));
            if (code > 0xFF) {
                store_be16(o, code);
                o += 2;
            } else {
                *o++ = static_cast<unsigned char>(code);
            }
            p += 3;
            high >>= 3;
        } while (p < end && (high & 1) != 0);
        if (p >= end) break;
    }
    *o = 0;
}

template <bool kTerminated>
VANTREL_ALWAYS_INLINE inline void convert_short(unsigned char* o, const unsigned char* p,
                                                std::size_t n) {
    convert_runs<kTerminated>(o, p, n, high_bits_of(p, n) | std::uint64_t{1} << n);
}

// A text of 64 bytes or more; kept out of line, so that the short texts'
// paths save no registers. Returns 0, for a tail call.
template <bool kTerminated>
VANTREL_NOINLINE int convert_long_text(unsigned char* out, const unsigned char* in,
                                       const unsigned char* end) {
    const Cursor at = active_kernels.long_loop(Kernel::utf8_to_gbk_long)(in, end, out);
    VANTREL_DEBUG_CHECK(end - at.p < 64);
    if (at.p >= end) {
        *at.o = 0;
        return 0;
    }
    convert_short<kTerminated>(at.o, at.p, static_cast<std::size_t>(end - at.p));
    return 0;
}

// The window of a terminated text that holds its terminator, `length`
// bytes before it.
inline void convert_last_window(unsigned char* out, const unsigned char* in,
                                std::ptrdiff_t length) {
    if (length >= 64) {
        convert_long_text<true>(out, in, in + length);
        return;
    }
    if (length == 0) {
        *out = 0;
        return;
    }
    convert_short<true>(out, in, static_cast<std::size_t>(length));
}

}  // namespace

int utf8_to_gbk(unsigned char* out, const unsigned char* in, int length) {
    if (length <= 0) {
        out[0] = 0;
        return 0;
    }
    if (length >= 64) return convert_long_text<false>(out, in, in + length);
    convert_short<false>(out, in, static_cast<std::size_t>(length));
    return 0;
}

namespace {

// A terminated text of any length; kept out of line, so that the short
// texts' path saves no registers. Returns 0, for a tail call.
VANTREL_NOINLINE int convert_terminated(unsigned char* out, const unsigned char* in) {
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
            convert_last_window(o, p, static_cast<const unsigned char*>(zero) - p);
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

}  // namespace

int terminated_utf8_to_gbk(const unsigned char* in, unsigned char* out) {
#if VANTREL_HAVE_TERMINATOR_SEARCH
    // A short text: its end and its high bits from the same loads.
    std::size_t length = 0;
    std::uint64_t high = 0;
    if (find_short_text_end(in, length, high)) {
        if (length == 0) {
            *out = 0;
            return 0;
        }
        convert_runs<true>(out, in, length, high);
        return 0;
    }
#endif
    return convert_terminated(out, in);
}

}  // namespace codec
}  // namespace vantrel
