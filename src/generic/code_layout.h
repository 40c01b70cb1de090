// SPDX-License-Identifier: Apache-2.0
// Where the compiler puts a converter's code.
//
// VANTREL_ALWAYS_INLINE puts a loop shared by several levels' kernels into
// each of them, so that it is compiled for each level's target.
#ifndef VANTREL_GENERIC_CODE_LAYOUT_H
#define VANTREL_GENERIC_CODE_LAYOUT_H

#if defined(__GNUC__) || defined(__clang__)
#define VANTREL_ALWAYS_INLINE __attribute__((always_inline))
#else
#define VANTREL_ALWAYS_INLINE
#endif

#endif  // VANTREL_GENERIC_CODE_LAYOUT_H
