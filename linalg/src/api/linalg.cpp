// SPDX-License-Identifier: MIT
// The public C entry points. Operations with an instruction-set form go
// through the installed table: one load and an indirect call. The rest are
// plain element stores and scalar arithmetic, the same on every machine.
// Every entry point that does arithmetic computes in the default
// floating-point mode, whatever mode the calling thread is in.
#include <detmath/linalg.h>
#include <detmath/trig.h>

#include "kernel/table.h"
#include "platform/fp_mode.h"
#include "trig/functions.h"

namespace {

using detmath::canonical;
using detmath::in_default_mode;
using detmath::installed;
using detmath::installed_kernels;
using detmath::KernelTable;

// Single precision throughout, left to right as written, so that every
// element is the same on every machine.
void rotation(Matrix* m, float sx, float sy, float sz, float cx, float cy, float cz) {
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

// The three sines and cosines, then the rotation they make.
void rotation_angles(Matrix* m, float ax, float ay, float az) {
    float sx = 0.0F;
    float sy = 0.0F;
    float sz = 0.0F;
    float cx = 0.0F;
    float cy = 0.0F;
    float cz = 0.0F;
    detmath::trig::sincos(ax, &sx, &cx);
    detmath::trig::sincos(ay, &sy, &cy);
    detmath::trig::sincos(az, &sz, &cz);
    rotation(m, sx, sy, sz, cx, cy, cz);
}

// Through a temporary: n may be m.
void multiply_by(Matrix* m, const Matrix* n) {
    Matrix product;
    installed_kernels().multiply(&product, m, n);
    *m = product;
}

}  // namespace

extern "C" {

void vector_add_n(Vector* dst, const Vector* src, int count) {
    in_default_mode<installed<&KernelTable::add_n>>(dst, src, count);
}

void vector_add3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    in_default_mode<installed<&KernelTable::add3_n>>(dst, a, b, count);
}

void vector_sub_n(Vector* dst, const Vector* src, int count) {
    in_default_mode<installed<&KernelTable::sub_n>>(dst, src, count);
}

void vector_sub3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    in_default_mode<installed<&KernelTable::sub3_n>>(dst, a, b, count);
}

void vector_transform(Vector* dst, const Vector* src, const Matrix* m) {
    in_default_mode<installed<&KernelTable::transform>>(dst, src, m);
}

void vector_transform_n(Vector* vecs, int count, const Matrix* m) {
    in_default_mode<installed<&KernelTable::transform_n>>(vecs, count, m);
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
    in_default_mode<installed<&KernelTable::multiply>>(dst, a, b);
}

void matrix_multiply_by(Matrix* m, const Matrix* n) { in_default_mode<multiply_by>(m, n); }

void matrix_multiply_by_n(Matrix* ms, int count, const Matrix* n) {
    in_default_mode<installed<&KernelTable::multiply_by_n>>(ms, count, n);
}

void matrix_rotation(Matrix* m, float sx, float sy, float sz, float cx, float cy, float cz) {
    in_default_mode<rotation>(m, sx, sy, sz, cx, cy, cz);
}

void matrix_rotation_angles(Matrix* m, float ax, float ay, float az) {
    in_default_mode<rotation_angles>(m, ax, ay, az);
}

}  // extern "C"
