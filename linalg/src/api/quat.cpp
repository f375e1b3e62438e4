// SPDX-License-Identifier: MIT
// Quaternion operations: the public entry points. quat_rotate_n goes
// through the installed table (its readable definition is in
// scalar/scalar.cpp); the rest are the readable definitions of their
// operations in plain float arithmetic, each run by its entry point in the
// default mode (in_default_mode), every NaN it computes made canonical.
#include <detmath/quat.h>
#include <detmath/trig.h>

#include "kernel/table.h"
#include "platform/fp_mode.h"
#include "scalar/geometry.h"

#include <cmath>

namespace {

namespace g = detmath::geometry;
using detmath::in_default_mode;
using detmath::installed;
using detmath::KernelTable;

// q / |q| on four lanes into dst; false and dst untouched when the length
// is not usable. A length that can divide leaves every lane finite.
bool normalize4(Quat& dst, const Quat& q) {
    const float len = std::sqrt(g::dot4(q, q));
    if (!g::usable_length(len)) {
        return false;
    }
    dst = Quat{q.x / len, q.y / len, q.z / len, q.w / len};
    return true;
}

void multiply(Quat* dst, const Quat* a, const Quat* b) {
    const Quat l = *a;
    const Quat r = *b;
    *dst = g::canonical_lanes(Quat{
        ((l.w * r.x + l.x * r.w) + l.y * r.z) - l.z * r.y,
        ((l.w * r.y - l.x * r.z) + l.y * r.w) + l.z * r.x,
        ((l.w * r.z + l.x * r.y) - l.y * r.x) + l.z * r.w,
        ((l.w * r.w - l.x * r.x) - l.y * r.y) - l.z * r.z,
    });
}

int normalize(Quat* dst, const Quat* q) { return normalize4(*dst, *q) ? 1 : 0; }

void rotate(Vector* dst, const Quat* q, const Vector* v) {
    *dst = g::canonical_xyz(g::rotate(*q, *v));
}

void to_matrix(Matrix* m, const Quat* q) {
    const Quat r = *q;
    const float xx = r.x * r.x;
    const float yy = r.y * r.y;
    const float zz = r.z * r.z;
    const float xy = r.x * r.y;
    const float xz = r.x * r.z;
    const float yz = r.y * r.z;
    const float wx = r.w * r.x;
    const float wy = r.w * r.y;
    const float wz = r.w * r.z;
    *m = g::canonical_lanes(Matrix{{
        {1.0F - 2.0F * (yy + zz), 2.0F * (xy + wz), 2.0F * (xz - wy), 0.0F},
        {2.0F * (xy - wz), 1.0F - 2.0F * (xx + zz), 2.0F * (yz + wx), 0.0F},
        {2.0F * (xz + wy), 2.0F * (yz - wx), 1.0F - 2.0F * (xx + yy), 0.0F},
        {0.0F, 0.0F, 0.0F, 1.0F},
    }});
}

void nlerp(Quat* dst, const Quat* a, const Quat* b, float t) {
    const Quat from = *a;
    Quat to = *b;
    // Quiet comparisons (std::isless): a NaN d raises nothing.
    if (std::isless(g::dot4(from, to), 0.0F)) {
        to = Quat{-to.x, -to.y, -to.z, -to.w};
    }
    const Quat mixed = {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y),
                        from.z + t * (to.z - from.z), from.w + t * (to.w - from.w)};
    if (!normalize4(*dst, mixed)) {
        *dst = g::canonical_lanes(mixed);
    }
}
void from_axis_angle(Quat* q, const Vector* axis, float angle) {
    float s = 0.0F;
    float c = 0.0F;
    trig_sincos(0.5F * angle, &s, &c);
    const Vector a = *axis;
    *q = g::canonical_lanes(Quat{a.x * s, a.y * s, a.z * s, c});
}

// Above this d, quat_slerp interpolates with quat_nlerp.
constexpr float slerp_nlerp_above = 0.9995F;

