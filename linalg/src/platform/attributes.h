// SPDX-License-Identifier: MIT
// The function attributes the library's code uses, one name each.
#pragma once

// Kept out of line: a slow path that must not lengthen its caller, or a
// function whose address the tables hold.
#if defined(__GNUC__)
#define DETMATH_NOINLINE [[gnu::noinline]]
#elif defined(_MSC_VER)
#define DETMATH_NOINLINE __declspec(noinline)
#else
#define DETMATH_NOINLINE
#endif

// Inlined into every caller, whatever the optimiser's estimate: the trig
// fast paths, so that a caller that needs only part of a result computes
// only that part, and the kernels' helpers, which must become part of the
// loop that calls them and which GCC 12 would otherwise leave out of line
// (a call per matrix product).
#if defined(__GNUC__)
#define DETMATH_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define DETMATH_ALWAYS_INLINE inline
#endif
