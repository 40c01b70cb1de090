// SPDX-License-Identifier: Apache-2.0
// Where the compiler puts a converter's code.
//
// VANTREL_ALWAYS_INLINE puts a loop shared by several levels' kernels into
// each of them, so that it is compiled for each level's target.
// VANTREL_NOINLINE keeps the rare paths of a call (a character kept from the
// previous chunk, bad input) out of the function that takes the common one,
// so that the common one stays small.
#ifndef VANTREL_GENERIC_CODE_LAYOUT_H
#define VANTREL_GENERIC_CODE_LAYOUT_H

#if defined(__GNUC__) || defined(__clang__)
#define VANTREL_ALWAYS_INLINE __attribute__((always_inline))
#define VANTREL_NOINLINE __attribute__((noinline))
#else
#define VANTREL_ALWAYS_INLINE
#define VANTREL_NOINLINE
#endif

#endif  // VANTREL_GENERIC_CODE_LAYOUT_H
