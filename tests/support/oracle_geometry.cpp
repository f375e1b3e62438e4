// SPDX-License-Identifier: MIT
// The oracle's model of the geometry and quaternion operations, written
// from the orders that <detmath/linalg.h> and <detmath/quat.h> document,
// with every step one call of mul, add, sub, div or sqrt.
#include "oracle.h"

#include <detmath/trig.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace oracle {

// Computes reference results for geometry and quaternions by chaining scalar steps that each round
// to float, which makes the order of the calls part of the answer. Products and roots build the
// dot, cross and length functions, those build normalization, and the matrix and quaternion
// functions rest on them; the array forms loop over single-element work. Inputs are read before an
// overlapping destination is written. Functions that can refuse an input return 0 and leave the
// destination as it was, while inverse_n returns a count. No state is kept between calls.
float div(float lhs, float rhs) {
    return canonical(static_cast<double>(lhs) / static_cast<double>(rhs));
}

float sqrt(float value) { return canonical(std::sqrt(static_cast<double>(value))); }

namespace {

// Rejects a divisor of zero of either sign, an infinity or a NaN. A negative value passes, which
// inverse needs for negative determinants.
bool usable(float length) { return length != 0.0F && std::isfinite(length); }

// a*b - c*d, as every cross product lane and 2x2 minor is written.
float difference_of_products(float a, float b, float c, float d) {
    return sub(mul(a, b), mul(c, d));
}

}  // namespace

// The x and y products are summed first, then z. Float addition is not associative: products 1e8,
// 1 and -1e8 give 0 in this order, because 1e8 + 1 rounds back to 1e8, while adding the large ones
// first would give 1.
float dot3(const Vector& a, const Vector& b) {
    return add(add(mul(a.x, b.x), mul(a.y, b.y)), mul(a.z, b.z));
}

// The w product joins last, after the complete three-lane sum.
float dot4(const Vector& a, const Vector& b) { return add(dot3(a, b), mul(a.w, b.w)); }

// Both operands are copied, so dst may be either of them. The w lanes are ignored and the result's
// w is +0.
void cross3(Vector* dst, const Vector* a, const Vector* b) {
    const Vector l = *a;
    const Vector r = *b;
    *dst = Vector{difference_of_products(l.y, r.z, l.z, r.y),
                  difference_of_products(l.z, r.x, l.x, r.z),
                  difference_of_products(l.x, r.y, l.y, r.x), 0.0F};
}

float length3(const Vector& v) { return sqrt(dot3(v, v)); }

// Divides x, y and z by the length and carries w over unchanged. The squares are rounded to float,
// so a nonzero vector can still be refused: lanes near 1e-30 square to 0 and lanes near 1e20
// square to infinity.
int normalize3(Vector* dst, const Vector* v) {
    const Vector in = *v;
    const float len = length3(in);
    if (!usable(len)) {
        return 0;
    }
    *dst = Vector{div(in.x, len), div(in.y, len), div(in.z, len), in.w};
    return 1;
}

// Computes from + t * (to - from) in all four lanes, w included. With t = 1 the result need not
// equal the end point: from 1e8 to 1, the difference rounds to -1e8 and the lane becomes 0.
void lerp(Vector* dst, const Vector* a, const Vector* b, float t) {
    const Vector from = *a;
    const Vector to = *b;
    const auto lane = [t](float f, float e) { return add(f, mul(t, sub(e, f))); };
    *dst = Vector{lane(from.x, to.x), lane(from.y, to.y), lane(from.z, to.z), lane(from.w, to.w)};
}

void scale_n(Vector* vecs, int count, float s) {
    for (int i = 0; i < count; ++i) {
        const Vector v = vecs[i];
        vecs[i] = Vector{mul(v.x, s), mul(v.y, s), mul(v.z, s), mul(v.w, s)};
    }
}

void dot3_n(float* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = dot3(a[i], b[i]);
    }
}

// Element by element, each read whole (as bytes: the compiler may take two
// Vectors never to overlap in part) before it is stored.
void cross3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        Vector lhs;
        Vector rhs;
        std::memcpy(&lhs, &a[i], sizeof lhs);
        std::memcpy(&rhs, &b[i], sizeof rhs);
        Vector product;
        cross3(&product, &lhs, &rhs);
        std::memcpy(&dst[i], &product, sizeof product);
    }
}

