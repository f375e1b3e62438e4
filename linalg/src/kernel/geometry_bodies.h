// SPDX-License-Identifier: MIT
// The geometry array operations written once, over the operations type of
// an instruction set (see kernel/vector_bodies.h), in "lanes" form: a group of
// Ops::lanes vectors is loaded as four registers of x, y, z and w, so that
// every step of the documented order is one lane-by-lane instruction, the
// same for every vector of the group. Beyond the element-wise operations,
// these bodies need of the operations type:
//
//   lanes                      vectors per group (floats per register)
//   load_rows(p, r), store_rows(p, r)
//                              the group at p in four registers, whole
//                              vectors in the order transpose wants
//   transpose(r)               rows into lanes, r[0] = x, ..., r[3] = w, and
//                              back (its own inverse)
//   load_lanes, store_lanes    (optional) the two in one, where the
//                              instruction set has such loads and stores
//   splat(f)                   f in every lane
//   div, sqrt                  lane by lane, correctly rounded
//   canonical(r)               every NaN lane replaced by 0x7FC00000
//   Mask, less(a, b), both(m, n), select(m, a, b)
//                              a lane-wise condition, and a choice by it
//
// and for the inverse, on one matrix in 128-bit registers (Ops::One):
//
//   shuffle<a, b, c, d>(lo, hi)    (lo[a], lo[b], hi[c], hi[d])
//   negate<a, b, c, d>(r)          r with the sign of each lane marked 1 flipped
//   first(r)                       lane 0 as a float
//
// What is left after the whole groups goes through a group on the stack,
// padded with zeros, so that every vector is computed by the same
// instructions.
#pragma once

#include "kernel/vector_bodies.h"

