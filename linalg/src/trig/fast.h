// SPDX-License-Identifier: MIT
// The fast path of the sine and cosine, written once over an operations type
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

#include "trig/tables.gen.h"

#include <cstdint>

namespace detmath::trig {

// The fast path's result is within fast_error * |y| + reduction_error of the
// exact value (see trig.cpp for the bound); the rounding test widens y by
// that much on both sides.
inline constexpr double fast_error = 0x1p-45;
inline constexpr double reduction_error = 0x1p-90;
// The same below short_end, where pi/128 is taken in two parts.
inline constexpr double short_reduction_error = 0x1p-83;

// Below 2^-12 the sine, tangent, arcsine and arctangent round to x and the
// cosine to 1; from 2^16 on the double-precision reduction is not exact and
// the integer one takes over. Both as single-precision patterns of |x|.
inline constexpr std::uint32_t tiny_bits = 0x39800000U;
inline constexpr std::uint32_t medium_end_bits = 0x47800000U;
inline constexpr double tiny = 0x1p-12;
// Below 2^9 the scalar sine and cosine reduce with two parts of pi/128.
inline constexpr std::uint32_t short_end_bits = 0x44000000U;
inline constexpr double medium_end = 0x1p16;

// Adding 1.5 * 2^52 rounds a double below 2^51 to an integer, which then
// stands in the low bits of the sum's pattern.
inline constexpr double round_shift = 0x1.8p52;

// The fast path is inlined into each caller, so that a caller that needs
// only the sine or only the cosine computes only what it needs.
#if defined(__GNUC__)
#define DETMATH_TRIG_INLINE [[gnu::always_inline]] inline
#else
#define DETMATH_TRIG_INLINE inline
#endif

template <class Ops>
struct FastSinCos {
    typename Ops::Real sin;
    typename Ops::Real cos;
};

// The polynomials' tails in z = r^2: sin r = r + r z S and cos r = 1 + z C.
template <class Ops>
DETMATH_TRIG_INLINE typename Ops::Real sin_tail_of(typename Ops::Real z) {
    namespace t = trig_tables;
    return Ops::add(Ops::set(t::fast_s[0]), Ops::mul(z, Ops::set(t::fast_s[1])));
}

template <class Ops>
DETMATH_TRIG_INLINE typename Ops::Real cos_tail_of(typename Ops::Real z) {
    namespace t = trig_tables;
    return Ops::add(Ops::set(t::fast_c[0]), Ops::mul(z, Ops::set(t::fast_c[1])));
}

// sin(a + r) and cos(a + r) for a = 2 pi k / 256 given as the table's sine s
// and cosine c, and |r| <= pi/256.
template <class Ops>
DETMATH_TRIG_INLINE FastSinCos<Ops> fast_at_step(typename Ops::Real r, typename Ops::Real s,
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
template <class Ops>
DETMATH_TRIG_INLINE typename Ops::Real fast_sin_at_step(typename Ops::Real r, typename Ops::Real s,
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
DETMATH_TRIG_INLINE typename Ops::Real fast_cos_at_step(typename Ops::Real r, typename Ops::Real s,
                                                        typename Ops::Real c) {
    using Real = typename Ops::Real;
    const Real z = Ops::mul(r, r);
    const Real sr = Ops::mul(s, r);
    const Real sin_tail = sin_tail_of<Ops>(z);
    const Real cos_tail = cos_tail_of<Ops>(z);
    const Real small = Ops::mul(z, Ops::sub(Ops::mul(c, cos_tail), Ops::mul(sr, sin_tail)));
    return Ops::add(Ops::sub(c, sr), small);
}

// The step of x for tiny <= |x| < medium_end: the remainder r and the
// table's sine s and cosine c of the table point. The step count k =
// round(x * 128/pi) is below 2^22 in magnitude, so k * step_1 and k * step_2
// are exact, and so is x - k * step_1 (the two are within a factor of two).
// Negative x gives a negative k, whose low eight bits index the table all
// the same.
template <class Ops>
struct MediumStep {
    typename Ops::Real r;
    typename Ops::Real s;
    typename Ops::Real c;
};

template <class Ops>
DETMATH_TRIG_INLINE MediumStep<Ops> medium_step(typename Ops::Real x) {
    namespace t = trig_tables;
    using Real = typename Ops::Real;
    const Real shifted =
        Ops::add(Ops::mul(x, Ops::set(t::steps_per_radian)), Ops::set(round_shift));
    const Real k = Ops::sub(shifted, Ops::set(round_shift));
    const Real r = Ops::sub(
        Ops::sub(Ops::sub(x, Ops::mul(k, Ops::set(t::step_1))), Ops::mul(k, Ops::set(t::step_2))),
        Ops::mul(k, Ops::set(t::step_3)));
    const typename Ops::Index step = Ops::step_index(shifted);
    return {r, Ops::sine(step, 0), Ops::sine(step, 64)};
}

// The same for tiny <= |x| < short_end, with pi/128 in two parts: k is
// below 2^15, so k * short_step_1 is exact, and so is x - k * short_step_1;
// the rounding of k * short_step_2 (below 2^-30) is at most 2^-84, and what
// short_step_2 leaves of pi/128 adds k * 2^-98.8 < 2^-84.4: below
// short_reduction_error in r altogether, besides the last subtraction's
// rounding (relative to r).
template <class Ops>
DETMATH_TRIG_INLINE MediumStep<Ops> short_step(typename Ops::Real x) {
    namespace t = trig_tables;
    using Real = typename Ops::Real;
    const Real shifted =
        Ops::add(Ops::mul(x, Ops::set(t::steps_per_radian)), Ops::set(round_shift));
    const Real k = Ops::sub(shifted, Ops::set(round_shift));
    const Real r = Ops::sub(Ops::sub(x, Ops::mul(k, Ops::set(t::short_step_1))),
                            Ops::mul(k, Ops::set(t::short_step_2)));
    const typename Ops::Index step = Ops::step_index(shifted);
    return {r, Ops::sine(step, 0), Ops::sine(step, 64)};
}

// sin x and cos x for tiny <= |x| < medium_end: both, or only the one that
// the caller uses.
template <class Ops>
DETMATH_TRIG_INLINE FastSinCos<Ops> fast_sincos_medium(typename Ops::Real x) {
    const MediumStep<Ops> step = medium_step<Ops>(x);
    return fast_at_step<Ops>(step.r, step.s, step.c);
}

// sin x and cos x, and each alone, for tiny <= |x| < short_end.
template <class Ops>
DETMATH_TRIG_INLINE FastSinCos<Ops> fast_sincos_short(typename Ops::Real x) {
    const MediumStep<Ops> step = short_step<Ops>(x);
    return fast_at_step<Ops>(step.r, step.s, step.c);
}

template <class Ops>
DETMATH_TRIG_INLINE typename Ops::Real fast_sin_short(typename Ops::Real x) {
    const MediumStep<Ops> step = short_step<Ops>(x);
    return fast_sin_at_step<Ops>(step.r, step.s, step.c);
}

template <class Ops>
DETMATH_TRIG_INLINE typename Ops::Real fast_cos_short(typename Ops::Real x) {
    const MediumStep<Ops> step = short_step<Ops>(x);
    return fast_cos_at_step<Ops>(step.r, step.s, step.c);
}

// The rounding test on y's bits (decided_by_bits in trig.cpp, which gives
// the reasons, and why |y| is always above 2^-46 where it is used): y is
// decided when its low 29 bits, less midpoint_window_low and kept to 29
// bits, are above midpoint_window (more than 2^9 units of y from the
// pattern of a midpoint between floats).
inline constexpr std::uint64_t midpoint_window_low = (1U << 28U) - 512U;
inline constexpr std::uint64_t midpoint_window = 1024U;
inline constexpr std::uint64_t low_29_bits = 0x1FFFFFFFU;

// How far the exact sine or cosine may be from the fast result y.
template <class Ops>
DETMATH_TRIG_INLINE typename Ops::Real fast_slack(typename Ops::Real y) {
    return Ops::add(Ops::mul(Ops::abs(y), Ops::set(fast_error)), Ops::set(reduction_error));
}

}  // namespace detmath::trig
