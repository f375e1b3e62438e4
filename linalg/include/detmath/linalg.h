/* SPDX-License-Identifier: MIT */
/* Single-precision vectors and 4x4 matrices for 3D geometry.
 *
 * Every result is bit-for-bit the same on every CPU and code path: each
 * multiply and each add is rounded to single precision on its own, never
 * fused, in the order written below. Storage belongs to the caller and needs
 * no alignment beyond that of a float. Nothing allocates or fails.
 *
 *   vector_add_n        dst[i] = src[i] + dst[i]
 *   vector_add3_n       dst[i] = b[i] + a[i]
 *   vector_sub_n        dst[i] = src[i] - dst[i]
 *   vector_sub3_n       dst[i] = b[i] - a[i]
 *   vector_transform    dst = M * src
 *   vector_transform_n  vecs[i] = M * vecs[i]
 *   matrix_identity     m = I
 *   matrix_transpose    dst = transpose(src)
 *   matrix_multiply     dst = a * b
 *   matrix_multiply_by  m = m * n
 *   matrix_multiply_by_n ms[i] = ms[i] * n
 *   matrix_rotation     m = Rz * Ry * Rx from three sines and three cosines
 *   linalg_kernels      the name of the kernel set in use
 *
 * Geometry on single vectors and matrices, and its array forms:
 *
 *   vector_dot3, vector_dot4        dot products of three and four lanes
 *   vector_cross3                   dst = a x b
 *   vector_length3                  sqrt(dot3(v, v))
 *   vector_normalize3               dst = v / length3(v), refused for 0, inf, NaN
 *   vector_lerp                     dst = a + t * (b - a)
 *   vector_scale_n                  vecs[i] = vecs[i] * s
 *   vector_dot3_n                   dst[i] = dot3(a[i], b[i])
 *   vector_cross3_n                 dst[i] = a[i] x b[i]
 *   vector_normalize3_n             vecs[i] = normalize3(vecs[i]) where it can be
 *   matrix_determinant              det(m)
 *   matrix_inverse                  dst = inverse(m), refused for det 0, inf, NaN
 *   matrix_inverse_rigid            dst = inverse of a rotation and translation
 *   matrix_translation              m = translation by (x, y, z)
 *   matrix_scaling                  m = scaling by (x, y, z)
 *   matrix_look_at                  m = view matrix of a camera at eye
 *   matrix_perspective              m = perspective projection
 *   matrix_orthographic             m = orthographic projection
 *
 * Conventional arithmetic on single vectors (first operand first), minimum
 * and maximum, their array forms, and the inverse of an array of matrices:
 *
 *   vector_add, vector_sub          dst = a + b, dst = a - b
 *   vector_scale                    dst = a * s
 *   vector_madd                     dst = a + b * s, never fused
 *   vector_min, vector_max          lane by lane, one rule for NaN and zeros
 *   vector_distance3                length3(a - b)
 *   vector_madd_n                   dst[i] = dst[i] + b[i] * s
 *   vector_offset_n                 vecs[i] = vecs[i] + d
 *   vector_min_n, vector_max_n      dst[i] = min or max of a[i] and b[i]
 *   vector_clamp_n                  vecs[i] = min(max(vecs[i], lo), hi)
 *   matrix_inverse_n                dst[i] = inverse(src[i]) where it can be
 *
 * Square roots and divisions are the correctly rounded IEEE operations; every
 * other step is one rounded multiply, add or subtract, in the order written.
 * The "3" forms read x, y and z only and ignore w on input.
 *
 * View and projection matrices follow one convention: right-handed
 * coordinates, column vectors (as vector_transform multiplies them), a
 * camera looking down its -z axis with +y up, and clip-space depth from -1
 * at the near plane to +1 at the far plane.
 *
 * Counts are signed; a count of zero or less touches nothing, and any
 * positive int is a valid count: nothing outside [0, count) is touched.
 *
 * Every NaN that an operation computes is the quiet NaN 0x7FC00000, whatever
 * NaNs went in; the plain copies (matrix_transpose, matrix_identity, the
 * arguments of matrix_translation and matrix_scaling, the rotation part of
 * matrix_inverse_rigid, the w that the normalisations and rotations carry
 * over, a vector or destination they leave as it is) keep the bits they
 * copy, and the negations that are only a flip of the sign bit (the negated
 * sine of matrix_rotation, the vector part of quat_conjugate in
 * <detmath/quat.h>) keep a NaN's payload with its sign flipped. Every zero
 * that a result holds without computing it (the off-diagonal elements of
 * the identity and of the matrices built from it, the w of a cross product,
 * the zero elements of the rotation, view and projection matrices) is +0,
 * as each comment below writes it.
 *
 * No float that a function returns carries an input's NaN: a returned NaN
 * is always 0x7FC00000. That matters on 32-bit x86, whose calling
 * convention returns a float on the x87 stack, where loading a signalling
 * NaN makes it quiet; the copies above are written through pointers and
 * keep a signalling NaN signalling there too.
 *
 * The results do not depend on the floating-point mode of the calling
 * thread: an operation that finds a rounding mode other than to nearest, or
 * flushing of subnormals (FTZ, DAZ, FZ), computes in the default mode (with
 * exceptions masked) and restores the caller's before it returns. The
 * exception flags it raised stay raised. The mode is tested with an
 * addition, which cannot see the exception masks: in a thread that rounds to
 * nearest and keeps subnormals, unmasked exceptions stay unmasked, and the
 * arithmetic traps where it raises them.
 *
 * Overlaps. Arrays of the array forms may overlap in any way that the
 * comments below do not exclude, at any float offset; the result is then
 * that of doing element 0, 1, 2, ... in turn, each read whole before it is
 * written. An operation on single vectors, quaternions or matrices reads
 * all its operands before it writes, so its destination may be one of them
 * where its comment says "dst may be" (the same object, at the same
 * address); it must not otherwise overlap them, with one exception:
 * matrix_multiply, which is defined group by group for every overlap but
 * dst = a.
 *
 * Inline forms: with GCC or Clang on x86-64 and on little-endian AArch64,
 * vector_transform, vector_dot3, vector_cross3, vector_length3,
 * vector_normalize3, vector_add, vector_sub, vector_scale, vector_madd,
 * vector_min and vector_max (and quat_rotate and quat_multiply in
 * <detmath/quat.h>)
 * are also function-like macros that compute in the caller (and so are
 * vector_transform_n for up to eight vectors, and matrix_multiply where the
 * caller compiles for AVX), with the library's bits whatever the caller's
 * compiler flags (-ffast-math, -ffp-contract=fast and -march=native
 * included). When a result has a NaN lane, or the calling thread's
 * floating-point mode is not the default one (round to nearest, subnormals
 * kept), the macro calls the library's function instead, so that such
 * results are exactly the library's too. (vector_transform)(...) and
 * &vector_transform, and the same for the others, always reach the
 * library's function; defining DETMATH_NO_INLINE before the first include
 * turns the inline forms off. Their machinery is in <detmath/impl/>, which
 * is not part of the interface.
 *
 * Floating-point traps. With any of FE_INVALID, FE_DIVBYZERO and
 * FE_OVERFLOW unmasked (feenableexcept, or MXCSR's masks cleared), a call
 * traps only where the arithmetic documented for it raises that exception
 * on the caller's own inputs, and the same on every kernel set and in the
 * inline forms: the lanes a kernel computes beyond the caller's vectors,
 * the ignored w of the "3" forms and the lanes a normalisation refuses
 * raise nothing, and every comparison is a quiet one. A refusal (a length
 * or determinant of 0, infinity or NaN) raises nothing by itself. FE_UNDERFLOW
 * and FE_INEXACT are different: the test of the mode that every computing
 * call makes (the library's and the inline forms') raises both, so a thread
 * that unmasks either must not call the library's computing functions. */