#include <detmath/quat.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace detmath {
namespace geometry_body {

template <typename Ops>
using Lanes = typename Ops::Reg[4];

// (a.x*b.x + a.y*b.y) + a.z*b.z in every lane.
template <typename Ops>
DETMATH_ALWAYS_INLINE typename Ops::Reg dot3(const Lanes<Ops>& a, const Lanes<Ops>& b) {
    return Ops::add(Ops::add(Ops::mul(a[0], b[0]), Ops::mul(a[1], b[1])), Ops::mul(a[2], b[2]));
}

// x = a.y*b.z - a.z*b.y, y = a.z*b.x - a.x*b.z, z = a.x*b.y - a.y*b.x.
template <typename Ops>
DETMATH_ALWAYS_INLINE void cross3(Lanes<Ops>& out, const Lanes<Ops>& a, const Lanes<Ops>& b) {
    out[0] = Ops::sub(Ops::mul(a[1], b[2]), Ops::mul(a[2], b[1]));
    out[1] = Ops::sub(Ops::mul(a[2], b[0]), Ops::mul(a[0], b[2]));
    out[2] = Ops::sub(Ops::mul(a[0], b[1]), Ops::mul(a[1], b[0]));
}

// A group of fewer than Ops::lanes vectors copied into a zero-padded block
// on the stack, and back out where the group writes.
template <typename Ops>
struct Padded {
    Vector vectors[Ops::lanes] = {};
    Padded(const Vector* from, int left) {
        std::memcpy(vectors, from, sizeof(Vector) * static_cast<std::size_t>(left));
    }
    void copy_out(Vector* to, int left) const {
        std::memcpy(to, vectors, sizeof(Vector) * static_cast<std::size_t>(left));
    }
};

template <typename Ops>
DETMATH_ALWAYS_INLINE void load_lanes(const float* p, Lanes<Ops>& r) {
    if constexpr (requires { Ops::load_lanes(p, r); }) {
        Ops::load_lanes(p, r);
    } else {
        Ops::load_rows(p, r);
        Ops::transpose(r);
    }
}

template <typename Ops>
DETMATH_ALWAYS_INLINE void store_lanes(float* p, const Lanes<Ops>& r) {
    if constexpr (requires { Ops::store_lanes(p, r); }) {
        Ops::store_lanes(p, r);
    } else {
        Lanes<Ops> rows = {r[0], r[1], r[2], r[3]};
        Ops::transpose(rows);
        Ops::store_rows(p, rows);
    }
}

template <typename Ops>
DETMATH_ALWAYS_INLINE void load_group(const Vector* p, Lanes<Ops>& r) {
    load_lanes<Ops>(&p->x, r);
}

template <typename Ops>
DETMATH_ALWAYS_INLINE void store_group(Vector* p, const Lanes<Ops>& r) {
    store_lanes<Ops>(&p->x, r);
}

template <typename Ops>
DETMATH_ALWAYS_INLINE void normalize_group(Vector* vecs) {
    Lanes<Ops> v;
    load_group<Ops>(vecs, v);
    const typename Ops::Reg len = Ops::sqrt(dot3<Ops>(v, v));
    // 0 < len < infinity: neither zero, nor infinite, nor NaN.
    const typename Ops::Mask usable =
        Ops::both(Ops::less(Ops::zero(), len),
                  Ops::less(len, Ops::splat(std::numeric_limits<float>::infinity())));
    for (int k = 0; k < 3; ++k) {
        v[k] = Ops::select(usable, Ops::div(v[k], len), v[k]);
    }
    store_group<Ops>(vecs, v);
}

// The products lane by lane before the transpose, which then moves one
// group of registers instead of two.
template <typename Ops>
DETMATH_ALWAYS_INLINE void dot3_group(float* dst, const Vector* a, const Vector* b) {
    Lanes<Ops> products;
    Lanes<Ops> rhs;
    Ops::load_rows(&a->x, products);
    Ops::load_rows(&b->x, rhs);
    for (int k = 0; k < 4; ++k) {
        products[k] = Ops::mul(products[k], rhs[k]);
    }
    Ops::transpose(products);
    Ops::store(dst, Ops::canonical(Ops::add(Ops::add(products[0], products[1]), products[2])));
}

template <typename Ops>
DETMATH_ALWAYS_INLINE void cross3_group(Vector* dst, const Vector* a, const Vector* b) {
    Lanes<Ops> l;
    Lanes<Ops> r;
    load_group<Ops>(a, l);
    load_group<Ops>(b, r);
    Lanes<Ops> out;
    cross3<Ops>(out, l, r);
    for (int k = 0; k < 3; ++k) {
        out[k] = Ops::canonical(out[k]);
    }
    out[3] = Ops::zero();
    store_group<Ops>(dst, out);
}

// t = 2 (p x v), v' = (v + w t) + p x t, with p = q.xyz in every lane.
template <typename Ops>
DETMATH_ALWAYS_INLINE void rotate_group(Vector* vecs, const Lanes<Ops>& q) {
    Lanes<Ops> v;
    load_group<Ops>(vecs, v);
    Lanes<Ops> c;
    cross3<Ops>(c, q, v);
    const typename Ops::Reg two = Ops::splat(2.0F);
    Lanes<Ops> t;
    for (int k = 0; k < 3; ++k) {
        t[k] = Ops::mul(two, c[k]);
    }
    Lanes<Ops> u;
    cross3<Ops>(u, q, t);
    for (int k = 0; k < 3; ++k) {
        v[k] = Ops::canonical(Ops::add(Ops::add(v[k], Ops::mul(q[3], t[k])), u[k]));
    }
    store_group<Ops>(vecs, v);
}

// The inverse's pieces in registers: the minors of groups 0 and 1 (s) and
// of groups 2 and 3 (c) as the header defines them, low = (m0, m1, m2, m3)
// and high = (m4, m5, m4, m5).
template <typename One>
struct MinorRegisters {
    typename One::Reg low;
    typename One::Reg high;
};

// m_k = g[p]*h[q] - h[p]*g[q] for the pairs (p, q) of elements (0,1), (0,2),
// (0,3), (1,2), (1,3), (2,3) of the groups g and h.
template <typename One>
DETMATH_ALWAYS_INLINE MinorRegisters<One> minors(typename One::Reg g, typename One::Reg h) {
    using R = typename One::Reg;
    const R low = One::sub(
        One::mul(One::template shuffle<0, 0, 0, 1>(g, g), One::template shuffle<1, 2, 3, 2>(h, h)),
        One::mul(One::template shuffle<0, 0, 0, 1>(h, h), One::template shuffle<1, 2, 3, 2>(g, g)));
    const R high = One::sub(
        One::mul(One::template shuffle<1, 2, 1, 2>(g, g), One::template shuffle<3, 3, 3, 3>(h, h)),
        One::mul(One::template shuffle<1, 2, 1, 2>(h, h), One::template shuffle<3, 3, 3, 3>(g, g)));
    return {low, high};
}

// (c_k, c_k, s_k, s_k): the minor that lanes 0 and 1 (groups 2 and 3) and
// lanes 2 and 3 (groups 0 and 1) of a cofactor term use.
template <typename One, int K>
DETMATH_ALWAYS_INLINE typename One::Reg minor_pair(const MinorRegisters<One>& c,
                                                   const MinorRegisters<One>& s) {
    if constexpr (K < 4) {
        return One::template shuffle<K, K, K, K>(c.low, s.low);
    } else {
        return One::template shuffle<K - 4, K - 4, K - 4, K - 4>(c.high, s.high);
    }
}

// The smallest element index from `from` on that is neither i nor e.
constexpr int other_than(int i, int e, int from) {
    while (from == i || from == e) {
        ++from;
    }
    return from;
}

// Term K of cofactor group I, sign included: lane j is a[j^1][e] times the
// minor over the two elements other than I and e, e being the K-th element
// other than I; positive when I + j + K is even.
template <typename One, int I, int K>
DETMATH_ALWAYS_INLINE typename One::Reg cofactor_term(const typename One::Reg (&swapped)[4],
                                                      const typename One::Reg (&pairs)[6]) {
    constexpr int e = K < I ? K : K + 1;
    constexpr int first = other_than(I, e, 0);
    constexpr int second = other_than(I, e, first + 1);
    // (0,1) is 0, (0,2) 1, (0,3) 2, (1,2) 3, (1,3) 4, (2,3) 5.
    constexpr int pair = first == 0 ? second - 1 : first + second;
    const typename One::Reg product = One::mul(swapped[e], pairs[pair]);
    constexpr int odd = (I + K) % 2;
    return One::template negate<odd, 1 - odd, odd, 1 - odd>(product);
}

template <typename One, int I>
DETMATH_ALWAYS_INLINE typename One::Reg cofactor_group(const typename One::Reg (&swapped)[4],
                                                       const typename One::Reg (&pairs)[6]) {
    return One::add(One::add(cofactor_term<One, I, 0>(swapped, pairs),
                             cofactor_term<One, I, 1>(swapped, pairs)),
                    cofactor_term<One, I, 2>(swapped, pairs));
}

}  // namespace geometry_body

