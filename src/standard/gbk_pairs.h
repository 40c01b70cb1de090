// SPDX-License-Identifier: Apache-2.0
// Reading the standard decoders' pair tables (tables/derived_tables.h):
// a pair's index and the length byte of its UTF-8 word.
#ifndef VANTREL_STANDARD_GBK_PAIRS_H
#define VANTREL_STANDARD_GBK_PAIRS_H

#include <cstddef>
#include <cstdint>

#include "generic/unaligned.h"
#include "tables/derived_tables.h"

namespace vantrel {
namespace codec {
namespace standard {

// The length byte of a word (0 for a non-character).
constexpr unsigned utf8_word_length_of(std::uint32_t w) { return kLittleEndian ? w >> 24 : w & 0xFFu; }
inline unsigned utf8_word_length(std::uint32_t w) { return utf8_word_length_of(w); }

// Index of the pair at p, whose first byte is 80-FF.
inline std::size_t pair_index(const unsigned char* p) {
    return load_be16_index(p) - 0x8000u;
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_STANDARD_GBK_PAIRS_H
