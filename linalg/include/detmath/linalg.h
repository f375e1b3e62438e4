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
 * over, a vector or destination they leave as it is) and the negated sine of
 * matrix_rotation keep the bits they copy or negate.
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
 * Arrays of the array forms may overlap in any way that the comments below
 * do not exclude; the result is then that of doing element 0, 1, 2, ... in
 * turn, each read whole before it is written.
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
 * turns the inline forms off. The inline forms compute with the caller's
 * exception masks too (and their test of the mode makes a subnormal and an
 * inexact sum). */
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

/* dst[i] = b[i] + a[i]; dst may be the same array as a or b. */
DETMATH_API void vector_add3_n(Vector* dst, const Vector* a, const Vector* b, int count);

/* dst[i] = src[i] - dst[i]: source minus destination. */
DETMATH_API void vector_sub_n(Vector* dst, const Vector* src, int count);

/* dst[i] = b[i] - a[i]: third argument minus second; dst may be a or b. */
DETMATH_API void vector_sub3_n(Vector* dst, const Vector* a, const Vector* b, int count);

/* dst = (((+0 + s.x*m[0]) + s.y*m[1]) + s.z*m[2]) + s.w*m[3]; dst may be src. */
DETMATH_API void vector_transform(Vector* dst, const Vector* src, const Matrix* m);

/* vecs[i] = M * vecs[i] in place, with M as it was on entry even when the
 * array overlaps it. */
DETMATH_API void vector_transform_n(Vector* vecs, int count, const Matrix* m);

/* m = identity. */
DETMATH_API void matrix_identity(Matrix* m);

/* dst[i][j] = src[j][i]; dst must not overlap src. */
DETMATH_API void matrix_transpose(Matrix* dst, const Matrix* src);

/* dst = a * b: dst[i] = ((a[0]*b[i][0] + a[1]*b[i][1]) + a[2]*b[i][2]) +
 * a[3]*b[i][3], group i stored before group i+1 is computed. dst may be b,
 * or overlap it at an offset; it must not be a. */
DETMATH_API void matrix_multiply(Matrix* dst, const Matrix* a, const Matrix* b);

/* m = m * n through a temporary; n may be m. */
DETMATH_API void matrix_multiply_by(Matrix* m, const Matrix* n);

/* ms[i] = ms[i] * n for each i in turn, reading n afresh each time. */
DETMATH_API void matrix_multiply_by_n(Matrix* ms, int count, const Matrix* n);

/* m = Rz(gamma) * Ry(beta) * Rx(alpha) from sx = sin alpha, sy = sin beta,
 * sz = sin gamma and the matching cosines cx, cy, cz. */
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

/* dst[i] = vector_cross3 of a[i] and b[i] for each i in turn; dst may be the
 * same array as a or b. */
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
 * dst[i][3] = 0 for i < 3, dst[3][3] = 1, and the translation -R^T t as
 *   dst[3][j] = ((+0 - m[j][0]*t.x) - m[j][1]*t.y) - m[j][2]*t.z
 * so a zero translation stays +0. dst may be m. */
DETMATH_API void matrix_inverse_rigid(Matrix* dst, const Matrix* m);

/* m = identity with m[3] = (x, y, z, 1). */
DETMATH_API void matrix_translation(Matrix* m, float x, float y, float z);

/* m = identity with m[0][0] = x, m[1][1] = y, m[2][2] = z. */
DETMATH_API void matrix_scaling(Matrix* m, float x, float y, float z);

/* The view matrix of a camera at eye looking at target with up as its
 * rough up direction (w of all three ignored):
 *   f = normalize3(target - eye)  (three rounded differences, then
 *                                  vector_normalize3)
 *   s = normalize3(cross3(f, up))
 *   u = cross3(s, f)
 *   m[0] = (s.x, u.x, -f.x, 0), m[1] = (s.y, u.y, -f.y, 0),
 *   m[2] = (s.z, u.z, -f.z, 0),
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
 *   m[3][3] = 1, every other element 0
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

/* "scalar", "sse2", "avx2", "avx512", "neon" or "wasm-simd128": the kernel set the
 * operations use, the same for the life of the process. It is the widest
 * set that this build contains and the CPU supports, or the one that the
 * environment variable DETMATH_KERNELS names when it is read (on the first
 * call of any operation) and that set is compiled in and supported. */
