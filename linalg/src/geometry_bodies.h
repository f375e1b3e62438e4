// The geometry array operations written once, over the operations type of
// an instruction set (see kernel_bodies.h), in "lanes" form: a group of
// Ops::lanes vectors is loaded as four registers of x, y, z and w, so that
// every step of the documented order is one lane-by-lane instruction, the
// same for every vector of the group. Beyond the element-wise operations,
// these bodies need of the operations type:
//
//   lanes                      vectors per group (floats per register)
//   load_lanes(p, r)           the group at p as r[0] = x, ..., r[3] = w
//   store_lanes(p, r)          the inverse
//   splat(f)                   f in every lane
//   div, sqrt                  lane by lane, correctly rounded
//   Mask, less(a, b), both(m, n), select(m, a, b)
//                              a lane-wise condition, and a choice by it
//
// What is left after the whole groups goes through a group on the stack,
// padded with zeros, so that every vector is computed by the same
// instructions.
#pragma once

#include "kernel_bodies.h"

#include <detmath/quat.h>

#include <cstring>
#include <limits>

namespace detmath {
namespace geometry_body {

template <typename Ops>
using Lanes = typename Ops::Reg[4];

// (a.x*b.x + a.y*b.y) + a.z*b.z in every lane.
template <typename Ops>
DETMATH_KERNEL_INLINE typename Ops::Reg dot3(const Lanes<Ops>& a, const Lanes<Ops>& b) {
    return Ops::add(Ops::add(Ops::mul(a[0], b[0]), Ops::mul(a[1], b[1])), Ops::mul(a[2], b[2]));
}

// x = a.y*b.z - a.z*b.y, y = a.z*b.x - a.x*b.z, z = a.x*b.y - a.y*b.x.
template <typename Ops>
DETMATH_KERNEL_INLINE void cross3(Lanes<Ops>& out, const Lanes<Ops>& a, const Lanes<Ops>& b) {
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
DETMATH_KERNEL_INLINE void load_group(const Vector* p, Lanes<Ops>& r) {
    Ops::load_lanes(&p->x, r);
}

template <typename Ops>
DETMATH_KERNEL_INLINE void store_group(Vector* p, const Lanes<Ops>& r) {
    Ops::store_lanes(&p->x, r);
}

template <typename Ops>
DETMATH_KERNEL_INLINE void normalize_group(Vector* vecs) {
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

template <typename Ops>
DETMATH_KERNEL_INLINE void dot3_group(float* dst, const Vector* a, const Vector* b) {
    Lanes<Ops> l;
    Lanes<Ops> r;
    load_group<Ops>(a, l);
    load_group<Ops>(b, r);
    Ops::store(dst, dot3<Ops>(l, r));
}

template <typename Ops>
DETMATH_KERNEL_INLINE void cross3_group(Vector* dst, const Vector* a, const Vector* b) {
    Lanes<Ops> l;
    Lanes<Ops> r;
    load_group<Ops>(a, l);
    load_group<Ops>(b, r);
    Lanes<Ops> out;
    cross3<Ops>(out, l, r);
    out[3] = Ops::zero();
    store_group<Ops>(dst, out);
}

// t = 2 (p x v), v' = (v + w t) + p x t, with p = q.xyz in every lane.
template <typename Ops>
DETMATH_KERNEL_INLINE void rotate_group(Vector* vecs, const Lanes<Ops>& q) {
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
        v[k] = Ops::add(Ops::add(v[k], Ops::mul(q[3], t[k])), u[k]);
    }
    store_group<Ops>(vecs, v);
}

}  // namespace geometry_body

// vecs[i] = vecs[i] * s, whole registers of vectors, then one at a time.
template <typename Ops>
void scale_n(Vector* vecs, int count, float s) {
    using One = typename Ops::One;
    const typename Ops::Reg wide = Ops::splat(s);
    const typename One::Reg one = One::splat(s);
    int i = 0;
    for (; count - i >= Ops::vectors; i += Ops::vectors) {
        Ops::store(&vecs[i].x, Ops::mul(Ops::load(&vecs[i].x), wide));
    }
    for (; i < count; ++i) {
        One::store(&vecs[i].x, One::mul(One::load(&vecs[i].x), one));
    }
}

template <typename Ops>
void normalize3_n(Vector* vecs, int count) {
    int i = 0;
    for (; count - i >= Ops::lanes; i += Ops::lanes) {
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
    for (; count - i >= Ops::lanes; i += Ops::lanes) {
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
    for (; count - i >= Ops::lanes; i += Ops::lanes) {
        geometry_body::cross3_group<Ops>(&dst[i], &a[i], &b[i]);
    }
    if (i < count) {
        through_stack(i, count - i);
    }
}

// q is read once, before anything is stored: the array may overlap it.
template <typename Ops>
void quat_rotate_n(Vector* vecs, int count, const Quat* q) {
    const geometry_body::Lanes<Ops> lanes = {Ops::splat(q->x), Ops::splat(q->y),
                                             Ops::splat(q->z), Ops::splat(q->w)};
    int i = 0;
    for (; count - i >= Ops::lanes; i += Ops::lanes) {
        geometry_body::rotate_group<Ops>(&vecs[i], lanes);
    }
    if (i < count) {
        geometry_body::Padded<Ops> rest(&vecs[i], count - i);
        geometry_body::rotate_group<Ops>(rest.vectors, lanes);
        rest.copy_out(&vecs[i], count - i);
    }
}

}  // namespace detmath
