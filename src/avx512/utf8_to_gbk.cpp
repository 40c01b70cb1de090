// SPDX-License-Identifier: Apache-2.0
// UTF-8 to GBK text, AVX-512 level (with VBMI2) of the long texts' loop: 64
// input bytes a step, without a branch on where ASCII and Chinese meet.
//
// - Which bytes start a sequence follows from the high bits: a byte of 0x80
//   or above at a character's start takes the next two bytes, so when every
//   run of high bytes is made of whole sequences, its first bytes are those
//   at a distance of 0, 3, 6... from the run's start. One addition per
//   residue of the position modulo 3 finds the runs that start there. A
//   sequence that goes past the block's end starts the next block.
// - The three bytes of each sequence are gathered by three compresses, the
//   units computed sixteen at a time, and their codes read from the encode
//   table: by gathers, or on AMD Zen by scalar loads (the `_zen` version;
//   avx512/three_byte_block.h).
// - The output is the block without each sequence's third byte (one
//   compress), with the code's two bytes put in place of the first two (one
//   expand and a blend), stored whole with a plain store: the bytes past
//   the block's output lie inside what the rest of the text writes.
// A block that is not all ASCII and whole three-byte sequences of two-byte
// characters (a one-byte code, the default character, a stray byte) goes
// through the AVX2-level loop instead.
#include "avx512/begin.h"

#include <cstdint>

#include "avx2/pext_unit.h"
#include "avx512/three_byte_block.h"
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "generic/code_layout.h"
#include "generic/unaligned.h"
#include "legacy/utf8_to_gbk_loops.h"
#include "tables/codepage.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {

using namespace utf8_to_gbk_internal;

namespace {

// The AVX2-level loop (shifts by PEXT), while 64 bytes remain before end.
VANTREL_TARGET_AVX512_VBMI2 inline Cursor sequence_loop(const unsigned char* p,
                                                        const unsigned char* end,
                                                        unsigned char* o) {
    return convert_long_with(p, end, o, PextUnit{});
}

// The block loop, with the codes read from the table as kLookup says.
template <three_byte_block::Lookup kLookup>
VANTREL_TARGET_AVX512_VBMI2 Cursor blocks(const unsigned char* p, const unsigned char* end,
                                          unsigned char* o) {
    // While 128 or more input bytes remain, the 64 or more after this block
    // give at least 43 output bytes, and this block at least 22: each
    // 64-byte store lies inside the output.
    while (end - p >= 128) {
        __builtin_prefetch(p + 1024, 0, 0);
        __builtin_prefetch(o + 1024, 1, 3);
        const __m512i text = _mm512_loadu_si512(p);
        const std::uint64_t high = _mm512_movepi8_mask(text);
        if (high == 0) {
            _mm512_storeu_si512(o, text);
            p += 64;
            o += 64;
            continue;
        }
        const auto [firsts, inside, taken] = three_byte_block::starts_inside(high);
        const unsigned count = static_cast<unsigned>(__builtin_popcountll(firsts));
        // Whole sequences only, then every code of two bytes (a one-byte
        // code is below 0x100); the codes are looked up only for the first.
        bool whole = ((firsts << 1 | firsts << 2) & ~high & inside) == 0;
        __m512i codes = _mm512_setzero_si512();
        if (whole) {
            codes = three_byte_block::entries<kLookup, 21>(
                tables::cp936_internal::kEncode, three_byte_block::units(text, firsts), count);
            whole = _mm512_mask_cmplt_epu16_mask(_bzhi_u32(~0u, count), codes,
                                                 _mm512_set1_epi16(0x100)) == 0;
        }
        if (!whole) {
            // This block through the sequence loop: it stops at a character
            // fewer than 64 bytes before p + 128, so past 64 bytes of it.
            const Cursor at = sequence_loop(p, p + 128, o);
            p = at.p;
            o = at.o;
            continue;
        }
        // Each code's lead byte first: swap the bytes of each 16-bit lane.
        const __m512i code_bytes = _mm512_or_si512(_mm512_slli_epi16(codes, 8),
                                                   _mm512_srli_epi16(codes, 8));
        const __m512i result = three_byte_block::output(text, firsts, inside, code_bytes);
        _mm512_storeu_si512(o, result);
        p += taken;
        o += taken - count;
    }
    return sequence_loop(p, end, o);
}

}  // namespace

VANTREL_TARGET_AVX512_VBMI2 Cursor utf8_to_gbk_long_avx512(const unsigned char* p,
                                                           const unsigned char* end,
                                                           unsigned char* o) {
    return blocks<three_byte_block::Lookup::gathers>(p, end, o);
}

VANTREL_TARGET_AVX512_VBMI2 Cursor utf8_to_gbk_long_avx512_zen(const unsigned char* p,
                                                               const unsigned char* end,
                                                               unsigned char* o) {
    return blocks<three_byte_block::Lookup::loads>(p, end, o);
}

}  // namespace codec
}  // namespace vantrel
#endif

#include "avx512/end.h"
