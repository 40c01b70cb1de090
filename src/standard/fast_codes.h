// SPDX-License-Identifier: Apache-2.0
// The table of two-byte GBK codes that the standard-form encoders' fast
// paths share (UTF-8 and UTF-16 to GBK).
#ifndef VANTREL_STANDARD_FAST_CODES_H
#define VANTREL_STANDARD_FAST_CODES_H

#include <cstdint>

#include "generic/unaligned.h"
#include "tables/derived_tables.h"

namespace vantrel {
namespace codec {
namespace standard {

// True when a word of kFast holds a code: its lead byte, 81-FE, has the top
// bit set; the zero word has not.
constexpr std::uint16_t kLeadBit = kLittleEndian ? 0x0080u : 0x8000u;

}  // namespace standard
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_STANDARD_FAST_CODES_H
