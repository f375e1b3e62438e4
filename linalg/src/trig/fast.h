// SPDX-License-Identifier: MIT
// The fast evaluation of the sine and cosine, written once over an operations type
// so that the scalar functions and every array kernel run the same
// double-precision operations in the same order, and so give the same bits.
//
// An operations type `Ops` provides `Real` (one double, or a register of
// them), `Index` (the matching 32-bit integers), and:
//   set(d), add(a, b), sub(a, b), mul(a, b), abs(a)
//   step_index(shifted)  the low 32 bits of each double's pattern
//   sine(k, offset)      sine_hi[(k + offset) mod 256] in each lane
// Nothing in it may fuse a multiply with an add.
#pragma once

#include "platform/attributes.h"
#include "trig/reduction.h"
#include "trig/rounding.h"
#include "trig/tables.gen.h"

namespace detmath::trig {

// Everything here is inlined into each caller, so that a caller that needs
// only the sine or only the cosine computes only what it needs.

template <class Ops>
struct FastSinCos {
    typename Ops::Real sin;
    typename Ops::Real cos;
};

// The polynomials' tails in z = r^2: sin r = r + r z S and cos r = 1 + z C,
// |r + r z S - sin r| < 2^-53.4 |sin r| and |z C - (cos r - 1)| < 2^-50.6.
template <class Ops>
DETMATH_ALWAYS_INLINE typename Ops::Real sin_tail_of(typename Ops::Real z) {
    namespace t = trig_tables;
    return Ops::add(Ops::set(t::fast_s[0]), Ops::mul(z, Ops::set(t::fast_s[1])));
}

template <class Ops>
DETMATH_ALWAYS_INLINE typename Ops::Real cos_tail_of(typename Ops::Real z) {
    namespace t = trig_tables;
    return Ops::add(Ops::set(t::fast_c[0]), Ops::mul(z, Ops::set(t::fast_c[1])));
}

// sin(a + r) and cos(a + r) for a = 2 pi k / 256 given as the table's sine s
// and cosine c, and |r| <= pi/256.
// |sin - sin(a + r)| < 2^-48 |sin| + 2^-90 with r's error, the cosine alike.
template <class Ops>
DETMATH_ALWAYS_INLINE FastSinCos<Ops> fast_at_step(typename Ops::Real r, typename Ops::Real s,
                                                   typename Ops::Real c) {
    using Real = typename Ops::Real;
    const Real z = Ops::mul(r, r);
    const Real sin_tail = sin_tail_of<Ops>(z);
    const Real sin_r = Ops::add(r, Ops::mul(Ops::mul(r, z), sin_tail));
    const Real cos_tail = cos_tail_of<Ops>(z);
    const Real cos_r_minus_1 = Ops::mul(z, cos_tail);
    // sin(a + r) = s cos r + c sin r and cos(a + r) = c cos r - s sin r, with
    // the large part added last.
    const Real sin = Ops::add(s, Ops::add(Ops::mul(c, sin_r), Ops::mul(s, cos_r_minus_1)));
    const Real cos = Ops::add(c, Ops::sub(Ops::mul(c, cos_r_minus_1), Ops::mul(s, sin_r)));
    return {sin, cos};
}

// sin(a + r) alone, and cos(a + r) alone, from the same terms as
// fast_at_step, grouped so that the chain of dependent operations is short:
// the large part s + c r (or c - s r) is formed while the polynomials run,
// and the small part z ((c r) S + s C) adds to it last, where S and C are
// the polynomials' tails and z = r^2. (The sine with the cosine keeps
// fast_at_step, which needs fewer operations for both.)
// Each within 2^-48.3 of its value, relative, with r's error.
template <class Ops>
DETMATH_ALWAYS_INLINE typename Ops::Real fast_sin_at_step(typename Ops::Real r,
                                                          typename Ops::Real s,
                                                          typename Ops::Real c) {
    using Real = typename Ops::Real;
    const Real z = Ops::mul(r, r);
    const Real cr = Ops::mul(c, r);
    const Real sin_tail = sin_tail_of<Ops>(z);
    const Real cos_tail = cos_tail_of<Ops>(z);
    const Real small = Ops::mul(z, Ops::add(Ops::mul(cr, sin_tail), Ops::mul(s, cos_tail)));
    return Ops::add(Ops::add(s, cr), small);
}

template <class Ops>
DETMATH_ALWAYS_INLINE typename Ops::Real fast_cos_at_step(typename Ops::Real r,
                                                          typename Ops::Real s,
                                                          typename Ops::Real c) {
    using Real = typename Ops::Real;
    const Real z = Ops::mul(r, r);
    const Real sr = Ops::mul(s, r);
    const Real sin_tail = sin_tail_of<Ops>(z);
    const Real cos_tail = cos_tail_of<Ops>(z);
    const Real small = Ops::mul(z, Ops::sub(Ops::mul(c, cos_tail), Ops::mul(sr, sin_tail)));
    return Ops::add(Ops::sub(c, sr), small);
}

// sin x and cos x for tiny <= |x| < medium_end: both, or only the one that
// the caller uses.
template <class Ops>
DETMATH_ALWAYS_INLINE FastSinCos<Ops> fast_sincos_medium(typename Ops::Real x) {
    const FastStep<Ops> step = medium_step<Ops>(x);
    return fast_at_step<Ops>(step.r, step.s, step.c);
}

// sin x and cos x, and each alone, for tiny <= |x| < short_end.
template <class Ops>
DETMATH_ALWAYS_INLINE FastSinCos<Ops> fast_sincos_short(typename Ops::Real x) {
    const FastStep<Ops> step = short_step<Ops>(x);
    return fast_at_step<Ops>(step.r, step.s, step.c);
}

template <class Ops>
DETMATH_ALWAYS_INLINE typename Ops::Real fast_sin_short(typename Ops::Real x) {
    const FastStep<Ops> step = short_step<Ops>(x);
    return fast_sin_at_step<Ops>(step.r, step.s, step.c);
}

template <class Ops>
DETMATH_ALWAYS_INLINE typename Ops::Real fast_cos_short(typename Ops::Real x) {
    const FastStep<Ops> step = short_step<Ops>(x);
    return fast_cos_at_step<Ops>(step.r, step.s, step.c);
}

}  // namespace detmath::trig
