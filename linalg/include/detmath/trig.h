/* SPDX-License-Identifier: MIT */
/* Correctly rounded single-precision sines, cosines and their inverses.
 *
 * Every result is the float nearest the exact value (ties to even), for
 * every finite input, subnormals and the largest magnitudes included. A
 * correctly rounded result is unique, so it is the same on every machine,
 * on every code path and in every other correctly rounded implementation.
 * Special values are those of C's Annex F; every NaN result is the quiet NaN
 * 0x7FC00000. Results do not depend on the caller's rounding or flush mode.
 *
 *   trig_sin, trig_cos, trig_tan     of x in radians
 *   trig_sincos                      sine and cosine of one x
 *   trig_asin, trig_acos             in [-pi/2, pi/2] and [0, pi]
 *   trig_atan                        in [-pi/2, pi/2]
 *   trig_atan2                       angle of (x, y), in [-pi, pi]
 *   trig_sin_n, trig_cos_n, trig_sincos_n   the same over arrays
 *   matrix_rotation_angles           matrix_rotation from three angles
 *
 * Counts are signed; a count of zero or less touches nothing. */
#ifndef DETMATH_TRIG_H
#define DETMATH_TRIG_H

#include <detmath/export.h>
#include <detmath/linalg.h>

#ifdef __cplusplus
extern "C" {
#endif

/* sin x, x in radians. */
DETMATH_API float trig_sin(float x);

/* cos x, x in radians. */
DETMATH_API float trig_cos(float x);

/* tan x, x in radians. */
DETMATH_API float trig_tan(float x);

/* *s = trig_sin(x), *c = trig_cos(x). */
DETMATH_API void trig_sincos(float x, float* s, float* c);

/* asin x in [-pi/2, pi/2] for x in [-1, 1]; NaN outside. */
DETMATH_API float trig_asin(float x);

/* acos x in [0, pi] for x in [-1, 1]; NaN outside. */
DETMATH_API float trig_acos(float x);

/* atan x in [-pi/2, pi/2], for any x. */
DETMATH_API float trig_atan(float x);

/* The angle of the point (x, y) from the positive x axis: atan(y/x) in the
 * quadrant of (x, y), in [-pi, pi], with the signs of zeros deciding on the
 * axes. */
DETMATH_API float trig_atan2(float y, float x);

/* dst[i] = trig_sin(src[i]); dst may be src but must not otherwise overlap
 * it. */
DETMATH_API void trig_sin_n(float* dst, const float* src, int count);

/* dst[i] = trig_cos(src[i]); dst may be src but must not otherwise overlap
 * it. */
DETMATH_API void trig_cos_n(float* dst, const float* src, int count);

/* s[i] = trig_sin(src[i]), c[i] = trig_cos(src[i]); s or c may be src, and
 * the arrays must not otherwise overlap. */
DETMATH_API void trig_sincos_n(float* s, float* c, const float* src, int count);

/* matrix_rotation(m, sin ax, sin ay, sin az, cos ax, cos ay, cos az) with
 * each sine and cosine from trig_sincos. */
DETMATH_API void matrix_rotation_angles(Matrix* m, float ax, float ay, float az);

#ifdef __cplusplus
}
#endif

#endif