DETMATH_API const char* linalg_kernels(void);

#ifdef __cplusplus
}
#endif

#include <detmath/inline.h>

#if defined(DETMATH_INLINE_ENABLED)

/* sum + group * lane, the product rounded, then the sum: one step of a
 * transform. */
static inline detmath_f32x4 detmath_add_product(detmath_f32x4 sum, detmath_f32x4 group,
                                                detmath_f32x4 lane) {
    detmath_f32x4 product = group * lane;
    DETMATH_BARRIER(product);
    sum = sum + product;
    DETMATH_BARRIER(sum);
    return sum;
}

/* The four groups of a matrix, as loaded once. */
typedef struct DetmathGroups {
    detmath_f32x4 g[4];
} DetmathGroups;

static inline DetmathGroups detmath_groups(const Matrix* m) {
    DetmathGroups groups;
    groups.g[0] = detmath_load4(m->m[0]);
    groups.g[1] = detmath_load4(m->m[1]);
    groups.g[2] = detmath_load4(m->m[2]);
    groups.g[3] = detmath_load4(m->m[3]);
    return groups;
}

/* The four lanes of a source, each in all four lanes of a register. With
 * AVX each is one load (vbroadcastss), which leaves the shuffle units to
 * the arithmetic; without, one load and four shuffles. */
typedef struct DetmathLanes {
    detmath_f32x4 l[4];
} DetmathLanes;

static inline DetmathLanes detmath_lanes_of(const Vector* src) {
    DetmathLanes lanes;
#if defined(__x86_64__) && defined(__AVX__)
    const detmath_f32x4 x = {src->x, src->x, src->x, src->x};
    const detmath_f32x4 y = {src->y, src->y, src->y, src->y};
    const detmath_f32x4 z = {src->z, src->z, src->z, src->z};
    const detmath_f32x4 w = {src->w, src->w, src->w, src->w};
    lanes.l[0] = x;
    lanes.l[1] = y;
    lanes.l[2] = z;
    lanes.l[3] = w;
#else
    const detmath_f32x4 s = detmath_load4(&src->x);
    lanes.l[0] = DETMATH_LANE(s, 0);
    lanes.l[1] = DETMATH_LANE(s, 1);
    lanes.l[2] = DETMATH_LANE(s, 2);
    lanes.l[3] = DETMATH_LANE(s, 3);
#endif
    return lanes;
}

/* The lanes of M * s, (((+0 + s.x*m[0]) + s.y*m[1]) + s.z*m[2]) + s.w*m[3],
 * computed as ((s.x*m[0] + s.y*m[1]) + s.z*m[2]) + (s.w*m[3] + start) with
 * start = +0: the same bits. Adding +0 changes only a -0, and the sums
 * from s.x*m[0] on differ from those from +0 only while they are -0; so
 * the two orders differ only where the last sum is -0, which needs
 * s.w*m[3] = -0, and there the +0 added to it makes the last sum +0 as
 * well. The +0 so added is off the chain of dependent sums; in
 * vector_transform `start` is DETMATH_MODE_LANES, which is +0 in the
 * default mode and turns a lane into a NaN in any other. */
static inline detmath_f32x4 detmath_transform_from(const DetmathLanes* s, const DetmathGroups* m,
                                                   detmath_f32x4 start) {
    detmath_f32x4 sum = m->g[0] * s->l[0];
    detmath_f32x4 last = m->g[3] * s->l[3];
    DETMATH_BARRIER(sum);
    DETMATH_BARRIER(last);
    last = last + start;
    DETMATH_BARRIER(last);
    sum = detmath_add_product(sum, m->g[1], s->l[1]);
    sum = detmath_add_product(sum, m->g[2], s->l[2]);
    sum = sum + last;
    DETMATH_BARRIER(sum);
    return sum;
}

/* The lanes of M * src, without the test of the mode. */
static inline detmath_f32x4 detmath_transform_lanes(const Vector* src, const Matrix* m) {
    const DetmathLanes lanes = detmath_lanes_of(src);
    const DetmathGroups groups = detmath_groups(m);
    detmath_f32x4 zero = {0.0F, 0.0F, 0.0F, 0.0F};
    DETMATH_BARRIER(zero);
    return detmath_transform_from(&lanes, &groups, zero);
}

