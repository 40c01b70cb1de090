// SPDX-License-Identifier: Apache-2.0
// Where the compiler puts a converter's code.
//
// VANTREL_ALWAYS_INLINE puts a loop shared by several variants into each of
// them, so that it is compiled for each variant's target (PEXT or plain).
//
// Out-of-line long paths and 64-byte function alignment were tried for the
// short calls and left out: on the Intel Xeon of bench/README.md, with GCC
// 12 and with Clang 14, neither moved a short call by more than the
// measurement's noise (3%).
#ifndef VANTREL_GENERIC_CODE_LAYOUT_H
#define VANTREL_GENERIC_CODE_LAYOUT_H

#if defined(__GNUC__) || defined(__clang__)
#define VANTREL_ALWAYS_INLINE __attribute__((always_inline))
#else
#define VANTREL_ALWAYS_INLINE
#endif

#endif  // VANTREL_GENERIC_CODE_LAYOUT_H
