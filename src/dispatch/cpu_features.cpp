// SPDX-License-Identifier: Apache-2.0
// The one place the library asks the processor what it runs.
#include "dispatch/cpu_features.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define VANTREL_CPUID 1
#else
#define VANTREL_CPUID 0
#endif

namespace vantrel {
namespace codec {

#if VANTREL_CPUID
namespace {

constexpr bool has_all(unsigned word, unsigned bits) { return (word & bits) == bits; }

}  // namespace

CpuFeatures read_cpu_features() {
    CpuFeatures f;
    unsigned eax = 0, ebx = 0, edx = 0;
    unsigned vendor = 0;
    if (__get_cpuid_max(0, &vendor) < 7) return f;
    unsigned leaf1_eax = 0, leaf1_ecx = 0;
    __cpuid(1, leaf1_eax, ebx, leaf1_ecx, edx);
    unsigned leaf7_ebx = 0, leaf7_ecx = 0;
    __cpuid_count(7, 0, eax, leaf7_ebx, leaf7_ecx, edx);
    unsigned ext_ecx = 0;
    // GCC's cpuid.h returns the highest leaf as unsigned, clang's as int.
    if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000001u) {
        __cpuid(0x80000001u, eax, ebx, ext_ecx, edx);
    }

    // The operating system saves the vector registers (XCR0), read only
    // when it says it can be read (OSXSAVE).
    unsigned xcr0 = 0;
    if ((leaf1_ecx & (1u << 27)) != 0) {
        unsigned high = 0;
        __asm__("xgetbv" : "=a"(xcr0), "=d"(high) : "c"(0));
    }
    constexpr unsigned kLeaf1V3 = 1u << 12 | 1u << 22 | 1u << 28;  // FMA, MOVBE, AVX
    constexpr unsigned kLeaf7V3 = 1u << 3 | 1u << 5 | 1u << 8;     // BMI1, AVX2, BMI2
    constexpr unsigned kExtV3 = 1u << 5;                          // LZCNT
    constexpr unsigned kYmmState = 0x6;                           // SSE, AVX
    constexpr unsigned kLeaf7V4 = 1u << 16 | 1u << 30 | 1u << 31;  // AVX512F, BW, VL
    constexpr unsigned kZmmState = 0xE6;  // SSE, AVX, opmask, ZMM upper halves, ZMM 16-31
    if (has_all(leaf1_ecx, kLeaf1V3) && has_all(leaf7_ebx, kLeaf7V3) && has_all(ext_ecx, kExtV3) &&
        has_all(xcr0, kYmmState)) {
        f.isa = Isa::avx2;
        if (has_all(leaf7_ebx, kLeaf7V4) && has_all(xcr0, kZmmState)) f.isa = Isa::avx512;
    }
    constexpr unsigned kLeaf7Vbmi2 = 1u << 6;  // AVX512_VBMI2, in ECX
    f.vbmi2 = f.isa == Isa::avx512 && has_all(leaf7_ecx, kLeaf7Vbmi2);
    constexpr unsigned kLeaf7Vbmi = 1u << 1;  // AVX512_VBMI, in ECX
    f.vbmi = f.isa == Isa::avx512 && has_all(leaf7_ecx, kLeaf7Vbmi);

    // AMD processors before family 19h (Zen 3), and Hygon's, run PEXT in
    // microcode, many times slower than the plain shifts.
    const bool amd = vendor == 0x68747541u;    // "Auth" of "AuthenticAMD"
    const bool hygon = vendor == 0x6F677948u;  // "Hygo" of "HygonGenuine"
    unsigned family = (leaf1_eax >> 8) & 0xF;
    if (family == 0xF) family += (leaf1_eax >> 20) & 0xFF;
    f.fast_pext = (leaf7_ebx & (1u << 8)) != 0 && ((!amd && !hygon) || family >= 0x19);
    f.amd_zen = (amd && family >= 0x17) || hygon;
    return f;
}
#else
CpuFeatures read_cpu_features() { return {}; }
#endif

const char* isa_name(Isa isa) {
    switch (isa) {
        case Isa::avx2:
            return "avx2";
        case Isa::avx512:
            return "avx512";
        case Isa::plain:
            break;
    }
    return "plain";
}

}  // namespace codec
}  // namespace vantrel
