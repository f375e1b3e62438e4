// SPDX-License-Identifier: MIT
// The scalar sine, cosine, sincos and tangent in the default floating-point
// mode, written once and compiled twice: in trig.cpp for the baseline
// instruction set, and in isa/avx2.cpp with the three-operand AVX encoding,
// which needs fewer register copies and constant loads for the same
// operations. Both run the same double-precision operations in the same
// order (separate multiplies and adds: nothing here may fuse), so they give
// the same bits; each kernel table (kernel/table.h) holds the forms its
// instruction set runs.
//
// Every function here is a template on the operations type (ScalarDoubles
// with a tag of the file that instantiates it), so that the two files'
// copies are distinct functions and the linker never gives one file's
// callers the other's code.
#pragma once

#include "trig/fast.h"
#include "trig/tables.gen.h"

#include <bit>
#include <cmath>
#include <cstdint>

// The entry points of these functions start on a 64-byte boundary, so that
// each hot path takes the fewest fetch blocks and its place does not move
// with unrelated code: measured, sin and cos alone moved between 0.90 and
// 1.0 of the C library's speed with their placement (no result changes).
#if defined(__GNUC__)
#define DETMATH_TRIG_ALIGNED [[gnu::aligned(64)]]
#else
#define DETMATH_TRIG_ALIGNED
#endif

namespace detmath::trig {

// Plain double arithmetic as the operations type of the fast path.
template <class Tag>
struct ScalarDoubles {
    using Real = double;
    using Index = std::uint32_t;
    static double set(double value) { return value; }
    static double add(double a, double b) { return a + b; }
    static double sub(double a, double b) { return a - b; }
    static double mul(double a, double b) { return a * b; }
    static double abs(double a) { return std::fabs(a); }
    static Index step_index(double shifted) {
        return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(shifted));
    }
    static double sine(Index k, unsigned offset) {
        return trig_tables::sine_hi[(k + offset) & 255U];
    }
};

// The inputs that the bodies below do not finish themselves, and those
// whose fast result is too close to a rounding boundary (trig.cpp).
float sin_rest(float x);
float cos_rest(float x);
void sincos_rest(float x, float* s, float* c);
float tan_rest(float x);

// Whether |x| is in [tiny, medium_end), or in [tiny, short_end), from x's
// pattern: doubled, the pattern loses its sign bit, and twice |x|'s pattern
// less twice tiny_bits is below twice the range's width (unsigned, so that
// below tiny wraps round to a large number) just when |x| is in the range.
// One address computation and one compare each.
DETMATH_TRIG_INLINE bool in_medium_range(std::uint32_t x_bits) {
    return (x_bits << 1U) - (tiny_bits << 1U) < ((medium_end_bits - tiny_bits) << 1U);
}

DETMATH_TRIG_INLINE bool in_short_range(std::uint32_t x_bits) {
    return (x_bits << 1U) - (tiny_bits << 1U) < ((short_end_bits - tiny_bits) << 1U);
}

// The rounding test on y's bits, for the fast sine, cosine and angles
// (here and in trig.cpp): for |y| >= 2^-46 the slack fast_error |y| +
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
DETMATH_TRIG_INLINE bool scalar_decided_by_bits(double y) {
    const auto pattern = std::bit_cast<std::uint64_t>(y);
    return ((pattern - midpoint_window_low) & decided_bits) != 0;
}

// Whether every number within slack of y rounds to the same float; then
// that float is the correctly rounded value of anything in the interval.
template <class Ops>
DETMATH_TRIG_INLINE bool scalar_decided(double y, double slack) {
    return std::bit_cast<std::uint32_t>(static_cast<float>(y - slack)) ==
           std::bit_cast<std::uint32_t>(static_cast<float>(y + slack));
}

// An absolute error d in r moves tan by d (1 + tan^2).
template <class Ops>
DETMATH_TRIG_INLINE double tan_slack(double y) {
    return std::fabs(y) * fast_error + reduction_error * (1.0 + y * y);
}

template <class Ops>
DETMATH_TRIG_INLINE float sin_body(float x) {
    const auto x_bits = std::bit_cast<std::uint32_t>(x);
    if (in_short_range(x_bits)) [[likely]] {
        const double y = fast_sin_short<Ops>(static_cast<double>(x));
        if (scalar_decided_by_bits<Ops>(y)) {
            return static_cast<float>(y);
        }
    } else if (in_medium_range(x_bits)) {
        const double y = fast_sincos_medium<Ops>(static_cast<double>(x)).sin;
        if (scalar_decided_by_bits<Ops>(y)) {
            return static_cast<float>(y);
        }
    }
    return sin_rest(x);
}

template <class Ops>
DETMATH_TRIG_INLINE float cos_body(float x) {
    const auto x_bits = std::bit_cast<std::uint32_t>(x);
    if (in_short_range(x_bits)) [[likely]] {
        const double y = fast_cos_short<Ops>(static_cast<double>(x));
        if (scalar_decided_by_bits<Ops>(y)) {
            return static_cast<float>(y);
        }
    } else if (in_medium_range(x_bits)) {
        const double y = fast_sincos_medium<Ops>(static_cast<double>(x)).cos;
        if (scalar_decided_by_bits<Ops>(y)) {
            return static_cast<float>(y);
        }
    }
    return cos_rest(x);
}

template <class Ops>
DETMATH_TRIG_INLINE void sincos_body(float x, float* s, float* c) {
    const auto x_bits = std::bit_cast<std::uint32_t>(x);
    if (in_short_range(x_bits) || in_medium_range(x_bits)) [[likely]] {
        const FastSinCos<Ops> fast = in_short_range(x_bits)
                                         ? fast_sincos_short<Ops>(static_cast<double>(x))
                                         : fast_sincos_medium<Ops>(static_cast<double>(x));
        if (scalar_decided_by_bits<Ops>(fast.sin) && scalar_decided_by_bits<Ops>(fast.cos)) {
            *s = static_cast<float>(fast.sin);
            *c = static_cast<float>(fast.cos);
            return;
        }
    }
    sincos_rest(x, s, c);
}

template <class Ops>
DETMATH_TRIG_INLINE float tan_body(float x) {
    if (in_medium_range(std::bit_cast<std::uint32_t>(x))) [[likely]] {
        const FastSinCos<Ops> fast = fast_sincos_medium<Ops>(static_cast<double>(x));
        const double y = fast.sin / fast.cos;
        if (scalar_decided<Ops>(y, tan_slack<Ops>(y))) {
            return static_cast<float>(y);
        }
    }
    return tan_rest(x);
}

}  // namespace detmath::trig
