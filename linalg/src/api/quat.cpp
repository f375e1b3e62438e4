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
    if (g::dot4(from, to) < 0.0F) {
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
    if (d < 0.0F) {
        to = Quat{-to.x, -to.y, -to.z, -to.w};
        d = -d;
    }
    if (!(d <= slerp_nlerp_above)) {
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

}  // extern "C"
