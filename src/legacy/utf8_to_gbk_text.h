// SPDX-License-Identifier: Apache-2.0
// The legacy UTF-8 to GBK calls, whole (UTF_8ToGB2312 and UTF_8ToGBK): the
// short texts' paths, and the way to the long texts' loop. Compiled in each
// level's file (src/plain, src/avx2) with that level's way of reading a
// sequence's unit, as the versions of the kernels utf8_to_gbk_text and terminated_utf8_to_gbk_text:
// the exports jump to the chosen one, so that a short call pays no further
// jump for the choice.
//
// A text of fewer than 64 bytes, or the last bytes of a longer one, goes a
// run of ASCII or of sequences at a time: the high bits of all its bytes
// are found at once (reading only inside the text), then each run of ASCII
// is copied in one step and each sequence after it converted, until the
// next run. The steps a character loop takes to find its way are most of a
// short call's time; here they are one bit scan a run. A short terminated
// text's end and high bits come from the same aligned loads. Every
// character is written with its exact width, and nothing is written past
// the terminator.
#ifndef VANTREL_LEGACY_UTF8_TO_GBK_TEXT_H
#define VANTREL_LEGACY_UTF8_TO_GBK_TEXT_H

#include <cstddef>
#include <cstdint>

#include "generic/ascii_run.h"
#include "generic/code_layout.h"
#include "generic/debug_check.h"
#include "generic/small_copy.h"
#include "generic/terminator_search.h"
#include "generic/unaligned.h"
#include "legacy/char_codecs.h"
#include "tables/codepage.h"

namespace vantrel {
namespace codec {
namespace utf8_to_gbk_internal {

// The long texts, the same at every level (legacy/utf8_to_gbk.cpp): a
// counted text of 64 bytes or more, and a terminated text that is not
// short. Both return 0, for a tail call.
int convert_long_counted(unsigned char* out, const unsigned char* in, const unsigned char* end);
int convert_long_terminated(unsigned char* out, const unsigned char* in);

// The unit of the sequence at p, by bytes. For a terminated text (`end` at
// its terminator) a sequence cut short takes zero for its missing third
// byte; a counted one reads up to two bytes past the count, as documented.
template <bool kTerminated>
VANTREL_ALWAYS_INLINE inline std::uint16_t unit_by_bytes(const unsigned char* p,
                                                         const unsigned char* end) {
    const unsigned char third = (kTerminated && end - p < 2) ? 0 : p[2];
    return utf8_to_unit(p[0], p[1], third);
}

// Writes a sequence's code page code, one byte or two, and returns the
// output position after it.
VANTREL_ALWAYS_INLINE inline unsigned char* put_code_of(unsigned char* o, std::uint16_t unit) {
    const std::uint16_t code = tables::cp936_encode(unit);
    if (code > 0xFF) {
        store_be16(o, code);
        return o + 2;
    }
    *o = static_cast<unsigned char>(code);
    return o + 1;
}

// Converts a text of 1 to 63 bytes, or the last of a longer one, and writes
// its terminator. `high`: bit k set when the byte at p + k is 80-FF, and
// bit n set; for a terminated text the bits above bit n may be anything
// (generic/terminator_search.h), as no step reads them: a run ends at the
// end's bit at the latest, and a sequence is taken only before the end.
// unit_at(p) gives the unit of a sequence with more than kRoom bytes from
// its first to the end (the count, or the terminator): a level's way,
// which may read up to p[kRoom] inside a counted text and p[kRoom + 1] in a
// terminated one (the terminator at most). A sequence nearer the end goes
// by bytes.
template <bool kTerminated, std::size_t kRoom, typename UnitAt>
VANTREL_ALWAYS_INLINE inline void convert_runs(unsigned char* o, const unsigned char* p,
                                               std::size_t n, std::uint64_t high,
                                               UnitAt unit_at) {
    // A sequence of the first loop ends at the end at most, so that `high`
    // still holds the end's bit after it.
    static_assert(kRoom >= 2, "a sequence of the first loop must end inside the text");
    VANTREL_DEBUG_CHECK(n >= 1 && n <= 63);
    VANTREL_DEBUG_CHECK(((high >> n) & 1) == 1 && (kTerminated || (high >> n) == 1));
    const unsigned char* const end = p + n;
    const unsigned char* const room_end = p + (n > kRoom ? n - kRoom : 0);
    for (;;) {
        take_run(p, o, high);
        if (p >= end) break;
        // Sequences while they come, each three bytes; `high` keeps bit 0
        // at p, and its bit for the end stops the run there.
        while (p < room_end) {
            o = put_code_of(o, unit_at(p));
            p += 3;
            high >>= 3;
            if ((high & 1) == 0) goto next_run;
        }
        while (p < end && (high & 1) != 0) {
            o = put_code_of(o, unit_by_bytes<kTerminated>(p, end));
            p += 3;
            high >>= 3;
        }
        if (p >= end) break;
    next_run:;
    }
    *o = 0;
}

// The whole counted call.
template <std::size_t kRoom, typename UnitAt>
VANTREL_ALWAYS_INLINE inline int convert_counted(unsigned char* out, const unsigned char* in,
                                                 int length, UnitAt unit_at) {
    if (length <= 0) {
        out[0] = 0;
        return 0;
    }
    if (length >= 64) return convert_long_counted(out, in, in + length);
    const auto n = static_cast<std::size_t>(length);
    convert_runs<false, kRoom>(out, in, n, high_bits_of(in, n) | std::uint64_t{1} << n, unit_at);
    return 0;
}

// The whole terminated call: a short text's end and high bits from the
// same aligned loads (generic/terminator_search.h), where the machine has
// that search; any other text a window at a time.
template <std::size_t kRoom, typename UnitAt>
VANTREL_ALWAYS_INLINE inline int convert_terminated(const unsigned char* in, unsigned char* out,
                                                    UnitAt unit_at) {
#if VANTREL_HAVE_TERMINATOR_SEARCH
    std::size_t length = 0;
    std::uint64_t high = 0;
    if (find_short_text_end(in, length, high)) {
        if (length == 0) {
            *out = 0;
            return 0;
        }
        convert_runs<true, kRoom>(out, in, length, high, unit_at);
        return 0;
    }
#else
    static_cast<void>(unit_at);
#endif
    return convert_long_terminated(out, in);
}

}  // namespace utf8_to_gbk_internal
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_LEGACY_UTF8_TO_GBK_TEXT_H
