// SPDX-License-Identifier: Apache-2.0
// The registry of the converters' kernels, and the choice of their versions
// once, when the library is loaded.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"

namespace vantrel {
namespace codec {

// The versions (each defined in the folder of its level).
LongLoop utf8_to_gbk_long_plain;
CountedTextCall utf8_to_gbk_text_plain;
TerminatedTextCall terminated_utf8_to_gbk_text_plain;
#if VANTREL_X86_VARIANTS
LongLoop utf8_to_gbk_long_avx2;
CountedTextCall utf8_to_gbk_text_avx2;
TerminatedTextCall terminated_utf8_to_gbk_text_avx2;
ByteLoop standard_utf8_to_gbk_avx2;
LongLoop gbk_to_utf8_long_avx512;
LongLoop gbk_to_utf16_long_avx512;
MapLoop map_characters_long_avx512;
MapLoop map_characters_long_avx512_zen;
PhraseBlockLoop phrase_blocks_avx512;
LongLoop utf8_to_gbk_long_avx512;
LongLoop utf8_to_gbk_long_avx512_zen;
ByteLoop standard_utf8_to_gbk_avx512;
ByteLoop standard_utf8_to_gbk_avx512_zen;
ByteLoop standard_gbk_to_utf8_avx512;
DecodeUtf16Loop standard_gbk_to_utf16_avx512;
EncodeUtf16Loop standard_utf16_to_gbk_avx512;
EncodeUtf16Loop standard_utf16_to_gbk_avx512_zen;
ByteLoop utf8_to_gb18030_avx2;
ByteLoop gb18030_to_utf8_avx512;
DecodeUtf16Loop gb18030_to_utf16_avx512;
ByteLoop utf8_to_gb18030_avx512;
ByteLoop utf8_to_gb18030_avx512_zen;
EncodeUtf16Loop utf16_to_gb18030_avx512;
EncodeUtf16Loop utf16_to_gb18030_avx512_zen;
#endif

namespace {

// Every version of every kernel: kernel, name, level, the features it needs
// beyond its level, function, the families where the choice at load passes
// it over for one that measured faster there, and the families a version
// is for alone. A version is chosen where it is faster than the plain one
// on text whose branches the processor has not learnt: the whole files, the
// texts shuffled anew and pieces of one of them of the variants benchmark
// (bench/README.md). On AMD Zen 5 the block loops to GBK and GB18030 and
// the mapping by character read their table by scalar loads in versions of
// their own, where the gathers are slow, and the legacy GBK to UTF-16
// gather loop loses to the plain loop, which takes a pair in one load, one
// lookup and one store. A kernel with no plain version is done by its
// converter's own loop at the plain level.
constexpr Variant kVariants[] = {
    {Kernel::utf8_to_gbk_long, "utf8_to_gbk_long", Isa::plain, 0, utf8_to_gbk_long_plain},
    {Kernel::utf8_to_gbk_text, "utf8_to_gbk_text", Isa::plain, 0, utf8_to_gbk_text_plain},
    {Kernel::terminated_utf8_to_gbk_text, "terminated_utf8_to_gbk_text", Isa::plain, 0,
     terminated_utf8_to_gbk_text_plain},
    {Kernel::standard_utf8_to_gbk, "standard_utf8_to_gbk", Isa::plain, 0,
     standard_utf8_to_gbk_plain},
    {Kernel::standard_gbk_to_utf8, "standard_gbk_to_utf8", Isa::plain, 0,
     standard_gbk_to_utf8_plain},
    {Kernel::standard_gbk_to_utf16, "standard_gbk_to_utf16", Isa::plain, 0,
     standard_gbk_to_utf16_plain},
    {Kernel::standard_utf16_to_gbk, "standard_utf16_to_gbk", Isa::plain, 0,
     standard_utf16_to_gbk_plain},
    {Kernel::gb18030_to_utf8, "gb18030_to_utf8", Isa::plain, 0, gb18030_to_utf8_plain},
    {Kernel::gb18030_to_utf16, "gb18030_to_utf16", Isa::plain, 0, gb18030_to_utf16_plain},
    {Kernel::utf8_to_gb18030, "utf8_to_gb18030", Isa::plain, 0, utf8_to_gb18030_plain},
    {Kernel::utf16_to_gb18030, "utf16_to_gb18030", Isa::plain, 0, utf16_to_gb18030_plain},
#if VANTREL_X86_VARIANTS
    {Kernel::utf8_to_gbk_long, "utf8_to_gbk_long", Isa::avx2, kFastPext, utf8_to_gbk_long_avx2},
    {Kernel::utf8_to_gbk_text, "utf8_to_gbk_text", Isa::avx2, kFastPext, utf8_to_gbk_text_avx2},
    {Kernel::terminated_utf8_to_gbk_text, "terminated_utf8_to_gbk_text", Isa::avx2, kFastPext,
     terminated_utf8_to_gbk_text_avx2},
    {Kernel::standard_utf8_to_gbk, "standard_utf8_to_gbk", Isa::avx2, kFastPext,
     standard_utf8_to_gbk_avx2},
    {Kernel::gbk_to_utf8_long, "gbk_to_utf8_long", Isa::avx512, kFastPext | kVbmi | kVbmi2,
     gbk_to_utf8_long_avx512},
    {Kernel::gbk_to_utf16_long, "gbk_to_utf16_long", Isa::avx512, 0, gbk_to_utf16_long_avx512,
     kAmdZen},
    {Kernel::map_characters_long, "map_characters_long", Isa::avx512, kVbmi2,
     map_characters_long_avx512, kAmdZen},
    {Kernel::map_characters_long, "map_characters_long", Isa::avx512, kVbmi2,
     map_characters_long_avx512_zen, 0, kAmdZen},
    {Kernel::phrase_blocks, "phrase_blocks", Isa::avx512, kFastPext | kVbmi | kVbmi2,
     phrase_blocks_avx512},
    {Kernel::utf8_to_gbk_long, "utf8_to_gbk_long", Isa::avx512, kFastPext | kVbmi2,
     utf8_to_gbk_long_avx512, kAmdZen},
    {Kernel::utf8_to_gbk_long, "utf8_to_gbk_long", Isa::avx512, kFastPext | kVbmi2,
     utf8_to_gbk_long_avx512_zen, 0, kAmdZen},
    {Kernel::standard_utf8_to_gbk, "standard_utf8_to_gbk", Isa::avx512, kFastPext | kVbmi2,
     standard_utf8_to_gbk_avx512, kAmdZen},
    {Kernel::standard_utf8_to_gbk, "standard_utf8_to_gbk", Isa::avx512, kFastPext | kVbmi2,
     standard_utf8_to_gbk_avx512_zen, 0, kAmdZen},
    {Kernel::standard_gbk_to_utf8, "standard_gbk_to_utf8", Isa::avx512,
     kFastPext | kVbmi | kVbmi2, standard_gbk_to_utf8_avx512},
    {Kernel::standard_gbk_to_utf16, "standard_gbk_to_utf16", Isa::avx512,
     kFastPext | kVbmi | kVbmi2, standard_gbk_to_utf16_avx512},
    {Kernel::standard_utf16_to_gbk, "standard_utf16_to_gbk", Isa::avx512, kFastPext | kVbmi2,
     standard_utf16_to_gbk_avx512, kAmdZen},
    {Kernel::standard_utf16_to_gbk, "standard_utf16_to_gbk", Isa::avx512, kFastPext | kVbmi2,
     standard_utf16_to_gbk_avx512_zen, 0, kAmdZen},
    {Kernel::utf8_to_gb18030, "utf8_to_gb18030", Isa::avx2, kFastPext, utf8_to_gb18030_avx2},
    {Kernel::gb18030_to_utf8, "gb18030_to_utf8", Isa::avx512, kFastPext | kVbmi | kVbmi2,
     gb18030_to_utf8_avx512},
    {Kernel::gb18030_to_utf16, "gb18030_to_utf16", Isa::avx512, kFastPext | kVbmi | kVbmi2,
     gb18030_to_utf16_avx512},
    {Kernel::utf8_to_gb18030, "utf8_to_gb18030", Isa::avx512, kFastPext | kVbmi2,
     utf8_to_gb18030_avx512, kAmdZen},
    {Kernel::utf8_to_gb18030, "utf8_to_gb18030", Isa::avx512, kFastPext | kVbmi2,
     utf8_to_gb18030_avx512_zen, 0, kAmdZen},
    {Kernel::utf16_to_gb18030, "utf16_to_gb18030", Isa::avx512, kFastPext | kVbmi2,
     utf16_to_gb18030_avx512, kAmdZen},
    {Kernel::utf16_to_gb18030, "utf16_to_gb18030", Isa::avx512, kFastPext | kVbmi2,
     utf16_to_gb18030_avx512_zen, 0, kAmdZen},
#endif
};

// The table of a level for a processor with the features `have`: for each
// kernel, the version of the highest level up to `isa` whose features are
// all there and that is not slower on `family`.
constexpr Kernels choose(Isa isa, unsigned have, unsigned family = 0) {
    Kernels k{isa, {}, {}};
    for (const Variant& v : kVariants) {
        const std::size_t i = index_of(v.kernel);
        if (v.level > isa || (v.features & ~have) != 0 || (v.slower_on & family) != 0) continue;
        if (v.only_on != 0 && (v.only_on & family) == 0) continue;
        if (k.variant[i] != nullptr && k.variant[i]->level >= v.level) continue;
        k.variant[i] = &v;
        k.function[i] = v.function;
    }
    return k;
}

const CpuFeatures& processor() {
    static const CpuFeatures features = read_cpu_features();
    return features;
}

// Runs when the library is loaded, before any host code can call it.
[[maybe_unused]] const bool chosen_at_load =
    (active_kernels = chosen_kernels_for(isa_named(std::getenv("VANTREL_ISA"))), true);

}  // namespace

// Constant-initialised, so right for a call made before the choice above.
Kernels active_kernels = choose(Isa::plain, 0);

VariantList variants() { return {kVariants, sizeof kVariants / sizeof kVariants[0]}; }

unsigned feature_bits(const CpuFeatures& features) {
    return (features.fast_pext ? kFastPext : 0u) | (features.vbmi ? kVbmi : 0u) |
           (features.vbmi2 ? kVbmi2 : 0u);
}

unsigned family_bits(const CpuFeatures& features) { return features.amd_zen ? kAmdZen : 0u; }

Isa supported_isa() { return processor().isa; }

bool runs(const Variant& v) {
    return v.level <= supported_isa() && (v.features & ~feature_bits(processor())) == 0;
}

Isa isa_named(const char* value) {
    if (value != nullptr) {
        for (Isa isa : {Isa::plain, Isa::avx2, Isa::avx512}) {
            if (std::strcmp(value, isa_name(isa)) == 0) return isa;
        }
    }
    return Isa::avx512;
}

Kernels kernels_for(Isa isa, unsigned family) {
    if (isa > supported_isa()) isa = supported_isa();
    return choose(isa, feature_bits(processor()), family);
}

Kernels chosen_kernels_for(Isa isa) { return kernels_for(isa, family_bits(processor())); }

void use_kernels_for(Isa isa, unsigned family) { active_kernels = kernels_for(isa, family); }

}  // namespace codec
}  // namespace vantrel