void slerp(Quat* dst, const Quat* a, const Quat* b, float t) {
    const Quat from = *a;
    Quat to = *b;
    float d = g::dot4(from, to);
    if (std::isless(d, 0.0F)) {
        to = Quat{-to.x, -to.y, -to.z, -to.w};
        d = -d;
    }
    if (!std::islessequal(d, slerp_nlerp_above)) {
        nlerp(dst, a, b, t);
        return;
    }
    const float theta = trig_acos(d);
    const float s = trig_sin(theta);
    const float wa = trig_sin((1.0F - t) * theta) / s;
    const float wb = trig_sin(t * theta) / s;
    *dst = g::canonical_lanes(Quat{wa * from.x + wb * to.x, wa * from.y + wb * to.y,
                                   wa * from.z + wb * to.z, wa * from.w + wb * to.w});
}

void from_angles(Quat* q, float ax, float ay, float az) {
    float sx = 0.0F;
    float cx = 0.0F;
    float sy = 0.0F;
    float cy = 0.0F;
    float sz = 0.0F;
    float cz = 0.0F;
    trig_sincos(0.5F * ax, &sx, &cx);
    trig_sincos(0.5F * ay, &sy, &cy);
    trig_sincos(0.5F * az, &sz, &cz);
    const float cc = cy * cx;
    const float ss = sy * sx;
    const float cs = cy * sx;
    const float sc = sy * cx;
    *q = g::canonical_lanes(
        Quat{cz * cs - sz * sc, cz * sc + sz * cs, sz * cc - cz * ss, cz * cc + sz * ss});
}

// How far from orthonormal the columns of a rotation may be.
constexpr float rotation_tolerance = 1.0F / 1024.0F;

// |x| <= rotation_tolerance, false for a NaN, by a quiet comparison.
bool within_tolerance(float x) { return std::islessequal(std::fabs(x), rotation_tolerance); }

// The nine elements of a rotation, as the header checks them; the branch on
// the largest of the trace and the diagonal, as the header writes it.
int from_matrix(Quat* q, const Matrix* m) {
    float a[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            a[i][j] = m->m[i][j];
        }
    }
    const Vector c0 = {a[0][0], a[0][1], a[0][2], 0.0F};
    const Vector c1 = {a[1][0], a[1][1], a[1][2], 0.0F};
    const Vector c2 = {a[2][0], a[2][1], a[2][2], 0.0F};
    const bool orthonormal =
        within_tolerance(g::dot3(c0, c0) - 1.0F) && within_tolerance(g::dot3(c1, c1) - 1.0F) &&
        within_tolerance(g::dot3(c2, c2) - 1.0F) && within_tolerance(g::dot3(c0, c1)) &&
        within_tolerance(g::dot3(c0, c2)) && within_tolerance(g::dot3(c1, c2));
    if (!orthonormal || !std::isgreater(g::dot3(g::cross3(c0, c1), c2), 0.0F)) {
        return 0;
    }
    const float trace = (a[0][0] + a[1][1]) + a[2][2];
    Quat r;
    if (std::isgreater(trace, 0.0F)) {
        const float s = 2.0F * std::sqrt(trace + 1.0F);
        r = Quat{(a[1][2] - a[2][1]) / s, (a[2][0] - a[0][2]) / s, (a[0][1] - a[1][0]) / s,
                 s * 0.25F};
    } else if (std::isgreater(a[0][0], a[1][1]) && std::isgreater(a[0][0], a[2][2])) {
        const float s = 2.0F * std::sqrt(((a[0][0] - a[1][1]) - a[2][2]) + 1.0F);
        r = Quat{s * 0.25F, (a[1][0] + a[0][1]) / s, (a[2][0] + a[0][2]) / s,
                 (a[1][2] - a[2][1]) / s};
    } else if (std::isgreater(a[1][1], a[2][2])) {
        const float s = 2.0F * std::sqrt(((a[1][1] - a[0][0]) - a[2][2]) + 1.0F);
        r = Quat{(a[1][0] + a[0][1]) / s, s * 0.25F, (a[2][1] + a[1][2]) / s,
                 (a[2][0] - a[0][2]) / s};
    } else {
        const float s = 2.0F * std::sqrt(((a[2][2] - a[0][0]) - a[1][1]) + 1.0F);
        r = Quat{(a[2][0] + a[0][2]) / s, (a[2][1] + a[1][2]) / s, s * 0.25F,
                 (a[0][1] - a[1][0]) / s};
    }
    *q = g::canonical_lanes(r);
    return 1;
}