// The result of normalize3 is dropped on purpose of the loop: an element with no usable length
// keeps its value and the rest are still processed.
void normalize3_n(Vector* vecs, int count) {
    for (int i = 0; i < count; ++i) {
        normalize3(&vecs[i], &vecs[i]);
    }
}

namespace {

// The pairs of elements that the minors s0..s5 and c0..c5 are taken over.
constexpr int minor_pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

// Expects p < q, as the table holds each pair in ascending order only; a reversed or equal pair
// gives -1, which must not be used as an index.
int minor_of_pair(int p, int q) {
    for (int k = 0; k < 6; ++k) {
        if (minor_pairs[k][0] == p && minor_pairs[k][1] == q) {
            return k;
        }
    }
    return -1;
}

// s[k]: groups 0 and 1; c[k]: groups 2 and 3.
struct Minors {
    float s[6];
    float c[6];
};

// Entry k is the 2x2 determinant over elements p and q of two groups. For k = 0 the s entry is
// m[0][0] * m[1][1] - m[1][0] * m[0][1].
Minors minors(const Matrix& m) {
    Minors r{};
    for (int k = 0; k < 6; ++k) {
        const int p = minor_pairs[k][0];
        const int q = minor_pairs[k][1];
        r.s[k] = difference_of_products(m.m[0][p], m.m[1][q], m.m[1][p], m.m[0][q]);
        r.c[k] = difference_of_products(m.m[2][p], m.m[3][q], m.m[3][p], m.m[2][q]);
    }
    return r;
}

// Laplace expansion over the first two groups, with signs + - + + - +. The terms are accumulated
// strictly from s[0] to s[5], since another order could round differently.
float determinant_of(const Minors& k) {
    float det = mul(k.s[0], k.c[5]);
    det = sub(det, mul(k.s[1], k.c[4]));
    det = add(det, mul(k.s[2], k.c[3]));
    det = add(det, mul(k.s[3], k.c[2]));
    det = sub(det, mul(k.s[4], k.c[1]));
    return add(det, mul(k.s[5], k.c[0]));
}

// Element (i, j) of the adjugate by Laplace expansion: the three elements
// e != i of group j^1, each times the minor (of groups 2 and 3 for j < 2,
// of 0 and 1 otherwise) over the two elements other than i and e, with
// alternating signs that start positive when i + j is even.
float cofactor(const Matrix& m, const Minors& k, int i, int j) {
    // Flipping the lowest bit picks the other group of the same half: 0 and 1 swap, and so do 2
    // and 3. For i = 0, j = 0 the sum is m[1][1] * c[5] - m[1][2] * c[4] + m[1][3] * c[3].
    const int group = j ^ 1;
    const float* minor = j < 2 ? k.c : k.s;
    bool positive = (i + j) % 2 == 0;
    float sum = 0.0F;
    bool first = true;
    for (int e = 0; e < 4; ++e) {
        if (e == i) {
            continue;
        }
        int rest[2];
        int n = 0;
        // Scanning upwards leaves rest in ascending order, as minor_of_pair requires. Exactly two
        // of the four indices differ from both i and e, so both places get filled.
        for (int r = 0; r < 4; ++r) {
            if (r != i && r != e) {
                rest[n++] = r;
            }
        }
        const float term = mul(m.m[group][e], minor[minor_of_pair(rest[0], rest[1])]);
        // The first term is taken as it is instead of being added to +0, which would turn a -0
        // into +0 and could change the sign of a zero sum.
        if (first) {
            sum = positive ? term : -term;
            first = false;
        } else {
            sum = positive ? add(sum, term) : sub(sum, term);
        }
        positive = !positive;
    }
    return sum;
}

}  // namespace

float determinant(const Matrix& m) { return determinant_of(minors(m)); }

