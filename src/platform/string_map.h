// SPDX-License-Identifier: Apache-2.0
// Simplified <-> traditional mapping of code page 936 text: the library's
// stand-in for the operating system's locale-aware string mapping. As with
// that service, a caller first measures the mapped text and then maps into a
// buffer of its own.
#ifndef VANTREL_PLATFORM_STRING_MAP_H
#define VANTREL_PLATFORM_STRING_MAP_H

#include <cstddef>

namespace vantrel {
namespace platform {

enum class ScriptMapping { to_traditional, to_simplified };

// Number of bytes that the mapped form of text[0, length) occupies, without a
// terminator, or 0 when there is nothing to map. Every character keeps its
// width, so a non-empty text measures `length`.
std::size_t measure_script_mapping(ScriptMapping mapping, const unsigned char* text,
                                   std::size_t length) noexcept;

// Writes the mapped form of text[0, length) to out and returns the number of
// bytes written, without a terminator. Returns 0, writing nothing, when the
// text is empty or its mapped form does not fit in out_size bytes. The walk
// takes a lead byte 0x81-0xFE with a trail byte 0x40-0x7E or 0x80-0xFE as one
// character and replaces it when it has a counterpart; every other byte is
// copied as it is. `text` and `out` must not overlap.
std::size_t map_script(ScriptMapping mapping, const unsigned char* text, std::size_t length,
                       unsigned char* out, std::size_t out_size) noexcept;

}  // namespace platform
}  // namespace vantrel

#endif  // VANTREL_PLATFORM_STRING_MAP_H