#ifndef DETMATH_LINALG_H
#define DETMATH_LINALG_H

#include <detmath/export.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Four lanes; w is 0 for a direction and 1 for a point. */
typedef struct Vector {
    float x;
    float y;
    float z;
    float w;
} Vector;

/* Column-major: m[i] is column i (laid out like a Vector), m[i][j] the entry
 * in row j. m[3] is the translation column. */
typedef struct Matrix {
    float m[4][4];
} Matrix;

/* dst[i] = src[i] + dst[i], lane by lane, for each i in turn. */
DETMATH_API void vector_add_n(Vector* dst, const Vector* src, int count);

/* dst[i] = b[i] + a[i]; dst may be a or b, or overlap either (element in
 * turn). */
DETMATH_API void vector_add3_n(Vector* dst, const Vector* a, const Vector* b, int count);

/* dst[i] = src[i] - dst[i]: source minus destination. */
DETMATH_API void vector_sub_n(Vector* dst, const Vector* src, int count);

/* dst[i] = b[i] - a[i]: third argument minus second; dst may be a or b, or
 * overlap either (element in turn). */
DETMATH_API void vector_sub3_n(Vector* dst, const Vector* a, const Vector* b, int count);

/* dst = (((+0 + s.x*m[0]) + s.y*m[1]) + s.z*m[2]) + s.w*m[3]; dst may be src. */
DETMATH_API void vector_transform(Vector* dst, const Vector* src, const Matrix* m);