// Works from a copy, so dst may be m itself. A determinant that is zero, infinite or NaN after
// rounding returns 0 before dst is touched.
int inverse(Matrix* dst, const Matrix* m) {
    const Matrix in = *m;
    const Minors k = minors(in);
    const float det = determinant_of(k);
    if (!usable(det)) {
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Each cofactor is divided by the determinant directly; multiplying by a rounded
            // reciprocal would round twice and could give other bits.
            dst->m[i][j] = div(cofactor(in, k, i, j), det);
        }
    }
    return 1;
}

// Holds only for a matrix whose upper 3x3 part is a pure rotation, which is not checked: its
// transpose is then its inverse. The new translation is the old one, negated and taken through
// that transpose, so with no rotation (1, 2, 3) becomes (-1, -2, -3).
void inverse_rigid(Matrix* dst, const Matrix* m) {
    const Matrix in = *m;
    identity(dst);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            dst->m[i][j] = in.m[j][i];
        }
        // Subtracting from +0 rather than negating a sum makes a zero translation come out as +0.
        float t = 0.0F;
        for (int k = 0; k < 3; ++k) {
            t = sub(t, mul(in.m[i][k], in.m[3][k]));
        }
        dst->m[3][i] = t;
    }
}

// Offsets go in group 3, which transform multiplies by the vector's w: a vector with w = 1 is
// moved and one with w = 0 is not.
void translation(Matrix* m, float x, float y, float z) {
    identity(m);
    m->m[3][0] = x;
    m->m[3][1] = y;
    m->m[3][2] = z;
}

void scaling(Matrix* m, float x, float y, float z) {
    identity(m);
    m->m[0][0] = x;
    m->m[1][1] = y;
    m->m[2][2] = z;
}

// Builds a view matrix from an orthonormal frame: f points from eye to target, s to the side and u
// upwards. With eye (0, 0, 5), target at the origin and up (0, 1, 0), f is (0, 0, -1), s is (1, 0,
// 0) and the z translation is -5.
int look_at(Matrix* m, const Vector* eye, const Vector* target, const Vector* up) {
    const Vector e = *eye;
    const Vector d = {sub(target->x, e.x), sub(target->y, e.y), sub(target->z, e.z), 0.0F};
    Vector f;
    // Fails when eye and target coincide or their distance is not usable; m has not been written
    // yet.
    if (normalize3(&f, &d) == 0) {
        return 0;
    }
    Vector side;
    cross3(&side, &f, up);
    Vector s;
    // An up vector that is zero or parallel to f gives a zero cross product, so no side direction
    // exists.
    if (normalize3(&s, &side) == 0) {
        return 0;
    }
    // Not normalized again: s and f are unit length and perpendicular up to rounding, so their
    // cross product is nearly unit length already.
    Vector u;
    cross3(&u, &s, &f);
    const auto from_zero = [&e](const Vector& axis, float (*step)(float, float)) {
        float t = 0.0F;
        t = step(t, mul(axis.x, e.x));
        t = step(t, mul(axis.y, e.y));
        return step(t, mul(axis.z, e.z));
    };
    identity(m);
    const float axes[3][3] = {{s.x, s.y, s.z}, {u.x, u.y, u.z}, {-f.x, -f.y, -f.z}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The axes are stored transposed, one per element position, so that transform yields
            // the dot product of the vector with each axis.
            m->m[column][row] = axes[row][column];
        }
    }
    m->m[3][0] = from_zero(s, sub);
    m->m[3][1] = from_zero(u, sub);
    // Added rather than subtracted because the third axis is -f, and the two negations cancel.
    m->m[3][2] = from_zero(f, add);
    return 1;
}

// The ranges are not checked, so equal z_near and z_far divide by zero. With z_near = 1 and z_far
// = 3, m[2][2] is -2 and m[3][2] is -3: z = -1 gives -1 with w = 1, and z = -3 gives 3 with w = 3,
// so after division by w the depths run from -1 to 1.
void perspective(Matrix* m, float fovy, float aspect, float z_near, float z_far) {
    const float f = div(1.0F, trig_tan(mul(0.5F, fovy)));
    const float depth = sub(z_near, z_far);
    *m = Matrix{};
    m->m[0][0] = div(f, aspect);
    m->m[1][1] = f;
    m->m[2][2] = div(add(z_far, z_near), depth);
    // Makes the output w equal to -z; m[3][3] stays 0 from the clearing above.
    m->m[2][3] = -1.0F;
    m->m[3][2] = div(mul(mul(2.0F, z_far), z_near), depth);
}

