// The public C entry points. Operations with an instruction-set form go
// through the installed table: one load and an indirect jump. The rest are
// plain element stores and scalar arithmetic, the same on every machine.
#include <detmath/linalg.h>

#include "kernels.h"

using detmath::installed_kernels;

extern "C" {

void vector_add_n(Vector* dst, const Vector* src, int count) {
    installed_kernels().add_n(dst, src, count);
}

void vector_add3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    installed_kernels().add3_n(dst, a, b, count);
}

void vector_sub_n(Vector* dst, const Vector* src, int count) {
    installed_kernels().sub_n(dst, src, count);
}

void vector_sub3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    installed_kernels().sub3_n(dst, a, b, count);
}

void vector_transform(Vector* dst, const Vector* src, const Matrix* m) {
    installed_kernels().transform(dst, src, m);
}

void vector_transform_n(Vector* vecs, int count, const Matrix* m) {
    installed_kernels().transform_n(vecs, count, m);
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
    installed_kernels().multiply(dst, a, b);
}

void matrix_multiply_by(Matrix* m, const Matrix* n) {
    Matrix product;
    installed_kernels().multiply(&product, m, n);
    *m = product;
}

void matrix_multiply_by_n(Matrix* ms, int count, const Matrix* n) {
    installed_kernels().multiply_by_n(ms, count, n);
}

void matrix_rotation(Matrix* m, float sx, float sy, float sz, float cx, float cy, float cz) {
    // Single precision throughout, left to right as written, so that every
    // element is the same on every machine.
    *m = Matrix{};
    m->m[0][0] = cy * cz;
    m->m[0][1] = cy * sz;
    m->m[0][2] = -sy;
    m->m[1][0] = sx * sy * cz - cx * sz;
    m->m[1][1] = sx * sy * sz + cx * cz;
    m->m[1][2] = sx * cy;
    m->m[2][0] = cx * sy * cz + sx * sz;
    m->m[2][1] = cx * sy * sz - sx * cz;
    m->m[2][2] = cx * cy;
    m->m[3][3] = 1.0F;
}

}  // extern "C"
