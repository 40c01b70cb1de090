// SPDX-License-Identifier: Apache-2.0
// Whether the processor runs PEXT (BMI2) fast, for converters that keep a
// PEXT variant of a hot loop. AMD processors before family 19h (Zen 3)
// implement PEXT in microcode, many times slower than the plain shifts, so
// they take the plain loop.
#ifndef VANTREL_CODEC_FAST_PEXT_H
#define VANTREL_CODEC_FAST_PEXT_H

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "codec/cpu_features.h"

#define VANTREL_HAVE_FAST_PEXT 1
#define VANTREL_TARGET_PEXT __attribute__((target("bmi2,movbe")))

namespace vantrel {
namespace codec {

inline bool detect_fast_pext() {
    const CpuFeatures f = read_cpu_features();
    const bool bmi2 = (f.leaf7_ebx & (1u << 8)) != 0;
    const bool movbe = (f.leaf1_ecx & (1u << 22)) != 0;
    if (!bmi2 || !movbe) return false;
    const bool amd = f.vendor == 0x68747541u;    // "Auth" of "AuthenticAMD"
    const bool hygon = f.vendor == 0x6F677948u;  // "Hygo" of "HygonGenuine"
    if (!amd && !hygon) return true;
    unsigned family = (f.leaf1_eax >> 8) & 0xF;
    if (family == 0xF) family += (f.leaf1_eax >> 20) & 0xFF;
    return family >= 0x19;
}

// Detected once per process; thread-safe.
inline bool has_fast_pext() {
    static const bool fast = detect_fast_pext();
    return fast;
}

}  // namespace codec
}  // namespace vantrel

#else
#define VANTREL_HAVE_FAST_PEXT 0
#endif

#endif  // VANTREL_CODEC_FAST_PEXT_H
