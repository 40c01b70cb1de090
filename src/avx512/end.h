// SPDX-License-Identifier: Apache-2.0
// Closes a file of the AVX-512 level: the end of what avx512/begin.h opened.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
