// SPDX-License-Identifier: Apache-2.0
// The table of two-byte GBK codes that the standard-form encoders' fast
// paths share (UTF-8 and UTF-16 to GBK).
#ifndef VANTREL_STANDARD_FAST_CODES_H
#define VANTREL_STANDARD_FAST_CODES_H

#include <cstdint>

#include "generic/code_layout.h"

namespace vantrel {
namespace codec {
namespace standard {

// For each code point from U+0800 up with a two-byte GBK code, that code
// as a 16-bit word whose bytes lie in memory order (lead first), so that it
// is stored as is; 0 for every other code point: below U+0800 (a
// three-byte form of one is overlong; two-byte characters are looked up
// elsewhere), surrogates, one-byte codes, and no GBK form. 128 KB, computed
// by the compiler from the generated encode table in
// standard_utf8_to_gbk.cpp.
struct FastCodes {
    std::uint16_t code[65536];
};

// Hidden, so that the library reaches it directly rather than through the
// global offset table (Windows DLLs have no such table).
#if defined(__GNUC__) && !defined(_WIN32)
extern const FastCodes kFast __attribute__((visibility("hidden")));
#else
extern const FastCodes kFast;
#endif

// True when a word of kFast holds a code: its lead byte, 81-FE, has the top
// bit set; the zero word has not.
constexpr std::uint16_t kLeadBit = kLittleEndian ? 0x0080u : 0x8000u;

}  // namespace standard
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_STANDARD_FAST_CODES_H
