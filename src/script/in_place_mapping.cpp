// SPDX-License-Identifier: Apache-2.0
#include "script/in_place_mapping.h"

#include <cstring>

namespace vantrel {
namespace script {

int map_in_place(char* text, platform::ScriptMapping mapping,
                 const MappingServices& services) noexcept {
    if (text[0] == '\0') return 0;
    const auto* source = reinterpret_cast<const unsigned char*>(text);
    const std::size_t length = std::strlen(text);

    // The mapped text has to fit exactly over the old one: a shorter one would
    // leave a stale tail, a longer one would run past the terminator.
    const std::size_t measured = services.measure(mapping, source, length);
    if (measured == 0 || measured != length) return -1;

    auto* scratch = static_cast<unsigned char*>(services.allocate(measured + 1));
    if (scratch == nullptr) return -1;
    // Only a map that delivered all r bytes is copied back; the scratch is not
    // cleared beforehand, so anything less would copy stale heap bytes.
    const std::size_t written = services.map(mapping, source, measured, scratch, measured + 1);
    if (written == measured) {
        std::strncpy(text, reinterpret_cast<const char*>(scratch), measured);
    }
    services.release(scratch);
    return written == measured ? 0 : -1;
}

}  // namespace script
}  // namespace vantrel
