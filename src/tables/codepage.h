// SPDX-License-Identifier: Apache-2.0
// Code page 936 conversion of one character: the library's stand-in for the
// operating system's code-page calls. Both operations are inline table
// lookups so that the text converters can use them in their inner loops.
#ifndef VANTREL_TABLES_CODEPAGE_H
#define VANTREL_TABLES_CODEPAGE_H

#include <cstddef>
#include <cstdint>

#include "generic/visibility.h"

namespace vantrel {
namespace tables {
namespace cp936_internal {
// Decode table, 128 x 256 units (64 KB): index (lead - 0x80) * 256 + trail.
extern const std::uint16_t kDecode[128 * 256] VANTREL_HIDDEN;
// Encode table, 65,536 entries (128 KB): a value below 0x100 is one byte,
// any other value is lead << 8 | trail.
extern const std::uint16_t kEncode[65536] VANTREL_HIDDEN;
}  // namespace cp936_internal

// The default character, written for every unit the code page cannot hold.
constexpr unsigned char kDefaultChar = 0x3F;

// Decodes the pair (first, second) into exactly one unit. A first byte below
// 0x80 is a character by itself and gives its own unit; the second byte is
// then not part of the character.
inline std::uint16_t cp936_decode(unsigned char first, unsigned char second) {
    if (first < 0x80) return first;
    return cp936_internal::kDecode[(static_cast<unsigned>(first) - 0x80u) * 256u + second];
}

// Decode of a pair whose first byte is known to be 0x80 or above.
inline std::uint16_t cp936_decode_lead(unsigned char lead, unsigned char trail) {
    return cp936_internal::kDecode[(static_cast<unsigned>(lead) - 0x80u) * 256u + trail];
}

// Encodes one unit. The result is below 0x100 for a one-byte character (the
// default character included) and lead << 8 | trail for a two-byte one.
inline std::uint16_t cp936_encode(std::uint16_t unit) {
    return cp936_internal::kEncode[std::size_t{unit}];
}

}  // namespace tables
}  // namespace vantrel

#endif  // VANTREL_TABLES_CODEPAGE_H
