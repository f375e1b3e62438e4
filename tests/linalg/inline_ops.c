/* SPDX-License-Identifier: MIT */
/* One table of the inline forms, named by INLINE_OPS_NAME and compiled with
 * the flags of that table (tests/CMakeLists.txt). */
#include "inline_ops.h"

#include <detmath/linalg.h>
#include <detmath/quat.h>

#if !defined(INLINE_OPS_NAME) || !defined(INLINE_OPS_LABEL)
#error "INLINE_OPS_NAME and INLINE_OPS_LABEL name the table"
#endif

#if defined(DETMATH_TEST_UNPROTECTED_INLINE)
#define INLINE_OPS_UNPROTECTED 1
#else
#define INLINE_OPS_UNPROTECTED 0
#endif

#if defined(INLINE_OPS_WITH_FMA)
/* Becomes needs_fma in the table: a caller must check it before any call through the table,
   because fused instructions fault on a CPU that lacks them. */
#define INLINE_OPS_NEEDS_FMA 1
#else
#define INLINE_OPS_NEEDS_FMA 0
#endif

/* These wrappers give the table addresses to hold. The name in each call is left without
   parentheses so that a macro form expands here, under this table's flags; (vector_transform)
   would suppress a function-like macro and reach the library. */
static void transform(Vector* dst, const Vector* src, const Matrix* m) {
    vector_transform(dst, src, m);
}

static void transform_n(Vector* vecs, int count, const Matrix* m) {
    vector_transform_n(vecs, count, m);
}

static void multiply(Matrix* dst, const Matrix* a, const Matrix* b) { matrix_multiply(dst, a, b); }

static float dot3(const Vector* a, const Vector* b) { return vector_dot3(a, b); }

static void cross3(Vector* dst, const Vector* a, const Vector* b) { vector_cross3(dst, a, b); }

static float length3(const Vector* v) { return vector_length3(v); }

static int normalize3(Vector* dst, const Vector* v) { return vector_normalize3(dst, v); }

static void rotate(Vector* dst, const Quat* q, const Vector* v) { quat_rotate(dst, q, v); }

/* A static function called quat_multiply would clash with the library's declaration, hence the
   different name. */
static void quat_product(Quat* dst, const Quat* a, const Quat* b) { quat_multiply(dst, a, b); }

static void add(Vector* dst, const Vector* a, const Vector* b) { vector_add(dst, a, b); }

static void sub(Vector* dst, const Vector* a, const Vector* b) { vector_sub(dst, a, b); }

static void scale(Vector* dst, const Vector* a, float s) { vector_scale(dst, a, s); }

static void madd(Vector* dst, const Vector* a, const Vector* b, float s) {
    vector_madd(dst, a, b, s);
}

static void minimum(Vector* dst, const Vector* a, const Vector* b) { vector_min(dst, a, b); }

static void maximum(Vector* dst, const Vector* a, const Vector* b) { vector_max(dst, a, b); }

/* In the default mode {1, -2, 0.5, 0} gives 0, while a NaN lane or another rounding mode gives
   nonzero. */
static int needs_library(const Vector* lanes) {
#if defined(DETMATH_INLINE_ENABLED)
    return detmath_needs_library(detmath_load4(&lanes->x));
#else
    (void)lanes;
    return 1;
#endif
}

#if defined(matrix_multiply)
/* Tests for the macro itself, so it must come after the headers that may define it. */
#define INLINE_OPS_MULTIPLY 1
#else
#define INLINE_OPS_MULTIPLY 0
#endif

#if defined(DETMATH_INLINE_ENABLED)
#define INLINE_OPS_ENABLED 1
#else
#define INLINE_OPS_ENABLED 0
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The initialisers are positional and must follow the field order of InlineOps: swapping add and
   sub, which share a signature, would still compile. */
const InlineOps INLINE_OPS_NAME = {
    INLINE_OPS_LABEL,
    INLINE_OPS_ENABLED,
    INLINE_OPS_UNPROTECTED,
    INLINE_OPS_NEEDS_FMA,
    INLINE_OPS_MULTIPLY,
    transform,
    transform_n,
    multiply,
    dot3,
    cross3,
    length3,
    normalize3,
    rotate,
    quat_product,
    needs_library,
    add,
    sub,
    scale,
    madd,
    minimum,
    maximum,
};

#ifdef __cplusplus
}
#endif
