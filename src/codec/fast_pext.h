// Whether the processor runs PEXT (BMI2) fast, for converters that keep a
// PEXT variant of a hot loop. AMD processors before family 19h (Zen 3)
// implement PEXT in microcode, many times slower than the plain shifts, so
// they take the plain loop.
#ifndef VANTREL_CODEC_FAST_PEXT_H
#define VANTREL_CODEC_FAST_PEXT_H

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>

#define VANTREL_HAVE_FAST_PEXT 1
#define VANTREL_TARGET_PEXT __attribute__((target("bmi2,movbe")))

namespace vantrel {
namespace codec {

inline bool detect_fast_pext() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    const bool bmi2 = (ebx & (1u << 8)) != 0;
    __cpuid(1, eax, ebx, ecx, edx);
    const bool movbe = (ecx & (1u << 22)) != 0;
    if (!bmi2 || !movbe) return false;
    unsigned vendor[3];
    __cpuid(0, eax, vendor[0], vendor[2], vendor[1]);
    const bool amd = vendor[0] == 0x68747541u;  // "Auth" of "AuthenticAMD"
    const bool hygon = vendor[0] == 0x6F677948u;  // "Hygo" of "HygonGenuine"
    if (!amd && !hygon) return true;
    __cpuid(1, eax, ebx, ecx, edx);
    unsigned family = (eax >> 8) & 0xF;
    if (family == 0xF) family += (eax >> 20) & 0xFF;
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
