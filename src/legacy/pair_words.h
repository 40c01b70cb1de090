// SPDX-License-Identifier: Apache-2.0
// Reading the legacy three-byte form of a pair from kPairWords
// (tables/derived_tables.h), for the GBK to UTF-8 converters of every
// instruction-set level.
#ifndef VANTREL_LEGACY_PAIR_WORDS_H
#define VANTREL_LEGACY_PAIR_WORDS_H

#include <cstddef>
#include <cstdint>

#include "generic/unaligned.h"
#include "tables/derived_tables.h"

namespace vantrel {
namespace codec {

// The word of the pair at p; a first byte below 0x80 is folded into the
// table's range (the caller then ignores the word).
inline std::uint32_t pair_word(const unsigned char* p) {
    return kPairWords.word[(p[0] & 0x7Fu) << 8 | p[1]];
}

// The word of a pair known to start with a lead byte: its big-endian value
// is 0x8000 or above, and the table starts at lead 0x80.
inline std::uint32_t lead_pair_word(const unsigned char* p) {
    return kPairWords.word[load_be16_index(p) - 0x8000];
}

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_LEGACY_PAIR_WORDS_H