// Maps each range to -1..1 and leaves w alone. For z_near = 1 and z_far = 3, m[2][2] is -1 and
// m[3][2] is -2, so z = -1 goes to -1 and z = -3 to 1.
void orthographic(Matrix* m, float left, float right, float bottom, float top, float z_near,
                  float z_far) {
    identity(m);
    m->m[0][0] = div(2.0F, sub(right, left));
    m->m[1][1] = div(2.0F, sub(top, bottom));
    m->m[2][2] = div(-2.0F, sub(z_far, z_near));
    // Subtracting from 0 gives +0 for a symmetric range, where a plain negation would give -0.
    m->m[3][0] = sub(0.0F, div(add(right, left), sub(right, left)));
    m->m[3][1] = sub(0.0F, div(add(top, bottom), sub(top, bottom)));
    m->m[3][2] = sub(0.0F, div(add(z_far, z_near), sub(z_far, z_near)));
}

namespace {

Vector as_vector(const Quat& q) { return Vector{q.x, q.y, q.z, q.w}; }

Quat as_quat(const Vector& v) { return Quat{v.x, v.y, v.z, v.w}; }

}  // namespace

void quat_identity(Quat* q) { *q = Quat{0.0F, 0.0F, 0.0F, 1.0F}; }

// The axis must already have unit length, as it is used unscaled. Half the angle goes in because
// quat_rotate applies the quaternion on both sides of the vector, which doubles it.
void quat_from_axis_angle(Quat* q, const Vector* axis, float angle) {
    float s = 0.0F;
    float c = 0.0F;
    trig_sincos(mul(0.5F, angle), &s, &c);
    *q = Quat{mul(axis->x, s), mul(axis->y, s), mul(axis->z, s), c};
}

void quat_multiply(Quat* dst, const Quat* a, const Quat* b) {
    const Quat l = *a;
    const Quat r = *b;
    // Lane by lane: a.w, a.x, a.y and a.z each times a signed lane of b.
    const float w_terms[4] = {r.x, r.y, r.z, r.w};
    // The terms are summed with a.w first in every lane, then a.x, a.y and a.z. Lane 0 is a.w *
    // b.x + a.x * b.w + a.y * b.z - a.z * b.y, so the product rotates by b first and then by a.
    const float x_terms[4] = {r.w, -r.z, r.y, -r.x};
    const float y_terms[4] = {r.z, r.w, -r.x, -r.y};
    const float z_terms[4] = {-r.y, r.x, r.w, -r.z};
    float out[4];
    for (int j = 0; j < 4; ++j) {
        float sum = mul(l.w, w_terms[j]);
        sum = add(sum, mul(l.x, x_terms[j]));
        sum = add(sum, mul(l.y, y_terms[j]));
        out[j] = add(sum, mul(l.z, z_terms[j]));
    }
    *dst = Quat{out[0], out[1], out[2], out[3]};
}

void quat_conjugate(Quat* dst, const Quat* q) {
    const Quat in = *q;
    *dst = Quat{-in.x, -in.y, -in.z, in.w};
}

// Takes the length over all four lanes, unlike normalize3, so w is scaled too.
int quat_normalize(Quat* dst, const Quat* q) {
    const Vector in = as_vector(*q);
    const float len = sqrt(dot4(in, in));
    if (!usable(len)) {
        return 0;
    }
    *dst = Quat{div(in.x, len), div(in.y, len), div(in.z, len), div(in.w, len)};
    return 1;
}

// Evaluates v + w * t + p x t with t = 2 * (p x v), which is a rotation only for a unit q. A
// quarter turn about z, q = (0, 0, r, r) with r * r = 0.5, takes (1, 0, 0) to t = (0, 2r, 0) and
// then to (0, 1, 0), apart from rounding.
void quat_rotate(Vector* dst, const Quat* q, const Vector* v) {
    const Vector in = *v;
    const Vector p = {q->x, q->y, q->z, 0.0F};
    const float w = q->w;
    Vector c;
    cross3(&c, &p, &in);
    const Vector t = {mul(2.0F, c.x), mul(2.0F, c.y), mul(2.0F, c.z), 0.0F};
    Vector u;
    cross3(&u, &p, &t);
    *dst = Vector{add(add(in.x, mul(w, t.x)), u.x), add(add(in.y, mul(w, t.y)), u.y),
                  add(add(in.z, mul(w, t.z)), u.z), in.w};
}

