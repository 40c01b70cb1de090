// SPDX-License-Identifier: Apache-2.0
// The one dispatch point of the converters. Each kernel that has variants
// for several instruction-set levels is reached through the table
// `active_kernels`, chosen once when the library is loaded: the highest level
// the processor runs (dispatch/cpu_features.h), or a lower one named by the
// environment variable VANTREL_ISA (plain, avx2 or avx512; a level the
// processor lacks, or any other value, is ignored). The variants of a kernel
// give the same results and differ only in speed.
//
// The variants live in files named for their level (utf8_to_gbk.cpp holds
// the plain ones, utf8_to_gbk_avx2.cpp the AVX2-level ones), sharing the
// portable loops of a header beside them. A variant is kept only where it
// measured faster than the plain one (bench/README.md): the AVX-512 level
// has no kernel of its own at present and runs the AVX2-level ones.
#ifndef VANTREL_DISPATCH_KERNELS_H
#define VANTREL_DISPATCH_KERNELS_H

#include <cstdint>

#include "dispatch/cpu_features.h"
#include "standard/kernel.h"

namespace vantrel {
namespace codec {

// Where a conversion has got to: the next input byte and output byte.
struct Cursor {
    const unsigned char* p;
    unsigned char* o;
};

struct Kernels {
    Isa isa;  // the level the table was chosen for
    // GBK to UTF-8 while at least 64 input bytes remain, from p (at a
    // character) to end, writing at o; returns where it stopped, at a
    // character. Null where a level has none (the converter's own loop
    // then does it all). Stores up to 64 bytes past o wherever it stands,
    // all inside the output that the rest of the text writes.
    Cursor (*gbk_to_utf8_long)(const unsigned char* p, const unsigned char* end, unsigned char* o);
    // Byte pairs to UTF-16 units while at least 32 input bytes remain, from
    // p to end, writing at o exactly the units of the pairs it takes;
    // returns where it stopped. Null where a level has none.
    Cursor (*gbk_to_utf16_long)(const unsigned char* p, const unsigned char* end, unsigned char* o);
    // The character-by-character mapping in place (mapping/script_map.h)
    // of the text from p (at a character) while more than 64 bytes remain
    // before end, with the mapping's table; returns where it stopped, at a
    // character. Null where a level has none.
    unsigned char* (*map_characters_long)(const std::uint16_t* table, unsigned char* p,
                                          const unsigned char* end);
    // UTF-8 to GBK while at least 64 input bytes remain, from p to end,
    // writing at o; returns where it stopped.
    Cursor (*utf8_to_gbk_long)(const unsigned char* p, const unsigned char* end,
                               unsigned char* o);
    // Standard UTF-8 to GBK, validating (standard::utf8_to_gbk in
    // standard/kernel.h, which calls it).
    standard::kernel_fn<unsigned char, unsigned char>* standard_utf8_to_gbk;
    // GBK to standard UTF-8, validating (standard::gbk_to_utf8 in
    // standard/kernel.h, which calls it).
    standard::kernel_fn<unsigned char, unsigned char>* standard_gbk_to_utf8;
    // GBK to UTF-16, validating (standard::gbk_to_utf16, which calls it for
    // texts of more than 64 bytes).
    standard::kernel_fn<unsigned char, char16_t>* standard_gbk_to_utf16;
    // UTF-16 to GBK, validating (standard::utf16_to_gbk, which calls it for
    // texts of more than 64 units).
    standard::kernel_fn<char16_t, unsigned char>* standard_utf16_to_gbk;
};

// The table the converters use. Holds the plain kernels until the library's
// load-time initialisation replaces it, so a call made before that is
// still right.
// (Windows DLLs export only what is marked for export: no visibility there.)
#if defined(__GNUC__) && !defined(_WIN32)
extern Kernels active_kernels __attribute__((visibility("hidden")));
#else
extern Kernels active_kernels;
#endif

// The table for a level, on this processor: each kernel's variant for the
// highest level up to `isa` that the processor runs and that is kept for
// it. `isa` above what the processor runs is lowered to it.
Kernels kernels_for(Isa isa);

// The highest level this processor runs, read once.
Isa supported_isa();

// Replaces the active table by kernels_for(isa). For tests and the
// benchmark, which run every variant in one process; not for use while
// another thread converts.
void use_kernels_for(Isa isa);

// The variants, declared for the dispatch and for tests that call them
// directly (the validating loops by their type, standard::kernel_fn). Each
// runs only on a processor with its level.
Cursor utf8_to_gbk_long_plain(const unsigned char* p, const unsigned char* end, unsigned char* o);
standard::kernel_fn<unsigned char, unsigned char> standard_utf8_to_gbk_plain;
standard::kernel_fn<unsigned char, unsigned char> standard_gbk_to_utf8_plain;
standard::kernel_fn<unsigned char, char16_t> standard_gbk_to_utf16_plain;
standard::kernel_fn<char16_t, unsigned char> standard_utf16_to_gbk_plain;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
standard::kernel_fn<unsigned char, unsigned char> standard_utf8_to_gbk_avx2;
Cursor utf8_to_gbk_long_avx2(const unsigned char* p, const unsigned char* end, unsigned char* o);
// AVX-512 with VBMI2 (byte compress and expand).
Cursor utf8_to_gbk_long_avx512(const unsigned char* p, const unsigned char* end, unsigned char* o);
standard::kernel_fn<unsigned char, unsigned char> standard_utf8_to_gbk_avx512;
// AVX-512 with VBMI and VBMI2 (byte permutes, compress and expand).
Cursor gbk_to_utf8_long_avx512(const unsigned char* p, const unsigned char* end, unsigned char* o);
standard::kernel_fn<unsigned char, unsigned char> standard_gbk_to_utf8_avx512;
standard::kernel_fn<unsigned char, char16_t> standard_gbk_to_utf16_avx512;
// AVX-512 with VBMI2 (byte and word compress and expand).
standard::kernel_fn<char16_t, unsigned char> standard_utf16_to_gbk_avx512;
// AVX-512 (F, BW).
Cursor gbk_to_utf16_long_avx512(const unsigned char* p, const unsigned char* end, unsigned char* o);
// AVX-512 with VBMI2 (byte compress and expand).
unsigned char* map_characters_long_avx512(const std::uint16_t* table, unsigned char* p,
                                          const unsigned char* end);
#endif

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_DISPATCH_KERNELS_H