// The cofactor method of the header in 128-bit registers, everything read
// before anything is stored; dst may be m.
template <typename Ops>
int inverse(Matrix* dst, const Matrix* m) {
    using One = typename Ops::One;
    using R = typename One::Reg;
    namespace gb = geometry_body;
    const R g0 = One::load(m->m[0]);
    const R g1 = One::load(m->m[1]);
    const R g2 = One::load(m->m[2]);
    const R g3 = One::load(m->m[3]);
    const gb::MinorRegisters<One> s = gb::minors<One>(g0, g1);
    const gb::MinorRegisters<One> c = gb::minors<One>(g2, g3);

    // ((((s0*c5 - s1*c4) + s2*c3) + s3*c2) - s4*c1) + s5*c0 in every lane.
    const R p = One::mul(s.low, One::template shuffle<1, 0, 3, 2>(c.high, c.low));
    const R q = One::mul(s.high, One::template shuffle<1, 0, 1, 0>(c.low, c.low));
    R det = One::sub(One::template broadcast_lane<0>(p), One::template broadcast_lane<1>(p));
    det = One::add(det, One::template broadcast_lane<2>(p));
    det = One::add(det, One::template broadcast_lane<3>(p));
    det = One::sub(det, One::template broadcast_lane<0>(q));
    det = One::add(det, One::template broadcast_lane<1>(q));
    const float det_value = One::first(det);
    if (det_value == 0.0F || !std::isfinite(det_value)) {
        return 0;
    }

    // swapped[e] = (a[1][e], a[0][e], a[3][e], a[2][e]).
    R lanes[4];
    gb::load_lanes<One>(m->m[0], lanes);
    const R swapped[4] = {
        One::template shuffle<1, 0, 3, 2>(lanes[0], lanes[0]),
        One::template shuffle<1, 0, 3, 2>(lanes[1], lanes[1]),
        One::template shuffle<1, 0, 3, 2>(lanes[2], lanes[2]),
        One::template shuffle<1, 0, 3, 2>(lanes[3], lanes[3]),
    };
    const R pairs[6] = {
        gb::minor_pair<One, 0>(c, s), gb::minor_pair<One, 1>(c, s), gb::minor_pair<One, 2>(c, s),
        gb::minor_pair<One, 3>(c, s), gb::minor_pair<One, 4>(c, s), gb::minor_pair<One, 5>(c, s),
    };
    const R out[4] = {
        One::canonical(One::div(gb::cofactor_group<One, 0>(swapped, pairs), det)),
        One::canonical(One::div(gb::cofactor_group<One, 1>(swapped, pairs), det)),
        One::canonical(One::div(gb::cofactor_group<One, 2>(swapped, pairs), det)),
        One::canonical(One::div(gb::cofactor_group<One, 3>(swapped, pairs), det)),
    };
    for (int i = 0; i < 4; ++i) {
        One::store(dst->m[i], out[i]);
    }
    return 1;
}

