// SPDX-License-Identifier: Apache-2.0
// The library's UTF-8 form of every code page 936 pair, ready for a 4-byte
// store: shared by the GBK to UTF-8 converters of every instruction-set
// level.
#ifndef VANTREL_LEGACY_PAIR_WORDS_H
#define VANTREL_LEGACY_PAIR_WORDS_H

#include <cstddef>
#include <cstdint>

#include "generic/unaligned.h"

namespace vantrel {
namespace codec {

// The three-byte form of every pair whose first byte is 0x80 or above, in
// the low three bytes of a word (first byte at the lowest address when
// stored in the machine's order, fourth byte zero): 32,768 words (128 KB),
// index (lead - 0x80) * 256 + trail. Defined in gbk_to_utf8.cpp.
struct PairWords {
    std::uint32_t word[128 * 256];
};

// Hidden, so that the library reaches it directly rather than through the
// global offset table (Windows DLLs have no such table).
#if defined(__GNUC__) && !defined(_WIN32)
extern const PairWords kPairWords __attribute__((visibility("hidden")));
#else
extern const PairWords kPairWords;
#endif

// The word of the pair at p; a first byte below 0x80 is folded into the
// table's range (the caller then ignores the word).
inline std::uint32_t pair_word(const unsigned char* p) {
    return kPairWords.word[(p[0] & 0x7Fu) << 8 | p[1]];
}

// The word of a pair known to start with a lead byte: its big-endian value
// is 0x8000 or above, and the table starts at lead 0x80.
inline std::uint32_t lead_pair_word(const unsigned char* p) {
    return kPairWords.word[static_cast<std::ptrdiff_t>(load_be16(p)) - 0x8000];
}

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_LEGACY_PAIR_WORDS_H
