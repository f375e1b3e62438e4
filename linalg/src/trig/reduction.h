// SPDX-License-Identifier: MIT
// The fast argument reduction of the sine and cosine, over an operations
// type (trig/fast.h lists what it provides): x = k pi/128 + r, with the
// table's sine and cosine of k pi/128. The exact reduction of the large
// arguments is the accurate path's (trig/accurate.h).
#pragma once

#include "platform/attributes.h"
#include "trig/tables.gen.h"

#include <cstdint>

namespace detmath::trig {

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

// Whether |x| is in [tiny, medium_end), or in [tiny, short_end), from x's
// pattern: doubled, the pattern loses its sign bit, and twice |x|'s pattern
// less twice tiny_bits is below twice the range's width (unsigned, so that
// below tiny wraps round to a large number) just when |x| is in the range.
// One address computation and one compare each.
DETMATH_ALWAYS_INLINE bool in_medium_range(std::uint32_t x_bits) {
    return (x_bits << 1U) - (tiny_bits << 1U) < ((medium_end_bits - tiny_bits) << 1U);
}

DETMATH_ALWAYS_INLINE bool in_short_range(std::uint32_t x_bits) {
    return (x_bits << 1U) - (tiny_bits << 1U) < ((short_end_bits - tiny_bits) << 1U);
}

// The step of x: the remainder r = x - k pi/128 and the table's sine s and
// cosine c of the table point, k = round(x * 128/pi). pi/128 is taken as
// the sum of Parts, subtracted one after another from x.
template <class Ops>
struct FastStep {
    typename Ops::Real r;
    typename Ops::Real s;
    typename Ops::Real c;
};

template <class Ops, const double&... Parts>
DETMATH_ALWAYS_INLINE FastStep<Ops> step_by_parts(typename Ops::Real x) {
    namespace t = trig_tables;
    using Real = typename Ops::Real;
    const Real shifted =
        Ops::add(Ops::mul(x, Ops::set(t::steps_per_radian)), Ops::set(round_shift));
    const Real k = Ops::sub(shifted, Ops::set(round_shift));
    Real r = x;
    ((r = Ops::sub(r, Ops::mul(k, Ops::set(Parts)))), ...);
    const typename Ops::Index step = Ops::step_index(shifted);
    return {r, Ops::sine(step, 0), Ops::sine(step, 64)};
}

// For tiny <= |x| < medium_end, pi/128 in three parts: k is below 2^22 in
// magnitude, so k * step_1 and k * step_2 are exact, and so is
// x - k * step_1 (the two are within a factor of two); r is within 2^-90
// of x - k pi/128 besides the roundings relative to r. Negative x gives a
// negative k, whose low eight bits index the table all the same.
template <class Ops>
DETMATH_ALWAYS_INLINE FastStep<Ops> medium_step(typename Ops::Real x) {
    return step_by_parts<Ops, trig_tables::step_1, trig_tables::step_2, trig_tables::step_3>(x);
}

// For tiny <= |x| < short_end, pi/128 in two parts: k is below 2^15, so
// k * short_step_1 is exact, and so is x - k * short_step_1; the rounding
// of k * short_step_2 (below 2^-30) is at most 2^-84, and what
// short_step_2 leaves of pi/128 adds k * 2^-98.8 < 2^-84.4: below
// short_reduction_error in r altogether, besides the last subtraction's
// rounding (relative to r).
template <class Ops>
DETMATH_ALWAYS_INLINE FastStep<Ops> short_step(typename Ops::Real x) {
    return step_by_parts<Ops, trig_tables::short_step_1, trig_tables::short_step_2>(x);
}

}  // namespace detmath::trig
