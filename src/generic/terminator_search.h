// SPDX-License-Identifier: Apache-2.0
// The end of a short terminated text and the high bits of its bytes, found
// together from aligned 16-byte blocks, the way strlen finds a terminator.
//
// An aligned block that holds one of the text's bytes lies on that byte's
// page, so loading it cannot fault, whatever follows the terminator. A
// block is loaded only while no terminator has been seen in the ones
// before it. The bits of the last block's bytes past the terminator are
// left in the result, where masking them off would lengthen a short call's
// critical path: its user reads no bit past the terminator's (the
// terminator's bit is set, and it stops there). The loads are written in
// assembly so that the address sanitizer, which checks a 16-byte load as a
// whole, leaves them alone;
// valgrind's memcheck allows such aligned partial loads by default.
#ifndef VANTREL_GENERIC_TERMINATOR_SEARCH_H
#define VANTREL_GENERIC_TERMINATOR_SEARCH_H

#include <cstddef>
#include <cstdint>

#include "generic/ascii_run.h"

#if VANTREL_HAVE_SSE2 && (defined(__GNUC__) || defined(__clang__))
#define VANTREL_HAVE_TERMINATOR_SEARCH 1
#else
#define VANTREL_HAVE_TERMINATOR_SEARCH 0
#endif

namespace vantrel {
namespace codec {

#if VANTREL_HAVE_TERMINATOR_SEARCH

// The 16 bytes of the aligned block at `block`.
inline __m128i load_aligned_block(const unsigned char* block) {
    __m128i v;
    __asm__("movdqa %1, %0" : "=x"(v) : "m"(*reinterpret_cast<const __m128i*>(block)));
    return v;
}

// A terminated text of fewer than 64 bytes: true, with `length` its bytes
// before the terminator and `high` bit k set when byte k is 0x80 or above
// (k < length) and bit `length` set; the bits above bit `length` are of
// bytes past the terminator, and are not to be read. False for a longer
// text, with nothing set.
inline bool find_short_text_end(const unsigned char* text, std::size_t& length,
                                std::uint64_t& high) {
    const auto offset = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(text) & 15);
    const unsigned char* block = text - offset;
    const __m128i zero = _mm_setzero_si128();
    __m128i v = load_aligned_block(block);
    std::uint64_t zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) >> offset;
    std::uint64_t highs = static_cast<unsigned>(_mm_movemask_epi8(v)) >> offset;
    // Bits of the text gathered so far; a block's bits past bit 63 are
    // dropped, and a terminator among them counts as a longer text.
    unsigned have = 16 - offset;
    while (zeros == 0) {
        if (have >= 64) return false;
        block += 16;
        v = load_aligned_block(block);
        zeros = std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)))}
                << have;
        highs |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(v))} << have;
        have += 16;
    }
    length = static_cast<unsigned>(__builtin_ctzll(zeros));
    high = highs | zeros;
    return true;
}

#endif  // VANTREL_HAVE_TERMINATOR_SEARCH

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_GENERIC_TERMINATOR_SEARCH_H
