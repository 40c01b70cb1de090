// SPDX-License-Identifier: Apache-2.0
// The intrinsics of the AVX-512 variants. GCC 12's intrinsics take the low
// half of a vector, widen or narrow it through an undefined vector, which
// its own uninitialised-use analysis then reports at every use: the warning
// is silenced for the files that include this header (each a variant file
// of its own).
#ifndef VANTREL_AVX512_INTRINSICS_H
#define VANTREL_AVX512_INTRINSICS_H

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#endif  // VANTREL_AVX512_INTRINSICS_H