/* The library's vector_transform on copies, the source as already loaded:
 * the caller's vectors keep their addresses to themselves, and so can stay
 * in registers. */
static __attribute__((noinline, cold, unused)) detmath_f32x4 detmath_transform_call(detmath_f32x4 s,
                                                                                    Matrix m) {
    Vector src;
    Vector out;
    detmath_store4(&src.x, s);
    (vector_transform)(&out, &src, &m);
    return detmath_load4(&out.x);
}

/* A NaN lane of the result, from the inputs or from a mode other than the
 * default, sends the transform to the library. */
/* dst = M * src by the groups of m as loaded; m itself only for the
 * library's call. */
static inline void detmath_transform_by(Vector* dst, const Vector* src, const DetmathGroups* groups,
                                        const Matrix* m) {
    const DetmathLanes lanes = detmath_lanes_of(src);
    detmath_f32x4 mode;
    detmath_f32x4 r;
    /* After src is read and after the last store to m; never shared with a
     * transform of another source, or of a matrix that a store or a call
     * may have changed since. */
    DETMATH_MODE_LANES(mode, DETMATH_IN(lanes.l[0]), DETMATH_IN(lanes.l[1]), DETMATH_IN(lanes.l[2]),
                       DETMATH_IN(lanes.l[3]), "m"(*m));
    r = detmath_transform_from(&lanes, groups, mode);
    /* A NaN of the mode's lanes is a NaN of r's already; testing both in
     * one comparison spares a copy of r. */
    if (__builtin_expect(detmath_any_lane(detmath_or_nan_lanes(mode, r)), 0)) {
        /* Nothing is stored yet: src and m are as they were. */
        r = detmath_transform_call(detmath_load4(&src->x), *m);
    }
    detmath_store4(&dst->x, r);
}

static inline void detmath_vector_transform(Vector* dst, const Vector* src, const Matrix* m) {
    const DetmathGroups groups = detmath_groups(m);
    detmath_transform_by(dst, src, &groups, m);
}

#define vector_transform(dst, src, m) detmath_vector_transform((dst), (src), (m))

/* Up to eight vectors are transformed inline, all read and all computed
 * before any is stored, so by the matrix as it was on entry, as the array
 * form does it; more go to the library, whose array kernels are faster
 * from there on. */
#define DETMATH_INLINE_TRANSFORMS 8

static inline void detmath_vector_transform_n(Vector* vecs, int count, const Matrix* m) {
    if (count >= 1 && count <= DETMATH_INLINE_TRANSFORMS) {
        const DetmathGroups groups = detmath_groups(m);
        detmath_f32x4 results[DETMATH_INLINE_TRANSFORMS];
        detmath_f32x4 zero = {0.0F, 0.0F, 0.0F, 0.0F};
        detmath_f32x4 nan_lanes = zero;
        detmath_f32x4 mode;
        int i;
        DETMATH_BARRIER(zero);
        for (i = 0; i < count; ++i) {
            const DetmathLanes lanes = detmath_lanes_of(&vecs[i]);
            results[i] = detmath_transform_from(&lanes, &groups, zero);
            nan_lanes = detmath_or_nan_lanes(nan_lanes, results[i]);
        }
        /* The mode, tested after all the arithmetic it vouches for. */
        DETMATH_MODE_LANES(mode, DETMATH_IN(nan_lanes), "m"(*m));
        if (__builtin_expect(
                detmath_any_lane(detmath_from_bits(detmath_bits(nan_lanes) | detmath_bits(mode))),
                0)) {
            (vector_transform_n)(vecs, count, m);
            return;
        }
        for (i = 0; i < count; ++i) {
            detmath_store4(&vecs[i].x, results[i]);
        }
    } else {
        (vector_transform_n)(vecs, count, m);
    }
}

#define vector_transform_n(vecs, count, m) detmath_vector_transform_n((vecs), (count), (m))

/* (a.x*b.x + a.y*b.y) + a.z*b.z, from the lanes in memory (extracting them
 * from a vector register costs more). */
static inline float detmath_dot3_sum(const Vector* a, const Vector* b) {
    float x = a->x * b->x;
    float y = a->y * b->y;
    float z = a->z * b->z;
    float sum;
    DETMATH_BARRIER(x);
    DETMATH_BARRIER(y);
    DETMATH_BARRIER(z);
    sum = x + y;
    DETMATH_BARRIER(sum);
    sum = sum + z;
    DETMATH_BARRIER(sum);
    return sum;
}

