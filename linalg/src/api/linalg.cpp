// SPDX-License-Identifier: MIT
// The public C entry points. Operations with an instruction-set form go
// through the installed table: one load and an indirect call. The rest are
// plain element stores and scalar arithmetic, the same on every machine.
// Every entry point that does arithmetic computes in the default
// floating-point mode, whatever mode the calling thread is in.
#include <detmath/linalg.h>

#include "kernel/table.h"
#include "platform/fp_mode.h"

namespace {

using detmath::canonical;
using detmath::DefaultFpMode;
using detmath::in_default_fp_mode;
using detmath::installed_kernels;

// Single precision throughout, left to right as written, so that every
// element is the same on every machine. Out of line, so that the arithmetic
// stays inside the caller's mode guard.
DETMATH_FP_NOINLINE void rotation(Matrix* m, float sx, float sy, float sz, float cx, float cy,
                                  float cz) {
    *m = Matrix{};
    m->m[0][0] = canonical(cy * cz);
    m->m[0][1] = canonical(cy * sz);
    m->m[0][2] = -sy;  // a negation, not arithmetic: a NaN keeps its payload
    m->m[1][0] = canonical(sx * sy * cz - cx * sz);
    m->m[1][1] = canonical(sx * sy * sz + cx * cz);
    m->m[1][2] = canonical(sx * cy);
    m->m[2][0] = canonical(cx * sy * cz + sx * sz);
    m->m[2][1] = canonical(cx * sy * sz - sx * cz);
    m->m[2][2] = canonical(cx * cy);
    m->m[3][3] = 1.0F;
}

}  // namespace

extern "C" {

void vector_add_n(Vector* dst, const Vector* src, int count) {
    in_default_fp_mode([=] { installed_kernels().add_n(dst, src, count); });
}

void vector_add3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    in_default_fp_mode([=] { installed_kernels().add3_n(dst, a, b, count); });
}

void vector_sub_n(Vector* dst, const Vector* src, int count) {
    in_default_fp_mode([=] { installed_kernels().sub_n(dst, src, count); });
}

void vector_sub3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    in_default_fp_mode([=] { installed_kernels().sub3_n(dst, a, b, count); });
}

void vector_transform(Vector* dst, const Vector* src, const Matrix* m) {
    in_default_fp_mode([=] { installed_kernels().transform(dst, src, m); });
}

void vector_transform_n(Vector* vecs, int count, const Matrix* m) {
    in_default_fp_mode([=] { installed_kernels().transform_n(vecs, count, m); });
}

void matrix_identity(Matrix* m) {
    *m = Matrix{};
    for (int i = 0; i < 4; ++i) {
        m->m[i][i] = 1.0F;
    }
}

void matrix_transpose(Matrix* dst, const Matrix* src) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            dst->m[i][j] = src->m[j][i];
        }
    }
}

void matrix_multiply(Matrix* dst, const Matrix* a, const Matrix* b) {
    in_default_fp_mode([=] { installed_kernels().multiply(dst, a, b); });
}

void matrix_multiply_by(Matrix* m, const Matrix* n) {
    Matrix product;
    const DefaultFpMode mode;
    installed_kernels().multiply(&product, m, n);
    *m = product;
}

void matrix_multiply_by_n(Matrix* ms, int count, const Matrix* n) {
    in_default_fp_mode([=] { installed_kernels().multiply_by_n(ms, count, n); });
}

void matrix_rotation(Matrix* m, float sx, float sy, float sz, float cx, float cy, float cz) {
    const DefaultFpMode mode;
    rotation(m, sx, sy, sz, cx, cy, cz);
}

}  // extern "C"
