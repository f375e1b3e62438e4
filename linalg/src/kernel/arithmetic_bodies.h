// SPDX-License-Identifier: MIT
// The conventional element-wise array operations (multiply-add, offset,
// minimum, maximum, clamp) and the inverse of an array of matrices, written
// once over the operations type of an instruction set (see
// kernel/vector_bodies.h). Beyond what the element-wise bodies need, these
// need of the operations type, for Ops and for Ops::One:
//
//   splat(f)                 f in every lane
//   min(a, b), max(a, b)     lane by lane by the rule of vector_min and
//                            vector_max in <detmath/linalg.h>: the canonical
//                            NaN where either lane is a NaN, otherwise the
//                            smaller or larger with -0 below +0; built from
//                            integer instructions, which raise nothing
//
// Each is one element-wise body (the loop shape, overlap check and NaN work
// of body::elementwise) with an operation object that holds its operands
// in registers, loaded once before anything is stored.
#pragma once

#include "kernel/geometry_bodies.h"
#include "kernel/vector_bodies.h"

#include <type_traits>

namespace detmath {
namespace arithmetic_body {

// A value in registers of both widths the bodies use: Ops's and One's.
template <typename Ops>
struct Both {
    typename Ops::Reg wide;
    typename Ops::One::Reg one;

    template <typename O>
    DETMATH_ALWAYS_INLINE typename O::Reg get() const {
        if constexpr (std::is_same_v<O, Ops>) {
            return wide;
        } else {
            return one;
        }
    }
};

template <typename Ops>
Both<Ops> splat(float f) {
    return {Ops::splat(f), Ops::One::splat(f)};
}

template <typename Ops>
Both<Ops> group(const Vector& v) {
    return {Ops::broadcast_group(&v.x), Ops::One::broadcast_group(&v.x)};
}

// lhs + (rhs * s): the product rounded, then the sum.
template <typename Ops>
struct MulAdd {
    static constexpr bool quiet_nan_watch = true;
    Both<Ops> s;
    template <typename O>
    DETMATH_ALWAYS_INLINE typename O::Reg apply(typename O::Reg lhs, typename O::Reg rhs) const {
        return O::add(lhs, O::mul(rhs, s.template get<O>()));
    }
};

// lhs + d; the second operand is lhs's own array and is not used.
template <typename Ops>
struct AddConstant {
    static constexpr bool quiet_nan_watch = true;
    Both<Ops> d;
    template <typename O>
    DETMATH_ALWAYS_INLINE typename O::Reg apply(typename O::Reg lhs,
                                                typename O::Reg /*unused*/) const {
        return O::add(lhs, d.template get<O>());
    }
};

struct Min {
    static constexpr bool canonical_results = true;
    template <typename O>
    DETMATH_ALWAYS_INLINE static typename O::Reg apply(typename O::Reg lhs, typename O::Reg rhs) {
        return O::min(lhs, rhs);
    }
};

struct Max {
    static constexpr bool canonical_results = true;
    template <typename O>
    DETMATH_ALWAYS_INLINE static typename O::Reg apply(typename O::Reg lhs, typename O::Reg rhs) {
        return O::max(lhs, rhs);
    }
};

// min(max(lhs, lo), hi).
template <typename Ops>
struct Clamp {
    static constexpr bool canonical_results = true;
    Both<Ops> lo;
    Both<Ops> hi;
    template <typename O>
    DETMATH_ALWAYS_INLINE typename O::Reg apply(typename O::Reg lhs,
                                                typename O::Reg /*unused*/) const {
        return O::min(O::max(lhs, lo.template get<O>()), hi.template get<O>());
    }
};

}  // namespace arithmetic_body

// dst[i] = dst[i] + b[i] * s.
template <typename Ops>
void madd_n(Vector* dst, const Vector* b, float s, int count) {
    const arithmetic_body::MulAdd<Ops> op{arithmetic_body::splat<Ops>(s)};
    body::elementwise<Ops, arithmetic_body::MulAdd<Ops>, false, body::Short::watched>(dst, dst, b,
                                                                                      count, op);
}

// d is copied before anything is stored: the array may overlap it.
template <typename Ops>
void offset_n(Vector* vecs, int count, const Vector* d) {
    if (count <= 0) {
        return;
    }
    const arithmetic_body::AddConstant<Ops> op{arithmetic_body::group<Ops>(*d)};
    body::elementwise<Ops, arithmetic_body::AddConstant<Ops>, false, body::Short::watched>(
        vecs, vecs, vecs, count, op);
}

template <typename Ops>
void min_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    body::elementwise<Ops, arithmetic_body::Min, false>(dst, a, b, count);
}

template <typename Ops>
void max_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    body::elementwise<Ops, arithmetic_body::Max, false>(dst, a, b, count);
}

// lo and hi are copied before anything is stored.
template <typename Ops>
void clamp_n(Vector* vecs, int count, const Vector* lo, const Vector* hi) {
    if (count <= 0) {
        return;
    }
    const arithmetic_body::Clamp<Ops> op{arithmetic_body::group<Ops>(*lo),
                                         arithmetic_body::group<Ops>(*hi)};
    body::elementwise<Ops, arithmetic_body::Clamp<Ops>, false>(vecs, vecs, vecs, count, op);
}

// The same operations one vector at a time (a register of One each), with
// no unrolled steps: for a table that is measured by its size more than by
// its speed. The element-in-turn order holds for any overlap.
namespace compact {

template <typename Ops>
void madd_n(Vector* dst, const Vector* b, float s, int count) {
    const arithmetic_body::MulAdd<Ops> op{arithmetic_body::splat<Ops>(s)};
    body::elementwise_in_turn<Ops>(dst, dst, b, 0, count, op);
}

template <typename Ops>
void offset_n(Vector* vecs, int count, const Vector* d) {
    if (count <= 0) {
        return;
    }
    const arithmetic_body::AddConstant<Ops> op{arithmetic_body::group<Ops>(*d)};
    body::elementwise_in_turn<Ops>(vecs, vecs, vecs, 0, count, op);
}

template <typename Ops>
void min_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    body::elementwise_in_turn<Ops, arithmetic_body::Min>(dst, a, b, 0, count);
}

template <typename Ops>
void max_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    body::elementwise_in_turn<Ops, arithmetic_body::Max>(dst, a, b, 0, count);
}

template <typename Ops>
void clamp_n(Vector* vecs, int count, const Vector* lo, const Vector* hi) {
    if (count <= 0) {
        return;
    }
    const arithmetic_body::Clamp<Ops> op{arithmetic_body::group<Ops>(*lo),
                                         arithmetic_body::group<Ops>(*hi)};
    body::elementwise_in_turn<Ops>(vecs, vecs, vecs, 0, count, op);
}

}  // namespace compact

// The table's inverse of one matrix for each in turn, which reads its
// matrix whole before it stores anything: dst may be src or overlap it.
template <typename Ops>
int inverse_n(Matrix* dst, const Matrix* src, int count, unsigned char* ok) {
    int inverted = 0;
    for (int i = 0; i < count; ++i) {
        const int done = inverse<Ops>(&dst[i], &src[i]);
        if (ok != nullptr) {
            ok[i] = static_cast<unsigned char>(done);
        }
        inverted += done;
    }
    return inverted;
}

}  // namespace detmath