/* vecs[i] = M * vecs[i] in place, with M as it was on entry even when the
 * array overlaps it. */
DETMATH_API void vector_transform_n(Vector* vecs, int count, const Matrix* m);

/* m = identity: 1 on the diagonal, +0 in the twelve other elements. */
DETMATH_API void matrix_identity(Matrix* m);

/* dst[i][j] = src[j][i]; dst must not overlap src. */
DETMATH_API void matrix_transpose(Matrix* dst, const Matrix* src);

/* dst = a * b: for i = 0, 1, 2, 3 in turn, group i is
 *   dst[i] = ((a[0]*b[i][0] + a[1]*b[i][1]) + a[2]*b[i][2]) + a[3]*b[i][3]
 * computed from a and group i of b as they are then, and stored before
 * group i+1 is computed. dst may be b, and may overlap a or b at any float
 * offset: the result is that of this order (the later groups read the
 * stored ones). dst must not be a itself (matrix_multiply_by is m = m * n). */
DETMATH_API void matrix_multiply(Matrix* dst, const Matrix* a, const Matrix* b);

/* m = m * n through a temporary; n may be m. */
DETMATH_API void matrix_multiply_by(Matrix* m, const Matrix* n);

/* ms[i] = ms[i] * n for each i in turn, reading n afresh each time. */
DETMATH_API void matrix_multiply_by_n(Matrix* ms, int count, const Matrix* n);

/* m = Rz(gamma) * Ry(beta) * Rx(alpha) from sx = sin alpha, sy = sin beta,
 * sz = sin gamma and the matching cosines cx, cy, cz, each element one
 * rounded product, or a rounded product of a rounded product, or the
 * rounded sum or difference of two such, grouped as written:
 *   m[0] = (cy*cz, cy*sz, -sy, +0)
 *   m[1] = ((sx*sy)*cz - cx*sz, (sx*sy)*sz + cx*cz, sx*cy, +0)
 *   m[2] = ((cx*sy)*cz + sx*sz, (cx*sy)*sz - sx*cz, cx*cy, +0)
 *   m[3] = (+0, +0, +0, 1)
 * -sy is a negation (a zero sy gives -0; a NaN keeps its payload, its sign
 * flipped). Nothing is checked: the six are used as they are given. */
DETMATH_API void matrix_rotation(Matrix* m, float sx, float sy, float sz, float cx, float cy,
                                 float cz);

/* (a.x*b.x + a.y*b.y) + a.z*b.z: three rounded products, summed left to
 * right. w is ignored. */
DETMATH_API float vector_dot3(const Vector* a, const Vector* b);

/* ((a.x*b.x + a.y*b.y) + a.z*b.z) + a.w*b.w. */
DETMATH_API float vector_dot4(const Vector* a, const Vector* b);

/* dst.x = a.y*b.z - a.z*b.y, dst.y = a.z*b.x - a.x*b.z,
 * dst.z = a.x*b.y - a.y*b.x, dst.w = +0. Each lane is one rounded product
 * minus another. dst may be a or b. */
DETMATH_API void vector_cross3(Vector* dst, const Vector* a, const Vector* b);

/* sqrt(vector_dot3(v, v)), one correctly rounded square root. The squared
 * length overflows to infinity for lengths above about 1.8e19 and loses
 * precision, down to 0, below about 1e-19. */
