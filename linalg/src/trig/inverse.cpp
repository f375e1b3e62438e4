// SPDX-License-Identifier: MIT
// The arctangent's, arcsine's and arccosine's special values and accurate
// paths, out of line: their fast paths are in trig/inverse.h.
#include "trig/inverse.h"
#include "platform/attributes.h"
#include "trig/accurate.h"
#include "trig/reduction.h"
#include "trig/tables.gen.h"

#include <cmath>
#include <cstdint>

namespace detmath::trig {

// The float nearest atan2(ay, ax) for ay > 0, ax > 0 (finite floats), by
// the fast path when it decides, else by the accurate one.
DETMATH_NOINLINE float atan2_positive_accurate(double ay, double ax, bool x_negative) {
    return round_to_float(atan2_accurate(DD{ay, 0.0}, DD{ax, 0.0}, x_negative));
}

// atan x for the inputs that atan() does not finish itself: below 2^-12,
// the infinities and NaN.
DETMATH_NOINLINE float atan_rest(float x) {
    const std::uint32_t abs_bits = bits_of(x) & 0x7FFFFFFFU;
    if (abs_bits < tiny_bits) {
        return x;  // x - x^3/3 ... rounds to x
    }
    if (abs_bits > 0x7F800000U) {
        return canonical_nan();
    }
    return with_sign(from_bits(t::half_pi_float_bits), x < 0.0F);
}

// atan x by the accurate path, for the inputs whose fast result is too close
// to a rounding boundary. It takes x itself, so that the fast path hands
// over by a jump and keeps nothing across a call.
DETMATH_NOINLINE float atan_accurate(float x) {
    const double ax = std::fabs(static_cast<double>(x));
    return with_sign(atan2_positive_accurate(ax, 1.0, false), x < 0.0F);
}

DETMATH_NOINLINE float asin_accurate(float x) {
    const double ax = std::fabs(static_cast<double>(x));
    return with_sign(round_to_float(atan2_accurate(DD{ax, 0.0}, cofactor(ax), false)), x < 0.0F);
}

DETMATH_NOINLINE float acos_accurate(float x) {
    // acos x = atan2(sqrt(1 - x^2), x).
    const double ax = std::fabs(static_cast<double>(x));
    return round_to_float(atan2_accurate(cofactor(ax), DD{ax, 0.0}, x < 0.0F));
}

// asin x below 2^-12, from 1 on in magnitude, and NaN.
DETMATH_NOINLINE float asin_rest(float x) {
    const std::uint32_t abs_bits = bits_of(x) & 0x7FFFFFFFU;
    if (abs_bits < tiny_bits) {
        return x;  // x + x^3/6 ... rounds to x
    }
    if (abs_bits == 0x3F800000U) {
        return with_sign(from_bits(t::half_pi_float_bits), x < 0.0F);
    }
    return canonical_nan();  // |x| > 1 and NaN
}

// acos x from 1 on in magnitude, and NaN.
DETMATH_NOINLINE float acos_rest(float x) {
    if ((bits_of(x) & 0x7FFFFFFFU) == 0x3F800000U) {
        return x < 0.0F ? from_bits(t::pi_float_bits) : 0.0F;
    }
    return canonical_nan();
}

}  // namespace detmath::trig
