/* SPDX-License-Identifier: MIT */
/* The inline forms of <detmath/linalg.h>, compiled once per set of compiler
 * flags (tests/CMakeLists.txt) and called through one table per set, so that
 * inline_test.cpp can compare each with the library's functions. */
#ifndef DETMATH_TESTS_INLINE_OPS_H
#define DETMATH_TESTS_INLINE_OPS_H

#include <detmath/linalg.h>
#include <detmath/quat.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct InlineOps {
    const char* name;
    /* Whether this build has the inline forms at all. */
    int enabled;
    /* Whether the code is unprotected: the negative control. */
    int unprotected;
    /* Whether the flags need fused multiply-add from the CPU. */
    int needs_fma;
    /* Whether matrix_multiply has an inline form under these flags (AVX). */
    int inline_multiply;
    void (*transform)(Vector* dst, const Vector* src, const Matrix* m);
    void (*transform_n)(Vector* vecs, int count, const Matrix* m);
    void (*multiply)(Matrix* dst, const Matrix* a, const Matrix* b);
    float (*dot3)(const Vector* a, const Vector* b);
    void (*cross3)(Vector* dst, const Vector* a, const Vector* b);
    float (*length3)(const Vector* v);
    int (*normalize3)(Vector* dst, const Vector* v);
    void (*quat_rotate)(Vector* dst, const Quat* q, const Vector* v);
    void (*quat_multiply)(Quat* dst, const Quat* a, const Quat* b);
    /* detmath_needs_library on four lanes; 1 where there are no inline forms. */
    int (*needs_library)(const Vector* lanes);
    void (*add)(Vector* dst, const Vector* a, const Vector* b);
    void (*sub)(Vector* dst, const Vector* a, const Vector* b);
    void (*scale)(Vector* dst, const Vector* a, float s);
    void (*madd)(Vector* dst, const Vector* a, const Vector* b, float s);
    void (*min)(Vector* dst, const Vector* a, const Vector* b);
    void (*max)(Vector* dst, const Vector* a, const Vector* b);
} InlineOps;

extern const InlineOps inline_ops_o2;
extern const InlineOps inline_ops_fast_math;
extern const InlineOps inline_ops_fast_math_cxx;
extern const InlineOps inline_ops_contract;
extern const InlineOps inline_ops_fast_math_unprotected;
extern const InlineOps inline_ops_contract_unprotected;
/* x86-64 only: the asm statements' operands in the Intel dialect. */
extern const InlineOps inline_ops_intel_syntax;
extern const InlineOps inline_ops_intel_syntax_avx;

#ifdef __cplusplus
}
#endif

#endif