void quat_rotate_n(Vector* vecs, int count, const Quat* q) {
    // Copied once, so that storing a vector over q cannot change the rotation of later elements.
    const Quat on_entry = *q;
    for (int i = 0; i < count; ++i) {
        // Qualified because argument-dependent lookup would otherwise also consider the library's
        // global quat_rotate.
        oracle::quat_rotate(&vecs[i], &on_entry, &vecs[i]);
    }
}

// Expects a unit q. The groups suit transform's row-vector order: for the quarter turn (0, 0, r,
// r) with r * r = 0.5, m[0][1] is 1 and m[1][0] is -1, which sends x to y as quat_rotate does.
void quat_to_matrix(Matrix* m, const Quat* q) {
    const Quat r = *q;
    const float xx = mul(r.x, r.x);
    const float yy = mul(r.y, r.y);
    const float zz = mul(r.z, r.z);
    const float xy = mul(r.x, r.y);
    const float xz = mul(r.x, r.z);
    const float yz = mul(r.y, r.z);
    const float wx = mul(r.w, r.x);
    const float wy = mul(r.w, r.y);
    const float wz = mul(r.w, r.z);
    const auto twice = [](float value) { return mul(2.0F, value); };
    const auto one_minus_twice = [&twice](float value) { return sub(1.0F, twice(value)); };
    identity(m);
    m->m[0][0] = one_minus_twice(add(yy, zz));
    m->m[0][1] = twice(add(xy, wz));
    m->m[0][2] = twice(sub(xz, wy));
    m->m[1][0] = twice(sub(xy, wz));
    m->m[1][1] = one_minus_twice(add(xx, zz));
    m->m[1][2] = twice(add(yz, wx));
    m->m[2][0] = twice(add(xz, wy));
    m->m[2][1] = twice(sub(yz, wx));
    m->m[2][2] = one_minus_twice(add(xx, yy));
}

void quat_nlerp(Quat* dst, const Quat* a, const Quat* b, float t) {
    const Vector from = as_vector(*a);
    Vector to = as_vector(*b);
    // A quaternion and its negation describe the same rotation, so flipping b when the dot product
    // is negative takes the shorter way round. A dot product of zero or NaN does not flip.
    if (dot4(from, to) < 0.0F) {
        to = Vector{-to.x, -to.y, -to.z, -to.w};
    }
    Vector mixed;
    lerp(&mixed, &from, &to, t);
    const Quat r = as_quat(mixed);
    // If the mix has no usable length, it is stored without normalization, so dst is written in
    // either case.
    if (oracle::quat_normalize(dst, &r) == 0) {
        *dst = r;
    }
}

void quat_slerp(Quat* dst, const Quat* a, const Quat* b, float t) {
    const Vector from = as_vector(*a);
    Vector to = as_vector(*b);
    float d = dot4(from, to);
    if (d < 0.0F) {
        to = Vector{-to.x, -to.y, -to.z, -to.w};
        d = -d;
    }
    // Nearly equal rotations have a sine close to 0 as divisor, so they take the linear path. NaN
    // is tested by name because d > 0.9995F is false for it. The original b is passed on, and
    // quat_nlerp repeats the sign flip itself.
    if (std::isnan(d) || d > 0.9995F) {
        oracle::quat_nlerp(dst, a, b, t);
        return;
    }
    const float theta = trig_acos(d);
    const float s = trig_sin(theta);
    // The weights are sines of the partial angles over the sine of the whole. With d = 0 and t =
    // 0.5, theta is a quarter turn and both weights are about 0.7071. The mix is not normalized
    // afterwards.
    const float wa = div(trig_sin(mul(sub(1.0F, t), theta)), s);
    const float wb = div(trig_sin(mul(t, theta)), s);
    const auto mix = [&](float lhs, float rhs) { return add(mul(wa, lhs), mul(wb, rhs)); };
    *dst = Quat{mix(from.x, to.x), mix(from.y, to.y), mix(from.z, to.z), mix(from.w, to.w)};
}