/* a x b with w = +0: a * b.yzx - a.yzx * b holds the z, x and y lanes, each
 * the same two products as the header writes them. */
static inline detmath_f32x4 detmath_cross3_lanes(detmath_f32x4 a, detmath_f32x4 b) {
    const detmath_f32x4 zero = {0.0F, 0.0F, 0.0F, 0.0F};
    detmath_f32x4 left = a * __builtin_shufflevector(b, b, 1, 2, 0, 3);
    detmath_f32x4 right = __builtin_shufflevector(a, a, 1, 2, 0, 3) * b;
    detmath_f32x4 zxy;
    DETMATH_BARRIER(left);
    DETMATH_BARRIER(right);
    zxy = left - right;
    DETMATH_BARRIER(zxy);
    return detmath_with_w(__builtin_shufflevector(zxy, zxy, 1, 2, 0, 3), zero);
}

/* The library's functions on copies, for the results the inline forms leave
 * to it. */
static __attribute__((noinline, cold, unused)) float detmath_dot3_call(detmath_f32x4 a,
                                                                       detmath_f32x4 b) {
    Vector left;
    Vector right;
    detmath_store4(&left.x, a);
    detmath_store4(&right.x, b);
    return (vector_dot3)(&left, &right);
}

static __attribute__((noinline, cold, unused)) detmath_f32x4 detmath_cross3_call(detmath_f32x4 a,
                                                                                 detmath_f32x4 b) {
    Vector left;
    Vector right;
    Vector out;
    detmath_store4(&left.x, a);
    detmath_store4(&right.x, b);
    (vector_cross3)(&out, &left, &right);
    return detmath_load4(&out.x);
}

static __attribute__((noinline, cold, unused)) float detmath_length3_call(detmath_f32x4 v) {
    Vector copy;
    detmath_store4(&copy.x, v);
    return (vector_length3)(&copy);
}

static __attribute__((noinline, cold, unused)) int detmath_normalize3_call(detmath_f32x4 v,
                                                                           detmath_f32x4* out) {
    Vector copy;
    Vector result;
    int normalized;
    detmath_store4(&copy.x, v);
    normalized = (vector_normalize3)(&result, &copy);
    *out = detmath_load4(&result.x);
    return normalized;
}

static inline float detmath_vector_dot3(const Vector* a, const Vector* b) {
    const float dot = detmath_dot3_sum(a, b);
    if (__builtin_expect(detmath_needs_library1(dot), 0)) {
        return detmath_dot3_call(detmath_load4(&a->x), detmath_load4(&b->x));
    }
    return dot;
}

static inline void detmath_vector_cross3(Vector* dst, const Vector* a, const Vector* b) {
    const detmath_f32x4 left = detmath_load4(&a->x);
    const detmath_f32x4 right = detmath_load4(&b->x);
    detmath_f32x4 cross = detmath_cross3_lanes(left, right);
    if (__builtin_expect(detmath_needs_library(cross), 0)) {
        cross = detmath_cross3_call(left, right);
    }
    detmath_store4(&dst->x, cross);
}

static inline float detmath_vector_length3(const Vector* v) {
    const float length = detmath_sqrt(detmath_dot3_sum(v, v));
    if (__builtin_expect(detmath_needs_library1(length), 0)) {
        return detmath_length3_call(detmath_load4(&v->x));
    }
    return length;
}

/* A length that is NaN goes to the library with the rest; 0 and infinity
 * are refused here, as the library refuses them. */
static inline int detmath_vector_normalize3(Vector* dst, const Vector* v) {
    const detmath_f32x4 lanes = detmath_load4(&v->x);
    const float length = detmath_sqrt(detmath_dot3_sum(v, v));
    const detmath_f32x4 divisor = {length, length, length, length};
    detmath_f32x4 quotients;
    __UINT32_TYPE__ length_bits;
    if (__builtin_expect(detmath_needs_library(divisor), 0)) {
        detmath_f32x4 result;
        if (detmath_normalize3_call(lanes, &result) == 0) {
            return 0;
        }
        detmath_store4(&dst->x, result);
        return 1;
    }
    __builtin_memcpy(&length_bits, &length, sizeof length_bits);
    /* 0 or infinite: it is not NaN here. */
    if (!(length > 0.0F) || (length_bits & 0x7F800000U) == 0x7F800000U) {
        return 0;
    }
    quotients = detmath_divide(lanes, divisor);
    detmath_store4(&dst->x, detmath_with_w(quotients, lanes));
    return 1;
}

