// SPDX-License-Identifier: Apache-2.0
// The portable loops of UTF-8 to GBK text, shared by the levels' kernels
// (src/plain, src/avx2 and src/avx512's utf8_to_gbk.cpp): the long texts'
// loop, compiled in each with its own way of reading a sequence's unit.
//
// The loop stays close to the plain one: a branch per character, on ASCII
// and on each character's width from the table, so that the output
// position depends on predicted branches and not on the table lookups.
// Runs of ASCII go 16 bytes at a time and runs of five sequences go without
// per-character checks (five two-byte characters, the common case in
// Chinese text, in one branch and two stores).
#ifndef VANTREL_LEGACY_UTF8_TO_GBK_LOOPS_H
#define VANTREL_LEGACY_UTF8_TO_GBK_LOOPS_H

#include <cstdint>

#include "dispatch/kernels.h"
#include "generic/ascii_run.h"
#include "generic/code_layout.h"
#include "generic/debug_check.h"
#include "generic/unaligned.h"
#include "tables/codepage.h"

namespace vantrel {
namespace codec {
namespace utf8_to_gbk_internal {

// Writes a code page code, one byte or two, and returns the output position
// after it.
inline unsigned char* put_code(unsigned char* o, std::uint16_t code) {
    if (code > 0xFF) *o++ = static_cast<unsigned char>(code >> 8);
    *o++ = static_cast<unsigned char>(code);
    return o;
}

// Writes the code page bytes of `unit`, one or two, and returns the output
// position after them.
inline unsigned char* put_unit(unsigned char* o, std::uint16_t unit) {
    return put_code(o, tables::cp936_encode(unit));
}

// Writes the first four of `code`, all two-byte codes, as one 8-byte store.
inline unsigned char* put_four_pairs(unsigned char* o, const std::uint16_t* code) {
    std::uint64_t bytes = std::uint64_t{code[0]} << 48 | std::uint64_t{code[1]} << 32 |
                          std::uint64_t{code[2]} << 16 | code[3];
    if (kLittleEndian) bytes = __builtin_bswap64(bytes);
    store_u64(o, bytes);
    return o + 8;
}

// Converts while at least 64 input bytes remain, so that every read stays
// inside the count. UnitAt gives the unit of the sequence at a pointer; the
// loop is inlined into each caller so that it takes that caller's target.
template <typename UnitAt>
VANTREL_ALWAYS_INLINE inline Cursor convert_long_with(const unsigned char* p, const unsigned char* end,
                                                        unsigned char* o, UnitAt unit_at) {
    // The output never runs ahead of the input (no character grows), and
    // the room is the input's count and a terminator: a store of w bytes
    // at o fits when o + w is within it.
    [[maybe_unused]] const unsigned char* const limit = o + (end - p) + 1;
    while (end - p >= 64) {
        VANTREL_DEBUG_CHECK(o + 16 <= limit);
        // The input and the output 1 KB ahead, as a text of several MB
        // needs: there the hardware's own prefetching left this loop at
        // half the speed it has on the same text in cache.
        __builtin_prefetch(p + 1024, 0, 0);
        __builtin_prefetch(o + 1024, 1, 3);
        const unsigned mask = high_bits16(p);
        if ((mask & 0x1249u) == 0x1249u) {
            // Sequences start at offsets 0, 3, 6, 9 and 12. When all five
            // are two-byte characters (their codes have the top bit set, a
            // one-byte code never has), the ten bytes go in two stores.
            std::uint16_t code[5];
            for (unsigned k = 0; k < 5; ++k) code[k] = tables::cp936_encode(unit_at(p + 3 * k));
            if ((code[0] & code[1] & code[2] & code[3] & code[4]) & 0x8000u) {
                o = put_four_pairs(o, code);
                o[0] = static_cast<unsigned char>(code[4] >> 8);
                o[1] = static_cast<unsigned char>(code[4]);
                o += 2;
            } else {
                for (unsigned k = 0; k < 5; ++k) o = put_code(o, code[k]);
            }
            p += 15;
            continue;
        }
        if (*p < 0x80) {
            // The run of ASCII up to the next sequence, or 16 bytes, in one
            // step. All 16 bytes are copied: the 48 or more input bytes
            // after the run give at least 32 more output bytes, which
            // overwrite what follows the run.
            const unsigned run = static_cast<unsigned>(__builtin_ctz(mask | 0x10000u));
            copy16(o, p);
            p += run;
            o += run;
            continue;
        }
        o = put_unit(o, unit_at(p));
        p += 3;
    }
    return {p, o};
}

}  // namespace utf8_to_gbk_internal
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_LEGACY_UTF8_TO_GBK_LOOPS_H
