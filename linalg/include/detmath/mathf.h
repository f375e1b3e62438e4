/* SPDX-License-Identifier: MIT */
/* Correctly rounded single-precision exponentials, logarithms and powers.
 *
 * Every result is the float nearest the exact value (ties to even), for
 * every input, subnormals, overflow and underflow included (a result too
 * large is +-inf; one too small rounds as the exact value would, to a
 * subnormal or zero). A correctly rounded result is unique, so it is the
 * same on every machine, on every code path and in every other correctly
 * rounded implementation. Special values are those of C's Annex F; every
 * NaN result is the quiet NaN 0x7FC00000. Results do not depend on the
 * caller's rounding or flush mode.
 *
 *   mathf_exp, mathf_exp2, mathf_exp10     e^x, 2^x, 10^x
 *   mathf_log, mathf_log2, mathf_log10     ln x, log2 x, log10 x
 *   mathf_pow                        x^y
 *   mathf_hypot                      sqrt(x^2 + y^2)
 *   mathf_cbrt                       the cube root
 *   mathf_expm1                      e^x - 1, exact near 0
 *   mathf_tanh                       the hyperbolic tangent
 *   mathf_exp_n, mathf_exp2_n, mathf_log_n, mathf_log2_n, mathf_tanh_n,
 *   mathf_pow_n
 *                                    the same over arrays
 *
 * Counts are signed; a count of zero or less touches nothing. */
#ifndef DETMATH_MATHF_H
#define DETMATH_MATHF_H

#include <detmath/export.h>

#ifdef __cplusplus
extern "C" {
#endif

/* e^x. */
DETMATH_API float mathf_exp(float x);

/* 2^x. */
DETMATH_API float mathf_exp2(float x);

/* 10^x. */
DETMATH_API float mathf_exp10(float x);

/* The natural logarithm: -inf at +-0, NaN below 0. */
DETMATH_API float mathf_log(float x);

/* The base-2 logarithm: -inf at +-0, NaN below 0. */
DETMATH_API float mathf_log2(float x);

/* The base-10 logarithm: -inf at +-0, NaN below 0. */
DETMATH_API float mathf_log10(float x);

/* x^y. pow(x, +-0) = 1 and pow(1, y) = 1 for every x and y, NaN too; a
 * negative finite x with a finite y that is not an integer gives NaN; the
 * zeros and infinities as C's Annex F says. */
DETMATH_API float mathf_pow(float x, float y);

/* sqrt(x^2 + y^2), without overflow or underflow on the way; +inf when
 * either is infinite, even if the other is NaN. */
DETMATH_API float mathf_hypot(float x, float y);

/* The real cube root, of either sign. */
DETMATH_API float mathf_cbrt(float x);

/* e^x - 1, accurate near 0 where e^x - 1 would cancel. */
DETMATH_API float mathf_expm1(float x);

/* tanh x, in [-1, 1]. */
DETMATH_API float mathf_tanh(float x);

/* dst[i] = mathf_exp(src[i]); dst may be src but must not otherwise overlap
 * it. */
DETMATH_API void mathf_exp_n(float* dst, const float* src, int count);

/* dst[i] = mathf_exp2(src[i]); the same aliasing as mathf_exp_n. */
DETMATH_API void mathf_exp2_n(float* dst, const float* src, int count);

/* dst[i] = mathf_log(src[i]); the same aliasing as mathf_exp_n. */
DETMATH_API void mathf_log_n(float* dst, const float* src, int count);

/* dst[i] = mathf_log2(src[i]); the same aliasing as mathf_exp_n. */
DETMATH_API void mathf_log2_n(float* dst, const float* src, int count);

/* dst[i] = mathf_tanh(src[i]); the same aliasing as mathf_exp_n. */
DETMATH_API void mathf_tanh_n(float* dst, const float* src, int count);

/* dst[i] = mathf_pow(x[i], y[i]); dst may be x or y but must not otherwise
 * overlap them. */
DETMATH_API void mathf_pow_n(float* dst, const float* x, const float* y, int count);

#ifdef __cplusplus
}
#endif

#endif
