// SPDX-License-Identifier: Apache-2.0
// The targets this processor runs (dispatch/targets.h).
#include "dispatch/targets.h"

#include <initializer_list>

namespace vantrel {
namespace codec {

// Lists each level up to what this processor runs, lowest first; each level comes first with
// family 0, then once more for each family that has its own version at that level which the
// processor can run.
std::vector<Target> supported_targets() {
    std::vector<Target> all;
    for (Isa isa : {Isa::plain, Isa::avx2, Isa::avx512}) {
        // The levels go up in order, so the first level the processor lacks ends the list.
        if (isa > supported_isa()) break;
        all.push_back({isa, 0});
        unsigned families = 0;
        for (const Variant& v : variants()) {
            // Only a version that is for one family alone and runs here adds its family, because
            // only such a version makes that family's table differ at this level.
            if (v.level == isa && v.only_on != 0 && runs(v)) families |= v.only_on;
        }
        for (unsigned family : {static_cast<unsigned>(kAmdZen)}) {
            if ((families & family) != 0) all.push_back({isa, family});
        }
    }
    return all;
}

std::string target_name(const Target& target) {
    std::string name = isa_name(target.isa);
    // For example, {avx512, kAmdZen} is named "avx512_amd_zen".
    if ((target.family & kAmdZen) != 0) name += "_amd_zen";
    return name;
}

}  // namespace codec
}  // namespace vantrel