#define vector_dot3(a, b) detmath_vector_dot3((a), (b))
#define vector_cross3(dst, a, b) detmath_vector_cross3((dst), (a), (b))
#define vector_length3(v) detmath_vector_length3((v))
#define vector_normalize3(dst, v) detmath_vector_normalize3((dst), (v))

/* The conventional single-vector arithmetic: one rounded operation per lane
 * (two for vector_madd), the operands hidden from the caller's compiler
 * first, so that it folds nothing it knows of them (x + 0 is not x for
 * x = -0), and each result behind a barrier. NaN results and other modes go
 * to the library. */
static __attribute__((noinline, cold, unused)) detmath_f32x4 detmath_madd_call(detmath_f32x4 a,
                                                                               detmath_f32x4 b,
                                                                               float s) {
    Vector left;
    Vector right;
    Vector out;
    detmath_store4(&left.x, a);
    detmath_store4(&right.x, b);
    (vector_madd)(&out, &left, &right, s);
    return detmath_load4(&out.x);
}

/* The library's add, sub or scale on copies: 0 adds, 1 subtracts, 2 scales
 * a by b's first lane. */
static __attribute__((noinline, cold, unused)) detmath_f32x4 detmath_lanewise_call(
    int operation, detmath_f32x4 a, detmath_f32x4 b) {
    Vector left;
    Vector right;
    Vector out;
    detmath_store4(&left.x, a);
    detmath_store4(&right.x, b);
    if (operation == 0) {
        (vector_add)(&out, &left, &right);
    } else if (operation == 1) {
        (vector_sub)(&out, &left, &right);
    } else {
        (vector_scale)(&out, &left, right.x);
    }
    return detmath_load4(&out.x);
}

static inline void detmath_vector_add(Vector* dst, const Vector* a, const Vector* b) {
    detmath_f32x4 left = detmath_load4(&a->x);
    detmath_f32x4 right = detmath_load4(&b->x);
    detmath_f32x4 sum;
    DETMATH_BARRIER(left);
    DETMATH_BARRIER(right);
    sum = left + right;
    DETMATH_BARRIER(sum);
    if (__builtin_expect(detmath_needs_library(sum), 0)) {
        sum = detmath_lanewise_call(0, left, right);
    }
    detmath_store4(&dst->x, sum);
}

static inline void detmath_vector_sub(Vector* dst, const Vector* a, const Vector* b) {
    detmath_f32x4 left = detmath_load4(&a->x);
    detmath_f32x4 right = detmath_load4(&b->x);
    detmath_f32x4 difference;
    DETMATH_BARRIER(left);
    DETMATH_BARRIER(right);
    difference = left - right;
    DETMATH_BARRIER(difference);
    if (__builtin_expect(detmath_needs_library(difference), 0)) {
        difference = detmath_lanewise_call(1, left, right);
    }
    detmath_store4(&dst->x, difference);
}

static inline void detmath_vector_scale(Vector* dst, const Vector* a, float s) {
    detmath_f32x4 left = detmath_load4(&a->x);
    detmath_f32x4 factor = {s, s, s, s};
    detmath_f32x4 product;
    DETMATH_BARRIER(left);
    DETMATH_BARRIER(factor);
    product = left * factor;
    DETMATH_BARRIER(product);
    if (__builtin_expect(detmath_needs_library(product), 0)) {
        product = detmath_lanewise_call(2, left, factor);
    }
    detmath_store4(&dst->x, product);
}

static inline void detmath_vector_madd(Vector* dst, const Vector* a, const Vector* b, float s) {
    detmath_f32x4 left = detmath_load4(&a->x);
    detmath_f32x4 right = detmath_load4(&b->x);
    detmath_f32x4 factor = {s, s, s, s};
    detmath_f32x4 sum;
    DETMATH_BARRIER(left);
    DETMATH_BARRIER(right);
    DETMATH_BARRIER(factor);
    sum = detmath_add_product(left, right, factor);
    if (__builtin_expect(detmath_needs_library(sum), 0)) {
        sum = detmath_madd_call(left, right, s);
    }
    detmath_store4(&dst->x, sum);
}