DETMATH_API float vector_length3(const Vector* v);

/* len = vector_length3(v). If len is 0, infinite or NaN, dst is left as it
 * is and the result is 0. Otherwise dst.x = v.x / len, dst.y = v.y / len,
 * dst.z = v.z / len (one correctly rounded division each), dst.w = v.w, and
 * the result is 1. dst may be v. */
DETMATH_API int vector_normalize3(Vector* dst, const Vector* v);

/* Lane by lane, all four lanes: dst = a + t * (b - a), that is the
 * difference, then its product with t, then the sum with a, each rounded.
 * t = 0 gives a exactly; t = 1 gives b only where b - a is exact. dst may be
 * a or b. */
DETMATH_API void vector_lerp(Vector* dst, const Vector* a, const Vector* b, float t);

/* vecs[i] = vecs[i] * s, all four lanes, in place. */
DETMATH_API void vector_scale_n(Vector* vecs, int count, float s);

/* dst[i] = vector_dot3(&a[i], &b[i]) for each i in turn. a may be b; dst
 * must not overlap a or b. */
DETMATH_API void vector_dot3_n(float* dst, const Vector* a, const Vector* b, int count);

/* dst[i] = vector_cross3 of a[i] and b[i] for each i in turn; dst may be a
 * or b, or overlap either (element in turn). */
DETMATH_API void vector_cross3_n(Vector* dst, const Vector* a, const Vector* b, int count);

/* vector_normalize3(&vecs[i], &vecs[i]) for each i: in place; a vector whose
 * length is 0, infinite or NaN stays as it is. */
DETMATH_API void vector_normalize3_n(Vector* vecs, int count);

/* The determinant, by 2x2 sub-determinants of groups 0 and 1 and of groups
 * 2 and 3. With a[i][j] = m[i][j] and each s and c one rounded product minus
 * another:
 *   s0 = a00*a11 - a10*a01    c0 = a20*a31 - a30*a21
 *   s1 = a00*a12 - a10*a02    c1 = a20*a32 - a30*a22
 *   s2 = a00*a13 - a10*a03    c2 = a20*a33 - a30*a23
 *   s3 = a01*a12 - a11*a02    c3 = a21*a32 - a31*a22
 *   s4 = a01*a13 - a11*a03    c4 = a21*a33 - a31*a23
 *   s5 = a02*a13 - a12*a03    c5 = a22*a33 - a32*a23
 *   det = ((((s0*c5 - s1*c4) + s2*c3) + s3*c2) - s4*c1) + s5*c0
 * summed left to right, each product rounded. The transpose has the same
 * determinant in exact arithmetic, not always in these roundings. */
DETMATH_API float matrix_determinant(const Matrix* m);

/* dst = the inverse of m, and the result is 1; if det (as
 * matrix_determinant computes it) is 0, infinite or NaN, dst is left as it
 * is and the result is 0. dst may be m. Each element is its cofactor
 * divided by det, one correctly rounded division each (no reciprocal, so a
 * subnormal determinant still gives finite elements where they exist).
 * With the s and c above, each cofactor is three signed rounded products
 * summed left to right (a minus sign negates its product, exactly):
 *   dst[0] = ( a11*c5 - a12*c4 + a13*c3,  -a01*c5 + a02*c4 - a03*c3,
 *              a31*s5 - a32*s4 + a33*s3,  -a21*s5 + a22*s4 - a23*s3) / det
 *   dst[1] = (-a10*c5 + a12*c2 - a13*c1,   a00*c5 - a02*c2 + a03*c1,
 *             -a30*s5 + a32*s2 - a33*s1,   a20*s5 - a22*s2 + a23*s1) / det
 *   dst[2] = ( a10*c4 - a11*c2 + a13*c0,  -a00*c4 + a01*c2 - a03*c0,
 *              a30*s4 - a31*s2 + a33*s0,  -a20*s4 + a21*s2 - a23*s0) / det
 *   dst[3] = (-a10*c3 + a11*c1 - a12*c0,   a00*c3 - a01*c1 + a02*c0,
 *             -a30*s3 + a31*s1 - a32*s0,   a20*s3 - a21*s1 + a22*s0) / det
 * An invertible matrix whose inverse overflows gives infinite elements. */
