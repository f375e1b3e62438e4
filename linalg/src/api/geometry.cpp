// SPDX-License-Identifier: MIT
// Dot and cross products, lengths, interpolation, the inverse and the
// view and projection matrices: the public entry points. The array forms
// and the inverse go through the installed table (their readable
// definitions are in scalar/scalar.cpp); the rest are the readable
// definitions of their operations in plain float arithmetic, each run by
// its entry point in the default mode (in_default_mode), every NaN it
// computes made canonical.
#include <detmath/linalg.h>
#include <detmath/trig.h>

#include "kernel/table.h"
#include "platform/fp_mode.h"
#include "scalar/geometry.h"

#include <cmath>

namespace {

namespace g = detmath::geometry;
using detmath::canonical;
using detmath::in_default_mode;
using detmath::installed;
using detmath::KernelTable;

// The view matrix's translation lane for one axis: +0 minus (or plus) the
// three products with eye, in turn.
float negated_dot3_from_zero(const Vector& axis, const Vector& eye) {
    return ((0.0F - axis.x * eye.x) - axis.y * eye.y) - axis.z * eye.z;
}

float dot3(const Vector* a, const Vector* b) { return canonical(g::dot3(*a, *b)); }

float dot4(const Vector* a, const Vector* b) {
    return canonical(((a->x * b->x + a->y * b->y) + a->z * b->z) + a->w * b->w);
}

void cross3(Vector* dst, const Vector* a, const Vector* b) {
    *dst = g::canonical_xyz(g::cross3(*a, *b));
}

float length3(const Vector* v) { return canonical(std::sqrt(g::dot3(*v, *v))); }

// A length that can divide is finite, and so is every lane divided by it:
// no NaN to make canonical.
int normalize3(Vector* dst, const Vector* v) { return g::normalize3(*dst, *v) ? 1 : 0; }

void lerp(Vector* dst, const Vector* a, const Vector* b, float t) {
    const Vector from = *a;
    const Vector to = *b;
    *dst = g::canonical_lanes(Vector{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y),
                                     from.z + t * (to.z - from.z), from.w + t * (to.w - from.w)});
}

float determinant(const Matrix* m) { return canonical(g::determinant(g::minors(*m))); }

// The transposed rotation is copied, bits and all; the translation is
// computed.
void inverse_rigid(Matrix* dst, const Matrix* m) {
    const Matrix src = *m;
    const auto& a = src.m;
    const float tx = a[3][0];
    const float ty = a[3][1];
    const float tz = a[3][2];
    *dst = Matrix{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            dst->m[i][j] = a[j][i];
        }
        dst->m[3][i] = canonical(((0.0F - a[i][0] * tx) - a[i][1] * ty) - a[i][2] * tz);
    }
    dst->m[3][3] = 1.0F;
}

// A view that can be built has unit axes and a finite eye: every element
// is finite.
int look_at(Matrix* m, const Vector* eye, const Vector* target, const Vector* up) {
    const Vector from = *eye;
    const Vector to_target = {target->x - from.x, target->y - from.y, target->z - from.z, 0.0F};
    Vector f;
    Vector s;
    if (!g::normalize3(f, to_target) || !g::normalize3(s, g::cross3(f, *up))) {
        return 0;
    }
    const Vector u = g::cross3(s, f);
    const float tz = ((0.0F + f.x * from.x) + f.y * from.y) + f.z * from.z;
    *m = Matrix{{
        {s.x, u.x, -f.x, 0.0F},
        {s.y, u.y, -f.y, 0.0F},
        {s.z, u.z, -f.z, 0.0F},
        {negated_dot3_from_zero(s, from), negated_dot3_from_zero(u, from), tz, 1.0F},
    }};
    return 1;
}

void perspective(Matrix* m, float fovy, float aspect, float z_near, float z_far) {
    const float f = 1.0F / trig_tan(0.5F * fovy);
    const float depth = z_near - z_far;
    Matrix r{};
    r.m[0][0] = f / aspect;
    r.m[1][1] = f;
    r.m[2][2] = (z_far + z_near) / depth;
    r.m[2][3] = -1.0F;
    r.m[3][2] = 2.0F * z_far * z_near / depth;
    *m = g::canonical_lanes(r);
}

void orthographic(Matrix* m, float left, float right, float bottom, float top, float z_near,
                  float z_far) {
    const float width = right - left;
    const float height = top - bottom;
    const float depth = z_far - z_near;
    Matrix r{};
    r.m[0][0] = 2.0F / width;
    r.m[1][1] = 2.0F / height;
    r.m[2][2] = -2.0F / depth;
    r.m[3][0] = 0.0F - (right + left) / width;
    r.m[3][1] = 0.0F - (top + bottom) / height;
    r.m[3][2] = 0.0F - (z_far + z_near) / depth;
    r.m[3][3] = 1.0F;
    *m = g::canonical_lanes(r);
}

}  // namespace

extern "C" {

float vector_dot3(const Vector* a, const Vector* b) { return in_default_mode<dot3>(a, b); }

float vector_dot4(const Vector* a, const Vector* b) { return in_default_mode<dot4>(a, b); }

void vector_cross3(Vector* dst, const Vector* a, const Vector* b) {
    in_default_mode<cross3>(dst, a, b);
}

float vector_length3(const Vector* v) { return in_default_mode<length3>(v); }

int vector_normalize3(Vector* dst, const Vector* v) { return in_default_mode<normalize3>(dst, v); }

void vector_lerp(Vector* dst, const Vector* a, const Vector* b, float t) {
    in_default_mode<lerp>(dst, a, b, t);
}

void vector_scale_n(Vector* vecs, int count, float s) {
    in_default_mode<installed<&KernelTable::scale_n>>(vecs, count, s);
}

void vector_dot3_n(float* dst, const Vector* a, const Vector* b, int count) {
    in_default_mode<installed<&KernelTable::dot3_n>>(dst, a, b, count);
}

void vector_cross3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    in_default_mode<installed<&KernelTable::cross3_n>>(dst, a, b, count);
}

void vector_normalize3_n(Vector* vecs, int count) {
    in_default_mode<installed<&KernelTable::normalize3_n>>(vecs, count);
}

float matrix_determinant(const Matrix* m) { return in_default_mode<determinant>(m); }

int matrix_inverse(Matrix* dst, const Matrix* m) {
    return in_default_mode<installed<&KernelTable::inverse>>(dst, m);
}

void matrix_inverse_rigid(Matrix* dst, const Matrix* m) { in_default_mode<inverse_rigid>(dst, m); }

// Plain element stores: no arithmetic, no mode to set.
void matrix_translation(Matrix* m, float x, float y, float z) {
    matrix_identity(m);
    m->m[3][0] = x;
    m->m[3][1] = y;
    m->m[3][2] = z;
}

void matrix_scaling(Matrix* m, float x, float y, float z) {
    matrix_identity(m);
    m->m[0][0] = x;
    m->m[1][1] = y;
    m->m[2][2] = z;
}

int matrix_look_at(Matrix* m, const Vector* eye, const Vector* target, const Vector* up) {
    return in_default_mode<look_at>(m, eye, target, up);
}

void matrix_perspective(Matrix* m, float fovy, float aspect, float z_near, float z_far) {
    in_default_mode<perspective>(m, fovy, aspect, z_near, z_far);
}

void matrix_orthographic(Matrix* m, float left, float right, float bottom, float top, float z_near,
                         float z_far) {
    in_default_mode<orthographic>(m, left, right, bottom, top, z_near, z_far);
}

}  // extern "C"
