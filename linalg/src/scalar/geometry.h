// SPDX-License-Identifier: MIT
// The readable definitions of the per-vector geometry steps that both the
// single entry points and the array forms use: plain float arithmetic, one
// rounding per operation, in the order the public headers document.
#pragma once

#include <detmath/linalg.h>
#include <detmath/quat.h>

#include "kernel/table.h"
#include "platform/fp_mode.h"

#include <cfloat>
#include <cmath>

// Float expressions must be evaluated in float; x87 extended precision
// would round twice and change results.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must not use excess precision");

namespace detmath::geometry {

// Every NaN lane replaced by the canonical NaN. The _xyz form keeps w,
// which the operations that use it copy rather than compute.
inline Vector canonical_xyz(const Vector& v) {
    return {canonical(v.x), canonical(v.y), canonical(v.z), v.w};
}

inline Vector canonical_lanes(const Vector& v) {
    return {canonical(v.x), canonical(v.y), canonical(v.z), canonical(v.w)};
}

inline Quat canonical_lanes(const Quat& q) {
    return {canonical(q.x), canonical(q.y), canonical(q.z), canonical(q.w)};
}

inline Matrix canonical_lanes(const Matrix& m) {
    Matrix out;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out.m[i][j] = canonical(m.m[i][j]);
        }
    }
    return out;
}

inline float dot3(const Vector& a, const Vector& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

inline float dot4(const Quat& a, const Quat& b) {
    return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

// The three lanes of a x b; w is left to the caller.
struct Xyz {
    float x;
    float y;
    float z;
};

inline Xyz cross3(float ax, float ay, float az, float bx, float by, float bz) {
    return {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
}

inline Vector cross3(const Vector& a, const Vector& b) {
    const Xyz c = cross3(a.x, a.y, a.z, b.x, b.y, b.z);
    return {c.x, c.y, c.z, 0.0F};
}

// A length that a vector can be divided by: not 0, not infinite, not NaN.
inline bool usable_length(float len) { return len != 0.0F && std::isfinite(len); }

// v / length3(v) with v.w kept, into dst; false and dst untouched when the
// length is not usable.
inline bool normalize3(Vector& dst, const Vector& v) {
    const float len = std::sqrt(dot3(v, v));
    if (!usable_length(len)) {
        return false;
    }
    dst = Vector{v.x / len, v.y / len, v.z / len, v.w};
    return true;
}

// q v q* by two cross products: t = 2 (p x v), v' = (v + w t) + p x t.
inline Vector rotate(const Quat& q, const Vector& v) {
    const Xyz c = cross3(q.x, q.y, q.z, v.x, v.y, v.z);
    const Xyz t = {2.0F * c.x, 2.0F * c.y, 2.0F * c.z};
    const Xyz u = cross3(q.x, q.y, q.z, t.x, t.y, t.z);
    return {(v.x + q.w * t.x) + u.x, (v.y + q.w * t.y) + u.y, (v.z + q.w * t.z) + u.z, v.w};
}

// The 2x2 sub-determinants of groups 0 and 1 (s) and of groups 2 and 3 (c),
// each one rounded product minus another, as the header writes them.
struct Minors {
    float s[6];
    float c[6];
};

inline Minors minors(const Matrix& m) {
    const auto& a = m.m;
    Minors r{};
    r.s[0] = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    r.s[1] = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    r.s[2] = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    r.s[3] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    r.s[4] = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    r.s[5] = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    r.c[0] = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    r.c[1] = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    r.c[2] = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    r.c[3] = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    r.c[4] = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    r.c[5] = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    return r;
}

inline float determinant(const Minors& k) {
    const float* s = k.s;
    const float* c = k.c;
    return ((((s[0] * c[5] - s[1] * c[4]) + s[2] * c[3]) + s[3] * c[2]) - s[4] * c[1]) +
           s[5] * c[0];
}

}  // namespace detmath::geometry
