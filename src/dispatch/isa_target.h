// SPDX-License-Identifier: Apache-2.0
// Compiling one function for an instruction-set level (dispatch/cpu_features.h)
// while the rest of the library keeps the baseline: the variants of a kernel
// carry these attributes and run only where the dispatch chose them.
#ifndef VANTREL_DISPATCH_ISA_TARGET_H
#define VANTREL_DISPATCH_ISA_TARGET_H

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VANTREL_X86_VARIANTS 1
// MOVBE is left out: with it the compilers load a big-endian pair into a
// 16-bit register (movbe r16, m16), a partial write that chains every pair
// lookup of the character loops to the one before (a fifth slower on AMD
// Zen 5 than the baseline's movzwl and rol).
#define VANTREL_TARGET_AVX2 __attribute__((target("avx2,bmi,bmi2,lzcnt,fma,popcnt")))
// The avx2 set plus AVX-512 F, BW and VL.
#define VANTREL_TARGET_AVX512                                                        \
    __attribute__((target("avx2,bmi,bmi2,lzcnt,fma,popcnt,avx512f,avx512bw," \
                          "avx512vl")))
// The same with VBMI2 (byte compress and expand).
#define VANTREL_TARGET_AVX512_VBMI2                                                  \
    __attribute__((target("avx2,bmi,bmi2,lzcnt,fma,popcnt,avx512f,avx512bw," \
                          "avx512vl,avx512vbmi2")))
// The same with AVX512_VBMI (byte permutes).
#define VANTREL_TARGET_AVX512_VBMI                                                   \
    __attribute__((target("avx2,bmi,bmi2,lzcnt,fma,popcnt,avx512f,avx512bw," \
                          "avx512vl,avx512vbmi,avx512vbmi2")))
#else
#define VANTREL_X86_VARIANTS 0
#endif

#endif  // VANTREL_DISPATCH_ISA_TARGET_H
