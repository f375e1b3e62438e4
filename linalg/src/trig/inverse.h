// SPDX-License-Identifier: MIT
// The arctangent, arcsine and arccosine: their fast paths, inlined into
// the entry points (api/trig.cpp), each with one comparison for its
// ordinary range; the special values and the accurate paths are out of
// line (trig/inverse.cpp). Baseline files only, as trig/accurate.h.
#pragma once

#include "platform/attributes.h"
#include "trig/accurate.h"
#include "trig/reduction.h"
#include "trig/rounding.h"
#include "trig/tables.gen.h"

#include <cmath>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
#include <cstdint>

namespace detmath::trig {

// Out of line (trig/inverse.cpp): the inputs the bodies below leave, and
// those whose fast result is too close to a rounding boundary. The
// accurate paths take x itself, so that the fast path hands over by a
// jump and keeps nothing across a call.
float atan_rest(float x);
float atan_accurate(float x);
float asin_rest(float x);
float asin_accurate(float x);
float acos_rest(float x);
float acos_accurate(float x);
float atan2_positive_accurate(double ay, double ax, bool x_negative);

// ---- The arctangent core, shared by atan, atan2, asin and acos.

// A Taylor polynomial of degree Degree (5 or 6) from a table of them, at
// scaled = j + H (|H| <= 1/2), for the part of the table whose first row
// is shift - round_shift: H and the row from one rounding to an integer
// (scaled, j and H are exact), then the polynomial in Estrin's scheme,
// whose chain of dependent operations is short.
template <int Degree>
DETMATH_ALWAYS_INLINE double table_polynomial(const double (*table)[8], double scaled,
                                              double shift) {
    const double shifted = scaled + shift;
    const double h = scaled - (shifted - shift);
    const double(&c)[8] = table[BaselineOps::step_index(shifted)];
    const double h2 = h * h;
    const double low = c[0] + h * c[1];
    const double middle = c[2] + h * c[3];
    double high = c[4] + h * c[5];
    if constexpr (Degree == 6) {
        high = high + h2 * c[6];
    }
    return low + h2 * (middle + h2 * high);
}

// atan t for 0 <= t <= 1, within 2^-50.8 (the truncation) plus 15 roundings
// of 2^-53 relative, 2^-48.6 after the callers' last steps. Given scaled =
// 128 t: the Taylor polynomial about the table point j/128 nearest t, in
// H = 128 t - j (|H| <= 1/2). The callers form 128 t in the operation that
// rounds t (128 a / b rounds to 128 times the rounded a / b, a power of two
// apart), which saves a multiplication in the chain.
DETMATH_ALWAYS_INLINE double atan_fast_scaled(double scaled) {
    return table_polynomial<6>(t::atan_taylor, scaled, round_shift);
}

// atan2(y, x) for finite y > 0 and x != 0 whose magnitudes are given; the
// sign of x chooses the half plane.
inline double atan2_fast(double ay, double ax, bool x_negative) {
    double angle = 0.0;
    if (ay <= ax) {
        angle = atan_fast_scaled(ay * 128.0 / ax);
    } else {
        angle = t::half_pi_hi - atan_fast_scaled(ax * 128.0 / ay);
    }
    return x_negative ? t::pi_hi - angle : angle;
}

DETMATH_ALWAYS_INLINE float atan2_positive(double ay, double ax, bool x_negative) {
    const double y = atan2_fast(ay, ax, x_negative);
    if (scalar_decided<BaselineOps>(y, std::fabs(y) * fast_error)) {
        return static_cast<float>(y);
    }
    return atan2_positive_accurate(ay, ax, x_negative);
}

// The pattern of 1, where the arctangent's two ranges meet.
constexpr std::uint32_t one_bits = 0x3F800000U;

// The functions below test their ordinary range with one comparison and
// leave the special values to a function of their own.
DETMATH_ALWAYS_INLINE float atan_body(float x) {
    const std::uint32_t abs_bits = bits_of(x) & 0x7FFFFFFFU;
    if (abs_bits - tiny_bits >= 0x7F800000U - tiny_bits) [[unlikely]] {
        return atan_rest(x);
    }
    const double ax = std::fabs(static_cast<double>(x));
    // atan2(|x|, 1), without dividing by 1.
    const double y = abs_bits <= one_bits ? atan_fast_scaled(ax * 128.0)
                                          : t::half_pi_hi - atan_fast_scaled(128.0 / ax);
    if (scalar_decided_by_bits<BaselineOps>(y)) {
        return with_sign_of(static_cast<float>(y), x);
    }
    return atan_accurate(x);
}

// The pattern of 3/4, where the arcsine's two ranges meet.
constexpr std::uint32_t three_quarters_bits = 0x3F400000U;

// The square root, rounded once. (On x86 by the instruction itself:
// std::sqrt also tests for a negative argument, for errno, which this one
// never is.)
inline double square_root(double value) {
#if defined(__SSE2__) || defined(_M_X64)
    return _mm_cvtsd_f64(_mm_sqrt_pd(_mm_set_sd(value)));
#else
    return std::sqrt(value);
#endif
}

// The polynomial of the arcsine's table at scaled, for the part of the
// table whose first row is shift - round_shift.
DETMATH_ALWAYS_INLINE double asin_table(double scaled, double shift) {
    return table_polynomial<5>(t::asin_taylor, scaled, shift);
}

// asin y for 0 <= y <= 3/4, within 47 units of 2^-53 relative (the
// truncation 2^-47.8): the Taylor polynomial about j/256 nearest y, in
// H = 256 y - j.
DETMATH_ALWAYS_INLINE double asin_fast_table(double y) {
    return asin_table(y * 256.0, round_shift);
}

// acos y for 3/4 < y < 1, within 6.3 units of 2^-53 relative (R's
// truncation 2^-52.8), as sqrt(u) R(u) with u = 1 - y (exact): R(u) =
// acos(1 - u) / sqrt(u) is smooth (a power series in u) and its Taylor
// polynomial about k/64 nearest u, in H = 64 u - k, is in the table's rows
// from asin_root_row on. The square root runs beside the polynomial, not
// before it.
DETMATH_ALWAYS_INLINE double acos_fast_root(double y) {
    static constexpr double root_shift = round_shift + static_cast<double>(t::asin_root_row);
    const double u = 1.0 - y;
    return square_root(u) * asin_table(u * 64.0, root_shift);
}

// asin x and acos x branch on whether |x| is above 3/4, which the processor
// cannot predict on inputs of random magnitude: the table reaches 3/4 rather
// than 1/2 so that a quarter of them take the other side rather than half.
// (A form without the branch, which chooses the polynomial's variable by a
// mask and takes the square root of 1 for the small inputs, measured about
// 8% slower than the branch: the choice lengthens every call.)
// Both within 2^-47.1 relative of the exact angle; the test allows 2^-45.
DETMATH_ALWAYS_INLINE float asin_body(float x) {
    const std::uint32_t abs_bits = bits_of(x) & 0x7FFFFFFFU;
    if (abs_bits - tiny_bits >= 0x3F800000U - tiny_bits) [[unlikely]] {
        return asin_rest(x);
    }
    const double ax = std::fabs(static_cast<double>(x));
    // asin |x| = a up to 3/4, pi/2 - acos |x| above.
    const double y =
        abs_bits > three_quarters_bits ? t::half_pi_hi - acos_fast_root(ax) : asin_fast_table(ax);
    if (scalar_decided_by_bits<BaselineOps>(y)) {
        return with_sign_of(static_cast<float>(y), x);
    }
    return asin_accurate(x);
}

DETMATH_ALWAYS_INLINE float acos_body(float x) {
    const std::uint32_t abs_bits = bits_of(x) & 0x7FFFFFFFU;
    if (abs_bits >= 0x3F800000U) [[unlikely]] {
        return acos_rest(x);
    }
    const double ax = std::fabs(static_cast<double>(x));
    // The sign as a factor from a table (a multiplication by 1 or -1 is
    // exact), indexed by the sign bit: shorter than copying the sign.
    static constexpr double sign[2] = {1.0, -1.0};
    const std::uint32_t negative = bits_of(x) >> 31U;
    double y = 0.0;
    if (abs_bits > three_quarters_bits) {
        // acos |x| itself for x positive, pi - acos |x| for x negative.
        static constexpr double base[2] = {0.0, t::pi_hi};
        y = base[negative] + sign[negative] * acos_fast_root(ax);
    } else {
        // pi/2 - asin x; below 2^-12 too, where a is |x| itself, as the
        // polynomial gives it.
        y = t::half_pi_hi - sign[negative] * asin_fast_table(ax);
    }
    if (scalar_decided_by_bits<BaselineOps>(y)) {
        return static_cast<float>(y);
    }
    return acos_accurate(x);
}

DETMATH_ALWAYS_INLINE float atan2_body(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) {
        return canonical_nan();
    }
    const bool y_negative = std::signbit(y);
    const bool x_negative = std::signbit(x);
    float angle = 0.0F;
    if (y == 0.0F || (std::isinf(x) && !std::isinf(y))) {
        angle = x_negative ? from_bits(t::pi_float_bits) : 0.0F;  // on the x axis, or as if
    } else if (std::isinf(y)) {
        if (std::isinf(x)) {
            angle =
                from_bits(x_negative ? t::three_quarter_pi_float_bits : t::quarter_pi_float_bits);
        } else {
            angle = from_bits(t::half_pi_float_bits);
        }
    } else if (x == 0.0F) {
        angle = from_bits(t::half_pi_float_bits);
    } else {
        const double ay = std::fabs(static_cast<double>(y));
        const double ax = std::fabs(static_cast<double>(x));
        angle = atan2_positive(ay, ax, x_negative);
    }
    return with_sign(angle, y_negative);
}

}  // namespace detmath::trig
