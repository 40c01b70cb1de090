// SPDX-License-Identifier: Apache-2.0
// Chooses the converters' kernels once, when the library is loaded.
#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"

namespace vantrel {
namespace codec {

namespace {

// The plain kernels, in a table for the level `isa`.
constexpr Kernels plain_kernels(Isa isa) {
    return {isa,
            nullptr,
            nullptr,
            nullptr,
            utf8_to_gbk_long_plain,
            standard_utf8_to_gbk_plain,
            standard_gbk_to_utf8_plain,
            standard_gbk_to_utf16_plain,
            standard_utf16_to_gbk_plain};
}

const CpuFeatures& processor() {
    static const CpuFeatures features = read_cpu_features();
    return features;
}

// The level VANTREL_ISA asks for, or the highest one when it is unset or
// names no level.
Isa requested_isa() {
    const char* value = std::getenv("VANTREL_ISA");
    if (value != nullptr) {
        for (Isa isa : {Isa::plain, Isa::avx2, Isa::avx512}) {
            if (std::strcmp(value, isa_name(isa)) == 0) return isa;
        }
    }
    return Isa::avx512;
}

// Runs when the library is loaded, before any host code can call it.
[[maybe_unused]] const bool chosen_at_load = (use_kernels_for(requested_isa()), true);

}  // namespace

// Constant-initialised, so right for a call made before the choice above.
Kernels active_kernels = plain_kernels(Isa::plain);

Isa supported_isa() { return processor().isa; }

Kernels kernels_for(Isa isa) {
    if (isa > supported_isa()) isa = supported_isa();
    Kernels k = plain_kernels(isa);
#if VANTREL_X86_VARIANTS
    if (isa >= Isa::avx2 && processor().fast_pext) {
        k.utf8_to_gbk_long = utf8_to_gbk_long_avx2;
        k.standard_utf8_to_gbk = standard_utf8_to_gbk_avx2;
    }
    if (isa >= Isa::avx512 && processor().vbmi2 && processor().fast_pext) {
        k.utf8_to_gbk_long = utf8_to_gbk_long_avx512;
        k.standard_utf8_to_gbk = standard_utf8_to_gbk_avx512;
        k.standard_utf16_to_gbk = standard_utf16_to_gbk_avx512;
    }
    if (isa >= Isa::avx512 && processor().vbmi2 && processor().vbmi && processor().fast_pext) {
        k.gbk_to_utf8_long = gbk_to_utf8_long_avx512;
        k.standard_gbk_to_utf8 = standard_gbk_to_utf8_avx512;
        k.standard_gbk_to_utf16 = standard_gbk_to_utf16_avx512;
    }
    if (isa >= Isa::avx512) k.gbk_to_utf16_long = gbk_to_utf16_long_avx512;
    if (isa >= Isa::avx512 && processor().vbmi2) {
        k.map_characters_long = map_characters_long_avx512;
    }
#endif
    return k;
}

void use_kernels_for(Isa isa) { active_kernels = kernels_for(isa); }

}  // namespace codec
}  // namespace vantrel
