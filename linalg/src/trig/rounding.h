// SPDX-License-Identifier: MIT
// The rounding test of the fast paths: whether every value within the
// fast result's error bound of y rounds to the same float, which is then
// the correctly rounded result. Each test is sound for the bound beside
// it (docs/design/trig.md gives the analyses).
#pragma once

#include "platform/attributes.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace detmath::trig {

// The fast path's result is within fast_error * |y| + reduction_error of the
// exact value: the fast sine and cosine are within 2^-48 |y| + 2^-90, the
// angles within 2^-47.1 |y| (docs/design/trig.md). The rounding test widens
// y by that much on both sides.
inline constexpr double fast_error = 0x1p-45;
inline constexpr double reduction_error = 0x1p-90;
// The same below short_end, where pi/128 is taken in two parts.
inline constexpr double short_reduction_error = 0x1p-83;

// The window of the rounding test on y's bits (below).
inline constexpr std::uint64_t midpoint_window_low = (1U << 28U) - 512U;
inline constexpr std::uint64_t midpoint_window = 1024U;
inline constexpr std::uint64_t low_29_bits = 0x1FFFFFFFU;

// The rounding test on y's bits, for the fast sine, cosine and angles
// (trig/scalar.h, trig/inverse.h): for |y| >= 2^-46 the slack fast_error |y| +
// reduction_error of a sine or cosine, and fast_error |y| of an angle, is
// below 2^9 units in the last place of y (so is fast_error |y| +
// short_reduction_error for |y| >= 2^-36), and the midpoints between floats
// are the doubles whose low 29 bits are 2^28. So at least 2^9 units from
// such a pattern is decided: y's low 29 bits less midpoint_window_low, kept
// to 29 bits, are at least midpoint_window (2^10), that is, a bit of them
// from 2^10 up is set. One bit test, and only integer operations: cheaper
// than the two conversions of scalar_decided. Every y tested here is far
// above 2^-46, so its exponent needs no test: the fast angles are at least
// 2^-12, and of all floats in the fast path's range [2^-12, 2^16) the one
// closest to a multiple of pi/2, 0x43FCE5F1 (and half of it), has |sin| and
// |cos| above 2^-28 (a scan of the range in double precision).
inline constexpr std::uint64_t decided_bits = low_29_bits & ~(midpoint_window - 1U);

template <class Ops>
DETMATH_ALWAYS_INLINE bool scalar_decided_by_bits(double y) {
    const auto pattern = std::bit_cast<std::uint64_t>(y);
    return ((pattern - midpoint_window_low) & decided_bits) != 0;
}

// Whether every number within slack of y rounds to the same float; then
// that float is the correctly rounded value of anything in the interval.
template <class Ops>
DETMATH_ALWAYS_INLINE bool scalar_decided(double y, double slack) {
    return std::bit_cast<std::uint32_t>(static_cast<float>(y - slack)) ==
           std::bit_cast<std::uint32_t>(static_cast<float>(y + slack));
}

// An absolute error d in r moves tan by d (1 + tan^2).
template <class Ops>
DETMATH_ALWAYS_INLINE double tan_slack(double y) {
    return std::fabs(y) * fast_error + reduction_error * (1.0 + y * y);
}

// How far the exact sine or cosine may be from the fast result y.
template <class Ops>
DETMATH_ALWAYS_INLINE typename Ops::Real fast_slack(typename Ops::Real y) {
    return Ops::add(Ops::mul(Ops::abs(y), Ops::set(fast_error)), Ops::set(reduction_error));
}

}  // namespace detmath::trig