namespace {

constexpr float canonical_nan_value = std::bit_cast<float>(0x7FC00000U);

template <typename Op>
Vector each_lane(const Vector& lhs, const Vector& rhs, Op op) {
    return Vector{op(lhs.x, rhs.x), op(lhs.y, rhs.y), op(lhs.z, rhs.z), op(lhs.w, rhs.w)};
}

// The smaller (Smaller) or larger of two floats; equal ones are zeros of
// either sign or the same number.
template <bool Smaller>
float extreme(float lhs, float rhs) {
    // Needed before the comparisons, which are all false for NaN and would otherwise return lhs
    // with its payload.
    if (std::isnan(lhs) || std::isnan(rhs)) {
        return canonical_nan_value;
    }
    const double l = lhs;
    const double r = rhs;
    if (l < r) {
        return Smaller ? lhs : rhs;
    }
    if (r < l) {
        return Smaller ? rhs : lhs;
    }
    // Comparison treats -0 and +0 as equal, so the sign bits decide: the minimum is -0 if either
    // zero is negative, the maximum only if both are.
    if (l == 0.0) {
        const bool negative = Smaller ? (std::signbit(lhs) || std::signbit(rhs))
                                      : (std::signbit(lhs) && std::signbit(rhs));
        return negative ? -0.0F : 0.0F;
    }
    return lhs;
}

// Together with store this moves a whole vector as bytes, so the array forms may work on elements
// that overlap in part.
Vector load(const Vector& v) {
    Vector copy;
    std::memcpy(&copy, &v, sizeof copy);
    return copy;
}

void store(Vector& v, const Vector& value) { std::memcpy(&v, &value, sizeof value); }

}  // namespace

void vector_add(Vector* dst, const Vector* a, const Vector* b) { *dst = each_lane(*a, *b, add); }

void vector_sub(Vector* dst, const Vector* a, const Vector* b) { *dst = each_lane(*a, *b, sub); }

void vector_scale(Vector* dst, const Vector* a, float s) {
    const Vector v = *a;
    *dst = Vector{mul(v.x, s), mul(v.y, s), mul(v.z, s), mul(v.w, s)};
}

// The product is rounded before the sum, giving two roundings where a fused multiply-add has one.
void vector_madd(Vector* dst, const Vector* a, const Vector* b, float s) {
    *dst = each_lane(*a, *b, [s](float lhs, float rhs) { return add(lhs, mul(rhs, s)); });
}

void vector_min(Vector* dst, const Vector* a, const Vector* b) {
    *dst = each_lane(*a, *b, extreme<true>);
}

void vector_max(Vector* dst, const Vector* a, const Vector* b) {
    *dst = each_lane(*a, *b, extreme<false>);
}

float distance3(const Vector& a, const Vector& b) {
    const Vector d = {sub(a.x, b.x), sub(a.y, b.y), sub(a.z, b.z), 0.0F};
    return length3(d);
}

// Both elements are loaded before the store, but a store is seen by later iterations when the
// arrays overlap.
void madd_n(Vector* dst, const Vector* b, float s, int count) {
    for (int i = 0; i < count; ++i) {
        const Vector lhs = load(dst[i]);
        const Vector rhs = load(b[i]);
        Vector r;
        oracle::vector_madd(&r, &lhs, &rhs, s);
        store(dst[i], r);
    }
}

void offset_n(Vector* vecs, int count, const Vector* d) {
    // Saved before the loop, as d may lie inside vecs and would otherwise change once its own
    // element is stored.
    const Vector on_entry = load(*d);
    for (int i = 0; i < count; ++i) {
        const Vector v = load(vecs[i]);
        Vector r;
        oracle::vector_add(&r, &v, &on_entry);
        store(vecs[i], r);
    }
}

void min_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        const Vector lhs = load(a[i]);
        const Vector rhs = load(b[i]);
        Vector r;
        oracle::vector_min(&r, &lhs, &rhs);
        store(dst[i], r);
    }
}

