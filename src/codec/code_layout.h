// SPDX-License-Identifier: Apache-2.0
// Where the compiler puts a converter's code.
//
// VANTREL_NOINLINE keeps a function out of line, so that its caller's fast
// path sets up no more registers and stack than it needs itself.
//
// VANTREL_ALWAYS_INLINE puts a loop shared by several variants into each of
// them, so that it is compiled for each variant's target (PEXT or plain).
//
// VANTREL_FETCH_ALIGNED starts a function on a 64-byte boundary. A short
// call's character loop runs a few dozen rounds, and where it falls against
// the processor's fetch blocks moved the short calls by a quarter from one
// build to the next; aligned, its place depends on the function's own code
// only.
#ifndef VANTREL_CODEC_CODE_LAYOUT_H
#define VANTREL_CODEC_CODE_LAYOUT_H

#if defined(__GNUC__) || defined(__clang__)
#define VANTREL_NOINLINE __attribute__((noinline))
#define VANTREL_ALWAYS_INLINE __attribute__((always_inline))
#define VANTREL_FETCH_ALIGNED __attribute__((aligned(64)))
#else
#define VANTREL_NOINLINE
#define VANTREL_ALWAYS_INLINE
#define VANTREL_FETCH_ALIGNED
#endif

#endif  // VANTREL_CODEC_CODE_LAYOUT_H