/* vector_min and vector_max by the header's rule in integer operations,
 * which no floating-point flag or mode changes: each lane's bits, with the
 * magnitude flipped where the sign is set, order as signed integers the way
 * the floats order, -0 below +0; a NaN lane (magnitude above infinity's)
 * gives the canonical NaN. Nothing goes to the library. */
typedef __INT32_TYPE__ detmath_i32x4 __attribute__((vector_size(16)));

static inline detmath_i32x4 detmath_signed_bits(detmath_f32x4 lanes) {
    detmath_i32x4 bits;
    __builtin_memcpy(&bits, &lanes, sizeof bits);
    return bits;
}

static inline detmath_i32x4 detmath_order_key(detmath_i32x4 bits) {
    return bits ^ ((bits >> 31) & 0x7FFFFFFF);
}

/* a where take_a is all ones, else b; the canonical NaN over NaN lanes. */
static inline detmath_f32x4 detmath_chosen(detmath_i32x4 a, detmath_i32x4 b, detmath_i32x4 take_a) {
    const detmath_i32x4 infinity = {0x7F800000, 0x7F800000, 0x7F800000, 0x7F800000};
    const detmath_i32x4 canonical = {0x7FC00000, 0x7FC00000, 0x7FC00000, 0x7FC00000};
    const detmath_i32x4 nan = ((a & 0x7FFFFFFF) > infinity) | ((b & 0x7FFFFFFF) > infinity);
    const detmath_i32x4 pick = (take_a & a) | (~take_a & b);
    const detmath_i32x4 bits = (nan & canonical) | (~nan & pick);
    detmath_f32x4 lanes;
    __builtin_memcpy(&lanes, &bits, sizeof lanes);
    return lanes;
}

static inline void detmath_vector_min(Vector* dst, const Vector* a, const Vector* b) {
    const detmath_i32x4 left = detmath_signed_bits(detmath_load4(&a->x));
    const detmath_i32x4 right = detmath_signed_bits(detmath_load4(&b->x));
    detmath_store4(&dst->x,
                   detmath_chosen(left, right, detmath_order_key(left) < detmath_order_key(right)));
}

static inline void detmath_vector_max(Vector* dst, const Vector* a, const Vector* b) {
    const detmath_i32x4 left = detmath_signed_bits(detmath_load4(&a->x));
    const detmath_i32x4 right = detmath_signed_bits(detmath_load4(&b->x));
    detmath_store4(&dst->x,
                   detmath_chosen(left, right, detmath_order_key(left) > detmath_order_key(right)));
}

#define vector_add(dst, a, b) detmath_vector_add((dst), (a), (b))
#define vector_sub(dst, a, b) detmath_vector_sub((dst), (a), (b))
#define vector_scale(dst, a, s) detmath_vector_scale((dst), (a), (s))
#define vector_madd(dst, a, b, s) detmath_vector_madd((dst), (a), (b), (s))
#define vector_min(dst, a, b) detmath_vector_min((dst), (a), (b))
#define vector_max(dst, a, b) detmath_vector_max((dst), (a), (b))

#if defined(__x86_64__) && defined(__AVX__)
/* matrix_multiply inline where the caller compiles for AVX: two groups of
 * the result to a 256-bit register, as the library's AVX kernels compute
 * them. Without AVX the inline product is slower than the call. */
typedef float detmath_f32x8 __attribute__((vector_size(32)));

/* Nonzero when dst overlaps a, or b without being b: the library defines
 * those cases, group by group. */
static inline __UINTPTR_TYPE__ detmath_address(const Matrix* m) {
    __UINTPTR_TYPE__ address;
    __builtin_memcpy(&address, &m, sizeof address);
    return address;
}

static inline int detmath_product_overlaps(const Matrix* dst, const Matrix* a, const Matrix* b) {
    const __UINTPTR_TYPE__ to = detmath_address(dst);
    const __UINTPTR_TYPE__ from_a = to - detmath_address(a) + (sizeof(Matrix) - 1);
    const __UINTPTR_TYPE__ from_b = to - detmath_address(b) + (sizeof(Matrix) - 1);
    return from_a < 2 * sizeof(Matrix) - 1 ||
           (from_b < 2 * sizeof(Matrix) - 1 && from_b != sizeof(Matrix) - 1);
}