// vecs[i] = vecs[i] * s, whole registers of vectors, then one at a time.
template <typename Ops>
void scale_n(Vector* vecs, int count, float s) {
    using One = typename Ops::One;
    const typename Ops::Reg wide = Ops::splat(s);
    const typename One::Reg one = One::splat(s);
    int i = 0;
    for (const int end = body::end_of_blocks(i, count, Ops::vectors); i < end; i += Ops::vectors) {
        Ops::store(&vecs[i].x, Ops::canonical(Ops::mul(Ops::load(&vecs[i].x), wide)));
    }
    for (; i < count; ++i) {
        One::store(&vecs[i].x, One::canonical(One::mul(One::load(&vecs[i].x), one)));
    }
}

template <typename Ops>
void normalize3_n(Vector* vecs, int count) {
    int i = 0;
    for (const int end = body::end_of_blocks(i, count, Ops::lanes); i < end; i += Ops::lanes) {
        geometry_body::normalize_group<Ops>(&vecs[i]);
    }
    if (i < count) {
        geometry_body::Padded<Ops> rest(&vecs[i], count - i);
        geometry_body::normalize_group<Ops>(rest.vectors);
        rest.copy_out(&vecs[i], count - i);
    }
}

// dst must not overlap a or b.
template <typename Ops>
void dot3_n(float* dst, const Vector* a, const Vector* b, int count) {
    int i = 0;
    for (const int end = body::end_of_blocks(i, count, Ops::lanes); i < end; i += Ops::lanes) {
        geometry_body::dot3_group<Ops>(&dst[i], &a[i], &b[i]);
    }
    if (i < count) {
        const int left = count - i;
        const geometry_body::Padded<Ops> lhs(&a[i], left);
        const geometry_body::Padded<Ops> rhs(&b[i], left);
        float dots[Ops::lanes];
        geometry_body::dot3_group<Ops>(dots, lhs.vectors, rhs.vectors);
        std::memcpy(&dst[i], dots, sizeof(float) * static_cast<std::size_t>(left));
    }
}

// A destination that is one of the operands, or apart from both, takes whole
// groups; one that starts inside an operand after its first vector goes one
// vector at a time, in turn.
template <typename Ops>
void cross3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    const auto through_stack = [=](int i, int left) {
        const geometry_body::Padded<Ops> lhs(&a[i], left);
        const geometry_body::Padded<Ops> rhs(&b[i], left);
        geometry_body::Padded<Ops> out(&dst[i], 0);
        geometry_body::cross3_group<Ops>(out.vectors, lhs.vectors, rhs.vectors);
        out.copy_out(&dst[i], left);
    };
    if (count <= 0) {
        return;
    }
    const std::size_t bytes = body::bytes_of(count, sizeof(Vector));
    if (body::writes_ahead_of(dst, a, bytes) || body::writes_ahead_of(dst, b, bytes)) [[unlikely]] {
        for (int i = 0; i < count; ++i) {
            through_stack(i, 1);
        }
        return;
    }
    int i = 0;
    for (const int end = body::end_of_blocks(i, count, Ops::lanes); i < end; i += Ops::lanes) {
        geometry_body::cross3_group<Ops>(&dst[i], &a[i], &b[i]);
    }
    if (i < count) {
        through_stack(i, count - i);
    }
}

// q is read once, before anything is stored: the array may overlap it.
template <typename Ops>
void quat_rotate_n(Vector* vecs, int count, const Quat* q) {
    const geometry_body::Lanes<Ops> lanes = {Ops::splat(q->x), Ops::splat(q->y), Ops::splat(q->z),
                                             Ops::splat(q->w)};
    int i = 0;
    for (const int end = body::end_of_blocks(i, count, Ops::lanes); i < end; i += Ops::lanes) {
        geometry_body::rotate_group<Ops>(&vecs[i], lanes);
    }
    if (i < count) {
        geometry_body::Padded<Ops> rest(&vecs[i], count - i);
        geometry_body::rotate_group<Ops>(rest.vectors, lanes);
        rest.copy_out(&vecs[i], count - i);
    }
}

}  // namespace detmath