DETMATH_API int matrix_inverse(Matrix* dst, const Matrix* m);

/* The inverse of a rigid motion: m[0], m[1], m[2] hold a rotation R (x, y
 * and z of each; their w and the w of m[3] are taken to be 0, 0, 0, 1 and
 * not read) and m[3] the translation t. dst[i][j] = m[j][i] for i, j < 3,
 * dst[i][3] = +0 for i < 3, dst[3][3] = 1, and the translation -R^T t as
 *   dst[3][j] = ((+0 - m[j][0]*t.x) - m[j][1]*t.y) - m[j][2]*t.z
 * so a zero translation stays +0. dst may be m. */
DETMATH_API void matrix_inverse_rigid(Matrix* dst, const Matrix* m);

/* m = identity (+0 off the diagonal) with m[3] = (x, y, z, 1), the three
 * copied as they are. */
DETMATH_API void matrix_translation(Matrix* m, float x, float y, float z);

/* m = identity (+0 off the diagonal) with m[0][0] = x, m[1][1] = y,
 * m[2][2] = z, the three copied as they are. */
DETMATH_API void matrix_scaling(Matrix* m, float x, float y, float z);

/* The view matrix of a camera at eye looking at target with up as its
 * rough up direction (w of all three ignored):
 *   f = normalize3(target - eye)  (three rounded differences, then
 *                                  vector_normalize3)
 *   s = normalize3(cross3(f, up))
 *   u = cross3(s, f)
 *   m[0] = (s.x, u.x, -f.x, +0), m[1] = (s.y, u.y, -f.y, +0),
 *   m[2] = (s.z, u.z, -f.z, +0),
 *   m[3] = (((+0 - s.x*eye.x) - s.y*eye.y) - s.z*eye.z,
 *           ((+0 - u.x*eye.x) - u.y*eye.y) - u.z*eye.z,
 *           ((+0 + f.x*eye.x) + f.y*eye.y) + f.z*eye.z, 1)
 * It maps eye to the origin and target onto the -z axis. The result is 1;
 * when target - eye or cross3(f, up) cannot be normalised (eye equals
 * target, up is parallel to the view direction or zero, or an input is not
 * finite), m is left as it is and the result is 0. */
DETMATH_API int matrix_look_at(Matrix* m, const Vector* eye, const Vector* target,
                               const Vector* up);

/* The perspective projection of a camera looking down -z: fovy the whole
 * vertical field of view in radians, aspect the width over the height,
 * z_near and z_far the distances of the near and far planes along the view
 * direction. With trig_tan of <detmath/trig.h> (correctly rounded) and each
 * step rounded:
 *   f = 1 / trig_tan(0.5 * fovy)    (the cotangent of half the view)
 *   depth = z_near - z_far
 *   m[0][0] = f / aspect
 *   m[1][1] = f
 *   m[2][2] = (z_far + z_near) / depth
 *   m[2][3] = -1
 *   m[3][2] = ((2 * z_far) * z_near) / depth
 *   every other element +0, m[3][3] included
 * After the division by w, a point at distance z_near in front of the
 * camera has depth -1 and one at z_far depth +1. Nothing is checked: a zero
 * field of view, aspect or depth gives infinities or NaNs. */
DETMATH_API void matrix_perspective(Matrix* m, float fovy, float aspect, float z_near, float z_far);

/* The orthographic projection of the box [left, right] x [bottom, top] x
 * [-z_near, -z_far] (distances along the view direction) onto clip space:
 *   m[0][0] = 2 / (right - left)
 *   m[1][1] = 2 / (top - bottom)
 *   m[2][2] = -2 / (z_far - z_near)
 *   m[3][0] = +0 - (right + left) / (right - left)
 *   m[3][1] = +0 - (top + bottom) / (top - bottom)
 *   m[3][2] = +0 - (z_far + z_near) / (z_far - z_near)
 *   m[3][3] = 1, every other element +0
 * each difference, sum and quotient rounded (a centred box gives +0 in
 * m[3]). */
DETMATH_API void matrix_orthographic(Matrix* m, float left, float right, float bottom, float top,
                                     float z_near, float z_far);