// A usable squared norm divides every lane to a number: nothing to make
// canonical.
int inverse(Quat* dst, const Quat* q) {
    const Quat in = *q;
    const float n = g::dot4(in, in);
    if (!g::usable_length(n)) {
        return 0;
    }
    *dst = Quat{-(in.x / n), -(in.y / n), -(in.z / n), in.w / n};
    return 1;
}

float dot(const Quat* a, const Quat* b) { return detmath::canonical(g::dot4(*a, *b)); }

void compose(Matrix* m, const Vector* t, const Quat* r, const Vector* s) {
    const Vector translation = *t;
    const Vector scales = *s;
    Matrix rotation;
    // The entry point, not to_matrix itself: its one copy of the code serves
    // both (the mode is the default one here already).
    quat_to_matrix(&rotation, r);
    const float factor[3] = {scales.x, scales.y, scales.z};
    Matrix out{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out.m[i][j] = detmath::canonical(rotation.m[i][j] * factor[i]);
        }
    }
    out.m[3][0] = translation.x;
    out.m[3][1] = translation.y;
    out.m[3][2] = translation.z;
    out.m[3][3] = 1.0F;
    *m = out;
}

}  // namespace

extern "C" {

void quat_identity(Quat* q) { *q = Quat{0.0F, 0.0F, 0.0F, 1.0F}; }

void quat_from_axis_angle(Quat* q, const Vector* axis, float angle) {
    in_default_mode<from_axis_angle>(q, axis, angle);
}

void quat_multiply(Quat* dst, const Quat* a, const Quat* b) {
    in_default_mode<multiply>(dst, a, b);
}

// Only signs change: no arithmetic, and a NaN keeps its payload.
void quat_conjugate(Quat* dst, const Quat* q) {
    const Quat c = *q;
    *dst = Quat{-c.x, -c.y, -c.z, c.w};
}

int quat_normalize(Quat* dst, const Quat* q) { return in_default_mode<normalize>(dst, q); }

void quat_rotate(Vector* dst, const Quat* q, const Vector* v) {
    in_default_mode<rotate>(dst, q, v);
}

void quat_rotate_n(Vector* vecs, int count, const Quat* q) {
    in_default_mode<installed<&KernelTable::quat_rotate_n>>(vecs, count, q);
}

void quat_to_matrix(Matrix* m, const Quat* q) { in_default_mode<to_matrix>(m, q); }

void quat_nlerp(Quat* dst, const Quat* a, const Quat* b, float t) {
    in_default_mode<nlerp>(dst, a, b, t);
}
void quat_slerp(Quat* dst, const Quat* a, const Quat* b, float t) {
    in_default_mode<slerp>(dst, a, b, t);
}

void quat_from_angles(Quat* q, float ax, float ay, float az) {
    in_default_mode<from_angles>(q, ax, ay, az);
}

int quat_from_matrix(Quat* q, const Matrix* m) { return in_default_mode<from_matrix>(q, m); }

int quat_inverse(Quat* dst, const Quat* q) { return in_default_mode<inverse>(dst, q); }

float quat_dot(const Quat* a, const Quat* b) { return in_default_mode<dot>(a, b); }

void matrix_compose(Matrix* m, const Vector* t, const Quat* r, const Vector* s) {
    in_default_mode<compose>(m, t, r, s);
}

}  // extern "C"