/* Group i of a*b: ((a[0]*b[i][0] + a[1]*b[i][1]) + a[2]*b[i][2]) +
 * a[3]*b[i][3], for i = 0, 1 in one register and 2, 3 in the other; then
 * the checks on all sixteen lanes at once. Everything is read before
 * anything is stored. */
static inline void detmath_matrix_multiply(Matrix* dst, const Matrix* a, const Matrix* b) {
    const detmath_f32x4 a0 = detmath_load4(a->m[0]);
    const detmath_f32x4 a1 = detmath_load4(a->m[1]);
    const detmath_f32x4 a2 = detmath_load4(a->m[2]);
    const detmath_f32x4 a3 = detmath_load4(a->m[3]);
    const detmath_f32x8 a0s = __builtin_shufflevector(a0, a0, 0, 1, 2, 3, 0, 1, 2, 3);
    const detmath_f32x8 a1s = __builtin_shufflevector(a1, a1, 0, 1, 2, 3, 0, 1, 2, 3);
    const detmath_f32x8 a2s = __builtin_shufflevector(a2, a2, 0, 1, 2, 3, 0, 1, 2, 3);
    const detmath_f32x8 a3s = __builtin_shufflevector(a3, a3, 0, 1, 2, 3, 0, 1, 2, 3);
    detmath_f32x8 low;
    detmath_f32x8 high;
    detmath_f32x8 product;
    detmath_f32x8 check_low;
    detmath_f32x8 check_high;
    detmath_u32x4 bits[4];
    __builtin_memcpy(&low, b->m[0], sizeof low);
    __builtin_memcpy(&high, b->m[2], sizeof high);
    /* One step on both registers: g = g + a_k * (lane k of each group). */
#define DETMATH_PRODUCT_STEP(g, group, lanes, k)                                              \
    product = (group)*__builtin_shufflevector((lanes), (lanes), k, k, k, k, 4 + (k), 4 + (k), \
                                              4 + (k), 4 + (k));                              \
    DETMATH_BARRIER(product);                                                                 \
    (g) = (g) + product;                                                                      \
    DETMATH_BARRIER(g)
    {
        detmath_f32x8 g_low = a0s * __builtin_shufflevector(low, low, 0, 0, 0, 0, 4, 4, 4, 4);
        detmath_f32x8 g_high = a0s * __builtin_shufflevector(high, high, 0, 0, 0, 0, 4, 4, 4, 4);
        DETMATH_BARRIER(g_low);
        DETMATH_BARRIER(g_high);
        DETMATH_PRODUCT_STEP(g_low, a1s, low, 1);
        DETMATH_PRODUCT_STEP(g_high, a1s, high, 1);
        DETMATH_PRODUCT_STEP(g_low, a2s, low, 2);
        DETMATH_PRODUCT_STEP(g_high, a2s, high, 2);
        DETMATH_PRODUCT_STEP(g_low, a3s, low, 3);
        DETMATH_PRODUCT_STEP(g_high, a3s, high, 3);
        low = g_low;
        high = g_high;
    }
#undef DETMATH_PRODUCT_STEP
    /* x - x is +0 in each finite lane and NaN in the others; the bitwise or
     * of the sixteen keeps any NaN. */
    check_low = low;
    check_high = high;
    DETMATH_BARRIER(check_low);
    DETMATH_BARRIER(check_high);
    check_low = low - check_low;
    check_high = high - check_high;
    DETMATH_BARRIER(check_low);
    DETMATH_BARRIER(check_high);
    __builtin_memcpy(&bits[0], &check_low, sizeof check_low);
    __builtin_memcpy(&bits[2], &check_high, sizeof check_high);
    if (__builtin_expect(
            detmath_needs_library(detmath_from_bits(bits[0] | bits[1] | bits[2] | bits[3])) |
                detmath_product_overlaps(dst, a, b),
            0)) {
        (matrix_multiply)(dst, a, b);
        return;
    }
    __builtin_memcpy(dst->m[0], &low, sizeof low);
    __builtin_memcpy(dst->m[2], &high, sizeof high);
}

#define matrix_multiply(dst, a, b) detmath_matrix_multiply((dst), (a), (b))
#endif

#endif /* DETMATH_INLINE_ENABLED */

#endif
