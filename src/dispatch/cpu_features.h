// SPDX-License-Identifier: Apache-2.0
// The processor's instruction sets, read once with CPUID, and the levels the
// converters' variants are grouped in.
#ifndef VANTREL_DISPATCH_CPU_FEATURES_H
#define VANTREL_DISPATCH_CPU_FEATURES_H

namespace vantrel {
namespace codec {

// Instruction-set levels, each including the one before it.
//   plain   x86-64 baseline (SSE2), or any other processor
//   avx2    AVX2, BMI1, BMI2, LZCNT, MOVBE (the x86-64-v3 set), saved by
//           the operating system
//   avx512  avx2 plus AVX512F, AVX512BW, AVX512VL, saved by the OS
enum class Isa { plain = 0, avx2 = 1, avx512 = 2 };

struct CpuFeatures {
    Isa isa = Isa::plain;     // the highest level this processor and OS run
    bool fast_pext = false;   // PEXT in hardware, not microcode (all but AMD before Zen 3)
    bool vbmi2 = false;       // AVX512_VBMI2 (byte compress and expand), at the avx512 level
    bool vbmi = false;        // AVX512_VBMI (byte permutes), at the avx512 level
    bool amd_zen = false;     // an AMD Zen processor (or Hygon's, of the same design)
};

// Reads the processor's identification (once per call: the dispatch reads
// it once at load time).
CpuFeatures read_cpu_features();

// "plain", "avx2" or "avx512".
const char* isa_name(Isa isa);

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_DISPATCH_CPU_FEATURES_H