/* Conventional single-vector arithmetic: all four lanes, the first operand
 * first, each lane one rounded operation (vector_madd two). dst may be a or
 * b. (vector_sub_n and vector_sub3_n above keep their own order: the source,
 * or the third argument, minus the other.) */

/* dst = a + b. */
DETMATH_API void vector_add(Vector* dst, const Vector* a, const Vector* b);

/* dst = a - b. */
DETMATH_API void vector_sub(Vector* dst, const Vector* a, const Vector* b);

/* dst = a * s. */
DETMATH_API void vector_scale(Vector* dst, const Vector* a, float s);

/* dst = a + (b * s): the product rounded, then the sum rounded; never one
 * fused operation. */
DETMATH_API void vector_madd(Vector* dst, const Vector* a, const Vector* b, float s);

/* Minimum and maximum, lane by lane, all four lanes, by one rule on every
 * path: a lane is the canonical NaN 0x7FC00000 when either operand's lane is
 * a NaN; otherwise the smaller (vector_min) or larger (vector_max) of the
 * two, with -0 below +0, so that min(+0, -0) = -0 and max(+0, -0) = +0 in
 * either order. The operands are only compared and copied: no rounding, no
 * floating-point exception (not even for a signalling NaN), and the result
 * does not depend on the floating-point mode. dst may be a or b. */
DETMATH_API void vector_min(Vector* dst, const Vector* a, const Vector* b);
/* The lane-by-lane maximum, by the rule of vector_min above. */
DETMATH_API void vector_max(Vector* dst, const Vector* a, const Vector* b);

/* sqrt((dx*dx + dy*dy) + dz*dz) with dx = a.x - b.x, dy = a.y - b.y and
 * dz = a.z - b.z: three rounded differences, then as vector_length3 of
 * (dx, dy, dz). w is ignored. */
DETMATH_API float vector_distance3(const Vector* a, const Vector* b);

/* dst[i] = dst[i] + (b[i] * s), as vector_madd, for each i in turn. */
DETMATH_API void vector_madd_n(Vector* dst, const Vector* b, float s, int count);

/* vecs[i] = vecs[i] + *d, all four lanes, with *d as it was on entry even
 * when the array overlaps it. */
DETMATH_API void vector_offset_n(Vector* vecs, int count, const Vector* d);

/* dst[i] = vector_min (or vector_max) of a[i] and b[i] for each i in turn;
 * dst may be the same array as a or b. */
DETMATH_API void vector_min_n(Vector* dst, const Vector* a, const Vector* b, int count);
/* dst[i] = vector_max of a[i] and b[i], as vector_min_n. */
DETMATH_API void vector_max_n(Vector* dst, const Vector* a, const Vector* b, int count);

/* vecs[i] = min(max(vecs[i], *lo), *hi), lane by lane by the rule of
 * vector_min and vector_max: the maximum with lo first, then the minimum
 * with hi, so a lane where lo > hi gives hi, and a NaN anywhere gives the
 * canonical NaN. lo and hi as they were on entry, even when the array
 * overlaps them. */
DETMATH_API void vector_clamp_n(Vector* vecs, int count, const Vector* lo, const Vector* hi);

/* matrix_inverse(&dst[i], &src[i]) for each i in turn, with the same bits
 * and the same refusals: a matrix that is refused leaves dst[i] as it is.
 * The result is the number of matrices inverted; when ok is not NULL, ok[i]
 * is set to 1 where matrix i was inverted and to 0 where it was refused. dst
 * may be src; ok must not overlap dst or src. */
DETMATH_API int matrix_inverse_n(Matrix* dst, const Matrix* src, int count, unsigned char* ok);

/* "scalar", "sse2", "avx2", "avx512", "neon" or "wasm-simd128": the kernel
 * set the operations use, the same for the life of the process. It is the widest
 * set that this build contains and the CPU supports, or the one that the
 * environment variable DETMATH_KERNELS names when it is read (on the first
 * call of any operation) and that set is compiled in and supported. */
DETMATH_API const char* linalg_kernels(void);

#ifdef __cplusplus
}
#endif

#include <detmath/impl/linalg_inline.h>

#endif
