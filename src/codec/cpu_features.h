// SPDX-License-Identifier: Apache-2.0
// The processor's identification words that the converters' variants are
// chosen by, read with CPUID (x86-64 with GCC or Clang only).
#ifndef VANTREL_CODEC_CPU_FEATURES_H
#define VANTREL_CODEC_CPU_FEATURES_H

#include <cpuid.h>

namespace vantrel {
namespace codec {

struct CpuFeatures {
    unsigned leaf1_eax = 0;  // family, model, stepping
    unsigned leaf1_ecx = 0;  // MOVBE bit 22, OSXSAVE bit 27
    unsigned leaf7_ebx = 0;  // BMI2 bit 8, AVX512F bit 16, AVX512BW bit 30, AVX512VL bit 31
    unsigned vendor = 0;     // first four letters of the vendor name, as CPUID gives them
};

// All zero on a processor without leaf 7, which has none of these features.
inline CpuFeatures read_cpu_features() {
    CpuFeatures f;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_max(0, nullptr) < 7) return f;
    __cpuid(0, eax, f.vendor, ecx, edx);
    __cpuid(1, f.leaf1_eax, ebx, f.leaf1_ecx, edx);
    __cpuid_count(7, 0, eax, f.leaf7_ebx, ecx, edx);
    return f;
}

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_CODEC_CPU_FEATURES_H
