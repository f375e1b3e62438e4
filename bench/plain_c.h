/* SPDX-License-Identifier: MIT */
/* The array operations as a user who needs the library's exact results
 * would write them without it: plain scalar C, every multiply and add
 * rounded on its own in the documented order, compiled with
 * -ffp-contract=off so that nothing is fused. These are the baseline an
 * exact library must beat. The results equal the library's bit for bit
 * wherever the library's result is not a NaN; a NaN here keeps whatever
 * bits the processor gives it. */
#ifndef DETMATH_BENCH_PLAIN_C_H
#define DETMATH_BENCH_PLAIN_C_H

#include <detmath/linalg.h>

#ifdef __cplusplus
extern "C" {
#endif

void plain_add_n(Vector* dst, const Vector* src, int count);
void plain_add3_n(Vector* dst, const Vector* a, const Vector* b, int count);
void plain_sub_n(Vector* dst, const Vector* src, int count);
void plain_sub3_n(Vector* dst, const Vector* a, const Vector* b, int count);
void plain_transform_n(Vector* vecs, int count, const Matrix* m);
void plain_multiply_by_n(Matrix* ms, int count, const Matrix* n);
void plain_dot3_n(float* dst, const Vector* a, const Vector* b, int count);

#ifdef __cplusplus
}
#endif

#endif