void max_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        const Vector lhs = load(a[i]);
        const Vector rhs = load(b[i]);
        Vector r;
        oracle::vector_max(&r, &lhs, &rhs);
        store(dst[i], r);
    }
}

// Raises to lo first and lowers to hi second, so hi wins if the bounds are crossed: with lo = 3
// and hi = 2, every number gives 2. A NaN in the value or a bound gives the canonical NaN in that
// lane.
void clamp_n(Vector* vecs, int count, const Vector* lo, const Vector* hi) {
    const Vector low = load(*lo);
    const Vector high = load(*hi);
    for (int i = 0; i < count; ++i) {
        const Vector v = load(vecs[i]);
        Vector raised;
        oracle::vector_max(&raised, &v, &low);
        Vector r;
        oracle::vector_min(&r, &raised, &high);
        store(vecs[i], r);
    }
}

int inverse_n(Matrix* dst, const Matrix* src, int count, unsigned char* ok) {
    int inverted = 0;
    for (int i = 0; i < count; ++i) {
        Matrix in;
        std::memcpy(&in, &src[i], sizeof in);
        Matrix out;
        // Loaded with the old destination because inverse leaves out alone on failure; the store
        // below then puts the same bytes back.
        std::memcpy(&out, &dst[i], sizeof out);
        const int done = inverse(&out, &in);
        std::memcpy(&dst[i], &out, sizeof out);
        // The per-element flags are optional; the returned count of inverted matrices is kept
        // either way.
        if (ok != nullptr) {
            ok[i] = static_cast<unsigned char>(done);
        }
        inverted += done;
    }
    return inverted;
}

void quat_from_angles(Quat* q, float ax, float ay, float az) {
    float sx = 0.0F;
    float cx = 0.0F;
    float sy = 0.0F;
    float cy = 0.0F;
    float sz = 0.0F;
    float cz = 0.0F;
    trig_sincos(mul(0.5F, ax), &sx, &cx);
    trig_sincos(mul(0.5F, ay), &sy, &cy);
    trig_sincos(mul(0.5F, az), &sz, &cz);
    // The first letter stands for the y factor and the second for x, so cs is cos(y) * sin(x) of
    // the half angles. The lanes below expand the product qz * qy * qx, which turns about x first,
    // then y, then z.
    const float cc = mul(cy, cx);
    const float ss = mul(sy, sx);
    const float cs = mul(cy, sx);
    const float sc = mul(sy, cx);
    *q = Quat{sub(mul(cz, cs), mul(sz, sc)), add(mul(cz, sc), mul(sz, cs)),
              sub(mul(sz, cc), mul(cz, ss)), add(mul(cz, cc), mul(sz, ss))};
}

