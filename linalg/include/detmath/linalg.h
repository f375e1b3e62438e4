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
 * Counts are signed; a count of zero or less touches nothing, and any
 * positive int is a valid count: nothing outside [0, count) is touched.
 *
 * Every NaN that an operation computes is the quiet NaN 0x7FC00000, whatever
 * NaNs went in; the plain copies (matrix_transpose, matrix_identity) and the
 * negated sine of matrix_rotation keep the bits they copy or negate.
 *
 * The results do not depend on the floating-point mode of the calling
 * thread: an operation that finds a rounding mode other than to nearest,
 * flushing of subnormals (FTZ, DAZ, FZ) or unmasked exceptions computes in
 * the default mode and restores the caller's before it returns. The
 * exception flags it raised stay raised.
 *
 * Arrays of the array forms may overlap in any way that the comments below
 * do not exclude; the result is then that of doing element 0, 1, 2, ... in
 * turn, each read whole before it is written. */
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

/* "scalar", "sse2", "avx2", "avx512" or "neon": the kernel set the
 * operations use, the same for the life of the process. It is the widest
 * set that this build contains and the CPU supports, or the one that the
 * environment variable DETMATH_KERNELS names when it is read (on the first
 * call of any operation) and that set is compiled in and supported. */
DETMATH_API const char* linalg_kernels(void);

#ifdef __cplusplus
}
#endif

#endif
