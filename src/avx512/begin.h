// SPDX-License-Identifier: Apache-2.0
// Opens a file of the AVX-512 level, before its other includes; avx512/end.h
// closes it at the file's end. Between the two: the intrinsics, and one
// warning silenced. GCC 12's intrinsics take the low half of a vector, widen
// or narrow it through an undefined vector, which its own
// uninitialised-use analysis then reports at every use; the files of the
// other levels keep the warning. (No include guard: once in each file.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
