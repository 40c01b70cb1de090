// SPDX-License-Identifier: Apache-2.0
#include "script/script_map.h"

#include <cstdlib>

#include "platform/string_map.h"
#include "script/in_place_mapping.h"

namespace vantrel {
namespace script {
namespace {

// The scratch comes from the C heap: an allocation that cannot be met yields
// null rather than an exception.
void* allocate_scratch(std::size_t size) noexcept { return std::malloc(size); }
void release_scratch(void* block) noexcept { std::free(block); }

constexpr MappingServices kLibraryServices = {
    platform::measure_script_mapping,
    platform::map_script,
    allocate_scratch,
    release_scratch,
};

}  // namespace

int to_traditional(char* text) {
    return map_in_place(text, platform::ScriptMapping::to_traditional, kLibraryServices);
}

int to_simplified(char* text) {
    return map_in_place(text, platform::ScriptMapping::to_simplified, kLibraryServices);
}

}  // namespace script
}  // namespace vantrel