int quat_from_matrix(Quat* q, const Matrix* m) {
    double a[3][3];
    Vector columns[3];
    for (int i = 0; i < 3; ++i) {
        columns[i] = Vector{m->m[i][0], m->m[i][1], m->m[i][2], 0.0F};
        for (int j = 0; j < 3; ++j) {
            a[i][j] = m->m[i][j];
        }
    }
    // The tolerance is inclusive, and a NaN difference fails the comparison, so matrices with NaN
    // in the 3x3 part are refused.
    const auto near = [](float value, float target) {
        return std::fabs(static_cast<double>(sub(value, target))) <= 1.0 / 1024.0;
    };
    // The six pairs with j >= i cover all dot products: 1 is expected for a group with itself and
    // 0 for two different ones. Scaled or sheared matrices fail here.
    for (int i = 0; i < 3; ++i) {
        for (int j = i; j < 3; ++j) {
            if (!near(dot3(columns[i], columns[j]), i == j ? 1.0F : 0.0F)) {
                return 0;
            }
        }
    }
    Vector normal;
    cross3(&normal, &columns[0], &columns[1]);
    // A mirror image passes the dot product tests but is no rotation. For the diagonal 1, 1, -1
    // the normal is (0, 0, 1) and the product -1, so it is refused.
    if (!(dot3(normal, columns[2]) > 0.0F)) {
        return 0;
    }
    const auto f = [&a](int i, int j) { return static_cast<float>(a[i][j]); };
    const float trace = add(add(f(0, 0), f(1, 1)), f(2, 2));
    // The branch's component: 2 * sqrt(radicand), a quarter of it; the
    // others are the given sums and differences divided by it.
    const auto twice_root = [](float radicand) { return mul(2.0F, sqrt(radicand)); };
    float s = 0.0F;
    // Each branch solves first for a component of magnitude about one half or more, which keeps
    // the divisor s away from 0. The identity has trace 3, so s is 4 and w is 1; a half turn about
    // x has trace -1 and takes the next branch, where s is 4 and x is 1.
    if (trace > 0.0F) {
        s = twice_root(add(trace, 1.0F));
        *q = Quat{div(sub(f(1, 2), f(2, 1)), s), div(sub(f(2, 0), f(0, 2)), s),
                  div(sub(f(0, 1), f(1, 0)), s), mul(s, 0.25F)};
    } else if (f(0, 0) > f(1, 1) && f(0, 0) > f(2, 2)) {
        s = twice_root(add(sub(sub(f(0, 0), f(1, 1)), f(2, 2)), 1.0F));
        *q = Quat{mul(s, 0.25F), div(add(f(1, 0), f(0, 1)), s), div(add(f(2, 0), f(0, 2)), s),
                  div(sub(f(1, 2), f(2, 1)), s)};
    } else if (f(1, 1) > f(2, 2)) {
        s = twice_root(add(sub(sub(f(1, 1), f(0, 0)), f(2, 2)), 1.0F));
        *q = Quat{div(add(f(1, 0), f(0, 1)), s), mul(s, 0.25F), div(add(f(2, 1), f(1, 2)), s),
                  div(sub(f(2, 0), f(0, 2)), s)};
    } else {
        // Ties end up here when no earlier strict comparison holds: a 120 degree turn with a zero
        // diagonal gives s = 2 and z = 0.5.
        s = twice_root(add(sub(sub(f(2, 2), f(0, 0)), f(1, 1)), 1.0F));
        *q = Quat{div(add(f(2, 0), f(0, 2)), s), div(add(f(2, 1), f(1, 2)), s), mul(s, 0.25F),
                  div(sub(f(0, 1), f(1, 0)), s)};
    }
    return 1;
}

// Divides the conjugate by the squared length, so q need not be a unit: (0, 0, 0, 2) has n = 4 and
// gives w = 0.5. A squared length that rounds to zero or infinity is refused.
int quat_inverse(Quat* dst, const Quat* q) {
    const Vector in = as_vector(*q);
    const float n = dot4(in, in);
    if (!usable(n)) {
        return 0;
    }
    *dst = Quat{-div(in.x, n), -div(in.y, n), -div(in.z, n), div(in.w, n)};
    return 1;
}

float quat_dot(const Quat& a, const Quat& b) { return dot4(as_vector(a), as_vector(b)); }

// Scales first, then rotates, then translates, in transform's row-vector order; hence factor[i]
// multiplies the whole of group i. The result is built in out and stored last, so m may overlap
// the inputs.
void matrix_compose(Matrix* m, const Vector* t, const Quat* r, const Vector* s) {
    const Vector translation = *t;
    const Vector scales = *s;
    Matrix rotation;
    oracle::quat_to_matrix(&rotation, r);
    const float factor[3] = {scales.x, scales.y, scales.z};
    Matrix out;
    identity(&out);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out.m[i][j] = mul(rotation.m[i][j], factor[i]);
        }
    }
    out.m[3][0] = translation.x;
    out.m[3][1] = translation.y;
    out.m[3][2] = translation.z;
    *m = out;
}

bool same_bits(const Quat& lhs, const Quat& rhs) {
    return same_bits(as_vector(lhs), as_vector(rhs));
}

std::string describe(const Quat& q) { return describe(as_vector(q)); }

std::string describe(float value) {
    char text[48];
    // The hexadecimal form shows the value exactly, and the bit pattern tells apart NaNs that
    // would print alike.
    std::snprintf(text, sizeof text, "%a [%08x]", static_cast<double>(value),
                  std::bit_cast<std::uint32_t>(value));
    return text;
}

}  // namespace oracle
