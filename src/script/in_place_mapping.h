// SPDX-License-Identifier: Apache-2.0
// The in-place rewrite behind the simplified <-> traditional exports.
#ifndef VANTREL_SCRIPT_IN_PLACE_MAPPING_H
#define VANTREL_SCRIPT_IN_PLACE_MAPPING_H

#include <cstddef>

#include "platform/string_map.h"

namespace vantrel {
namespace script {

// What the rewrite needs from outside: the two steps of the string mapping
// (as in platform/string_map.h) and a heap for the scratch (allocate yields
// null when it cannot, and never throws). The exports pass the library's own
// services; internal tests pass stand-ins that fail.
struct MappingServices {
    std::size_t (*measure)(platform::ScriptMapping mapping, const unsigned char* text,
                           std::size_t length) noexcept;
    std::size_t (*map)(platform::ScriptMapping mapping, const unsigned char* text,
                       std::size_t length, unsigned char* out, std::size_t out_size) noexcept;
    void* (*allocate)(std::size_t size) noexcept;
    void (*release)(void* block) noexcept;
};

// Rewrites the terminated text in place: measure the mapped text (r bytes),
// allocate a scratch of r + 1 bytes, map into it, copy r bytes back as a
// bounded string copy, release the scratch. An empty text returns 0 at once.
// Returns -1 with the text unchanged when the measure fails or differs from
// the text's length, the scratch cannot be had, or the map does not deliver
// r bytes; otherwise 0. Nothing is written at or past the terminator.
int map_in_place(char* text, platform::ScriptMapping mapping,
                 const MappingServices& services) noexcept;

}  // namespace script
}  // namespace vantrel

#endif  // VANTREL_SCRIPT_IN_PLACE_MAPPING_H
