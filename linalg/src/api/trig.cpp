// SPDX-License-Identifier: MIT
// Correctly rounded single-precision sine, cosine, tangent and their
// inverses: each result is the float nearest the exact value (ties to even),
// so it is the same on every machine.
//
// Method. Each function first computes its value y in double precision (the
// fast path) with a known bound on its error, and checks that every number
// within that bound of y rounds to the same float. If so, that float is the
// correctly rounded result. Otherwise (about one input in a million) the
// accurate path computes the value again in double-double arithmetic, with
// an error near 2^-100 relative, and rounds that. Every input of the
// one-argument functions has been checked against MPFR (tests/linalg/trig_check.cpp
// and the README give the command and the result).
//
// Argument reduction. x * 128/pi = k + f with k an integer and |f| <= 1/2,
// so x = 2 pi k / 256 + r with r = f * pi/128. Below 2^16 this is done in
// double precision with pi/128 split into parts whose products with k are
// exact; from 2^16 on by an exact integer product of x's 24-bit significand
// with a 160-bit window of the binary digits of 2/pi (so the huge arguments
// up to 3.4e38 are reduced exactly, to better than 2^-130 in r). Then
// sin(x) = sin(a + r) from the table's sin a, cos a and short polynomials
// in r.
//
// Error of the fast sine and cosine, relative to the result y: the table's
// values are rounded to double (2^-53 each); r carries at most 2^-52
// relative plus 2^-90 absolute from the reduction (step_4 and the rounding
// of k * step_3 are below 2^-95 for k < 2^22); the polynomials are within
// 2^-53.4 of sin r (relative) and 2^-50.6 of cos r - 1 (absolute, entering
// the result multiplied by the table's sine or cosine, at most twice the
// result); the five roundings of the reconstruction add at most 5 * 2^-53
// relative to the largest term, and the result is at least half of that
// term (|a| >= 2|r| whenever the table point is not a multiple of pi/2, and
// at a multiple the result is the one term c sin r or s cos r). Altogether
// below 2^-48 relative plus 2^-90 absolute; the test allows 2^-45 and 2^-90 (for the
// scalar sine and cosine and the AVX2 arrays as the equivalent test on the
// bits of y, see scalar_decided_by_bits in trig/scalar.h; the other array kernels widen y and
// convert both ends, and both tests are sound, so both give the correctly
// rounded float).
//
// The scalar sine alone and cosine alone (fast_sin_at_step and
// fast_cos_at_step in trig/fast.h) group the same terms differently: sin =
// (s + c r) + z ((c r) S + s C), with z = r^2 and the polynomials' tails S
// and C. With M the larger of |s| and |c r| (at most 2|y|, as
// above): the table's values 2^-53 M each, the product c r and the sum s +
// c r one rounding each (2^-53 M, and 2^-53 |s + c r| <= 2^-53 (|y| + 2^-12
// M)), the last add 2^-53 |y|, r's error 2^-52 |c r|, the polynomials
// 2^-53.4 |c r| and 2^-50.6 |s|; the roundings inside the small part are
// relative to it, at most 2^-12 M. Below 12 * 2^-53 M + 2^-52 |y| <=
// 26 * 2^-53 |y| = 2^-48.3 relative; the cosine the same with s and c
// exchanged. Below 2^9 (short_step) the reduction leaves at most 2^-83
// absolute instead of 2^-90, which scalar_decided_by_bits allows for every y it
// tests there.
//
// The arctangent reduces to a = atan t for 0 <= t <= 1 (t = |y/x| or |x/y|,
// rounded once; for atan, |x| or 1/|x|; the code forms 128 t, as 128 |y| /
// |x| and so on, which is 128 times the rounded t), then to the Taylor
// polynomial of degree 6 about the table point c = j/128 nearest t (|h| =
// |t - c| <= 1/256). Its error, in units u = 2^-53 of a: the truncation below 2^-50.8
// (4.6u, trig/tables.gen.h); atan(c) rounded, the product h atan'(c), their sum
// and the last add, 1u each of a term at most 2.1a (for j >= 1, |h
// atan'(c)| <= 1/256 <= 0.51 atan(c), so a >= 0.49 atan(c); for j = 0 every
// term is relative to h), the terms in h^2 and beyond far less; t's
// rounding 1u, which moves a by at most 1u: below 15u. pi/2 - a and pi -
// ... add one rounding each on a result at least as large as what is
// subtracted, and the rounding of the constant: below 21u = 2^-48.6
// relative, and the test allows 2^-45.
//
// The arcsine and arccosine take one of two forms. For |x| <= 3/4, a =
// asin |x| (acos x = pi/2 - asin x) is the Taylor polynomial of degree 5
// about the table point c = j/256 nearest |x| (|h| = ||x| - c| <= 1/512).
// Its error, in units u = 2^-53 of a: the truncation 2^-47.8 (37u,
// trig/tables.gen.h); asin(c) rounded to double, the product h asin'(c), the
// sum of the two and the last add, 1u each of a term at most 2.1a (for j
// >= 1, |h asin'(c)| <= 0.51 c, so a >= 0.49 asin(c); for j = 0 every term
// is relative to h), the roundings of the terms in h^2 and beyond and of
// the other coefficients far less: below 47u. For 3/4 < |x| < 1, u = 1 -
// |x| is exact and r = acos |x| = sqrt(u) R(u), where R(u) = acos(1 - u) /
// sqrt(u) is a power series in u with positive terms (from 1.41 to 1.45
// here), given by its Taylor polynomial of degree 5 about the table point
// k/64 nearest u (|u - k/64| <= 1/128). Its error, in units of R: the
// truncation 2^-52.8 (1.2u, trig/tables.gen.h); R(k/64) rounded, the first sum
// and the last add, 1u each; the terms in h and beyond are below 2^-10 R, so
// their roundings and those of their coefficients add less than 0.1u: below
// 4.3u. The square root and the product add 1u each: r is within 6.3u. Then
// asin |x| = pi/2 - r (r <= acos(3/4) < 0.73 against the result >= asin(3/4)
// > 0.84: r's error 5.5u of the result, pi/2's rounding 2^-53 <= 1.2u, the
// subtraction 1u: below 8u), and acos x = r or pi - r (r <= 0.31 of pi - r:
// below 4u). The signs are bit operations, and pi/2 - a or pi/2 + a for
// acos (at least 0.72 against a <= asin(3/4) < 0.85: 47u times 1.18, pi/2's
// rounding 1.4u and the add 1u) is the largest: below 58u = 2^-47.1
// relative, and the test allows 2^-45.
//
// atan2 cannot be checked on every pair. It is correctly rounded for every
// pair because (1) the fast path's bound holds for all pairs (the analysis
// above does not depend on the inputs); (2) where the fast result is within
// that bound of a rounding boundary, the accurate path computes the value
// with a relative error below 2^-98 (double-double, each operation 2^-104,
// about twenty of them), and rounds it by round-to-odd, which is exact; and
// (3) atan(y/x) of floats is never closer to a midpoint between two floats
// than that: the exact value is transcendental for y/x != 0 (so never on a
// midpoint), and the closest approach over all 2^64 pairs, which reduce to
// fewer than 2^50 distinct ratios per binade of the result, is expected
// near 2^-(24 + 50) relative, far outside 2^-98; the checker's 10^9 random
// pairs and its grid of boundary pairs found every result correct.
#include <detmath/trig.h>

#include "kernel/table.h"
#include "platform/fp_mode.h"
#include "scalar/double_double.h"
#include "trig/fast.h"
#include "trig/functions.h"
#include "trig/scalar.h"
#include "trig/tables.gen.h"

#include <bit>
#include <cmath>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
#include <cstdint>

namespace detmath::trig {
namespace {

namespace t = trig_tables;

// The quiet NaN every NaN result is (kernel/table.h).
float canonical_nan() { return std::bit_cast<float>(detmath::canonical_nan); }

std::uint32_t bits_of(float x) { return std::bit_cast<std::uint32_t>(x); }

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Plain double arithmetic as the operations type of the fast path, with a
// tag of this file (trig/scalar.h).
struct Baseline;
using ScalarOps = ScalarDoubles<Baseline>;

#if defined(__GNUC__)
#define DETMATH_TRIG_NOINLINE [[gnu::noinline]]
#else
#define DETMATH_TRIG_NOINLINE
#endif

// The double-double arithmetic of the accurate path (scalar/double_double.h).
using detmath::dd::add;
using detmath::dd::DD;
using detmath::dd::div;
using detmath::dd::fast_two_sum;
using detmath::dd::horner;
using detmath::dd::mul;
using detmath::dd::round_to_float;
using detmath::dd::sqrt;
using detmath::dd::sub;
using detmath::dd::two_product;
using detmath::dd::two_sum;

// ---- Argument reduction.

// |x| * 128/pi = k + f (mod 256) with |f| <= 1/2, f as a double-double.
struct Reduced {
    std::uint32_t k;
    DD f;
};

// Exact reduction for |x| >= 2^16 (abs_bits is the pattern of |x|, finite).
// With |x| = m * 2^e, the digits of 2/pi whose products with m * 2^e * 64
// are multiples of 256 are left out; the next 160 digits give the product
// to 2^-152, with an error below 2^-129.
Reduced reduce_large(std::uint32_t abs_bits) {
    const int e = static_cast<int>(abs_bits >> 23U) - 150;  // -7 ... 104
    const std::uint32_t m = (abs_bits & 0x7FFFFFU) | 0x800000U;
    const int first = e >= 2 ? e - 1 : 1;  // the first digit that counts, from 1
    const int word = (first - 1) / 32;
    const int shift = (first - 1) % 32;
    std::uint32_t window[5];
    for (int n = 0; n < 5; ++n) {
        const std::uint32_t high = t::two_over_pi_bits[word + n];
        const std::uint32_t low = t::two_over_pi_bits[word + n + 1];
        window[n] = shift == 0 ? high : (high << shift) | (low >> (32 - shift));
    }
    // product = m * window, 192 bits, most significant word first.
    std::uint32_t product[6];
    std::uint64_t carry = 0;
    for (int n = 4; n >= 0; --n) {
        const std::uint64_t partial = std::uint64_t{m} * window[n] + carry;
        product[n + 1] = static_cast<std::uint32_t>(partial);
        carry = partial >> 32U;
    }
    product[0] = static_cast<std::uint32_t>(carry);
    // q: |x| * 128/pi mod 256 in units of 2^-152 (8 integer bits, 152
    // fraction bits). From e = 2 on that is the product's low 160 bits; below,
    // the product is in units of 2^(e - 154) and is shifted into place.
    std::uint32_t q[5];
    for (int n = 0; n < 5; ++n) {
        if (e >= 2) {
            q[n] = product[n + 1];
        } else {
            const int right = 2 - e;  // 1 ... 9
            q[n] = (product[n + 1] >> right) | (product[n] << (32 - right));
        }
    }
    q[0] += 1U << 23U;  // adds 1/2, so that the integer part is k rounded
    const std::uint32_t k = q[0] >> 24U;
    // f + 1/2 = the 152 fraction bits, cut into pieces that doubles hold.
    const std::uint64_t piece1 = (std::uint64_t{q[0] & 0xFFFFFFU} << 24U) | (q[1] >> 8U);
    const std::uint64_t piece2 =
        (std::uint64_t{q[1] & 0xFFU} << 40U) | (std::uint64_t{q[2]} << 8U) | (q[3] >> 24U);
    const std::uint64_t piece3 = (std::uint64_t{q[3] & 0xFFFFFFU} << 32U) | q[4];
    const double part1 =
        static_cast<double>(static_cast<std::int64_t>(piece1) - (std::int64_t{1} << 47)) * 0x1p-48;
    const double part2 = static_cast<double>(piece2) * 0x1p-96;
    const double part3 = static_cast<double>(piece3) * 0x1p-152;
    const DD sum = two_sum(part1, part2);
    return {k, fast_two_sum(sum.hi, sum.lo + part3)};
}

// r = |x| - k pi/128 as a double-double, for |x| < 2^16 and the k of the
// fast path: exact to about 2^-150.
DD medium_remainder_accurate(double ax, double k) {
    const double r1 = ax - k * t::step_1;  // exact, as in the fast path
    const DD r2 = two_sum(r1, -(k * t::step_2));
    const DD r3 = sub(r2, two_product(k, t::step_3));
    return add(r3, DD{-(k * t::step_4), 0.0});
}

struct Step {
    std::uint32_t k;  // mod 256
    DD r;             // |r| <= pi/256 (plus slack)
};

Step step_of(double ax, std::uint32_t abs_bits) {
    if (abs_bits < medium_end_bits) {
        const double shifted = ax * t::steps_per_radian + round_shift;
        const double k = shifted - round_shift;
        return {ScalarOps::step_index(shifted) & 255U, medium_remainder_accurate(ax, k)};
    }
    const Reduced reduced = reduce_large(abs_bits);
    return {reduced.k, mul(reduced.f, DD{t::step_hi, t::step_lo})};
}

struct SinCosDD {
    DD sin;
    DD cos;
};

// The accurate path: sin |x| and cos |x| to about 2^-100 relative.
SinCosDD accurate_sincos(double ax, std::uint32_t abs_bits) {
    const Step step = step_of(ax, abs_bits);
    const DD r = step.r;
    const DD z = mul(r, r);
    const DD sin_r = add(r, mul(mul(r, z), horner(t::accurate_sin, z)));
    const DD cos_r_minus_1 = mul(z, horner(t::accurate_cos, z));
    const DD s{t::sine_hi[step.k], t::sine_lo[step.k]};
    const std::uint32_t kc = (step.k + 64U) & 255U;
    const DD c{t::sine_hi[kc], t::sine_lo[kc]};
    return {add(s, add(mul(c, sin_r), mul(s, cos_r_minus_1))),
            add(c, sub(mul(c, cos_r_minus_1), mul(s, sin_r)))};
}

// The fast path for |x| >= medium_end, finite: sin |x| and cos |x|.
FastSinCos<ScalarOps> fast_sincos_large(std::uint32_t abs_bits) {
    const Reduced reduced = reduce_large(abs_bits);
    const double r = reduced.f.hi * t::step_hi;
    return fast_at_step<ScalarOps>(r, t::sine_hi[reduced.k], t::sine_hi[(reduced.k + 64U) & 255U]);
}

// -magnitude when negative, as a bit operation: random signs cost no branch.
float with_sign(float magnitude, bool negative) {
    return std::bit_cast<float>(bits_of(magnitude) ^ (std::uint32_t{negative} << 31U));
}

// ---- The arctangent core, shared by atan, atan2, asin and acos.

// magnitude (not negative) with the sign of x, by one bit operation on
// the bits of both (x's are at hand already).
float with_sign_of(float magnitude, float x) {
    return from_bits(bits_of(magnitude) | (bits_of(x) & 0x80000000U));
}

// atan t for 0 <= t <= 1, given scaled = 128 t: the Taylor polynomial about
// the table point j/128 nearest t, in H = 128 t - j (|H| <= 1/2; j and H
// are exact), in Estrin's scheme, whose chain of dependent operations is
// short. The callers form 128 t in the operation that rounds t (128 a / b
// rounds to 128 times the rounded a / b, a power of two apart), which
// saves a multiplication in the chain.
DETMATH_TRIG_INLINE double atan_fast_scaled(double scaled) {
    const double shifted = scaled + round_shift;
    const double h = scaled - (shifted - round_shift);
    const double(&c)[8] = t::atan_taylor[ScalarOps::step_index(shifted)];
    const double h2 = h * h;
    const double low = c[0] + h * c[1];
    const double middle = c[2] + h * c[3];
    const double high = (c[4] + h * c[5]) + h2 * c[6];
    return low + h2 * (middle + h2 * high);
}

DD atan_accurate_unit(DD t) {
    const int j = static_cast<int>(t.hi * 64.0 + 0.5);  // NOLINT(bugprone-incorrect-roundings)
    const double c = static_cast<double>(j) * (1.0 / 64.0);
    // t.hi - c is exact: the two are within a factor of two, or c is 0.
    const DD numerator = two_sum(t.hi - c, t.lo);
    const DD denominator = add(DD{1.0, 0.0}, mul(t, c));
    const DD u = div(numerator, denominator);
    const DD z = mul(u, u);
    const DD atan_u = add(u, mul(mul(u, z), horner(t::accurate_atan, z)));
    return add(DD{t::atan_hi[j], t::atan_lo[j]}, atan_u);
}

// atan2(y, x) for finite y > 0 and x != 0 whose magnitudes are given; the
// sign of x chooses the half plane.
double atan2_fast(double ay, double ax, bool x_negative) {
    double angle = 0.0;
    if (ay <= ax) {
        angle = atan_fast_scaled(ay * 128.0 / ax);
    } else {
        angle = t::half_pi_hi - atan_fast_scaled(ax * 128.0 / ay);
    }
    return x_negative ? t::pi_hi - angle : angle;
}

DD atan2_accurate(DD ay, DD ax, bool x_negative) {
    DD angle{};
    if (ay.hi <= ax.hi) {
        angle = atan_accurate_unit(div(ay, ax));
    } else {
        angle = sub(DD{t::half_pi_hi, t::half_pi_lo}, atan_accurate_unit(div(ax, ay)));
    }
    return x_negative ? sub(DD{t::pi_hi, t::pi_lo}, angle) : angle;
}

// The float nearest atan2(ay, ax) for ay > 0, ax > 0 (finite floats), by
// the fast path when it decides, else by the accurate one.
DETMATH_TRIG_NOINLINE float atan2_positive_accurate(double ay, double ax, bool x_negative) {
    return round_to_float(atan2_accurate(DD{ay, 0.0}, DD{ax, 0.0}, x_negative));
}

DETMATH_TRIG_INLINE float atan2_positive(double ay, double ax, bool x_negative) {
    const double y = atan2_fast(ay, ax, x_negative);
    if (scalar_decided<ScalarOps>(y, std::fabs(y) * fast_error)) {
        return static_cast<float>(y);
    }
    return atan2_positive_accurate(ay, ax, x_negative);
}

}  // namespace

// ---- The functions, in the default floating-point mode. Each tries the
// inlined fast path for tiny <= |x| < medium_end and leaves everything else
// to a function of its own (the bodies of the sine, cosine, sincos and
// tangent are in trig/scalar.h).

// sin x for the inputs that sin() does not finish itself.
DETMATH_TRIG_NOINLINE float sin_rest(float x) {
    const std::uint32_t abs_bits = bits_of(x) & 0x7FFFFFFFU;
    if (abs_bits < tiny_bits) {
        return x;  // sin x = x (1 - x^2/6 ...) rounds to x, zeros and subnormals too
    }
    if (abs_bits >= 0x7F800000U) {
        return canonical_nan();
    }
    const double ax = std::fabs(static_cast<double>(x));
    const bool negative = x < 0.0F;
    if (abs_bits >= medium_end_bits) {
        const double y = fast_sincos_large(abs_bits).sin;
        if (scalar_decided<ScalarOps>(y, fast_slack<ScalarOps>(y))) {
            return with_sign(static_cast<float>(y), negative);
        }
    }
    return with_sign(round_to_float(accurate_sincos(ax, abs_bits).sin), negative);
}

DETMATH_TRIG_NOINLINE float cos_rest(float x) {
    const std::uint32_t abs_bits = bits_of(x) & 0x7FFFFFFFU;
    if (abs_bits < tiny_bits) {
        return 1.0F;  // 1 - x^2/2 ... is within half an ulp below 1
    }
    if (abs_bits >= 0x7F800000U) {
        return canonical_nan();
    }
    const double ax = std::fabs(static_cast<double>(x));
    if (abs_bits >= medium_end_bits) {
        const double y = fast_sincos_large(abs_bits).cos;
        if (scalar_decided<ScalarOps>(y, fast_slack<ScalarOps>(y))) {
            return static_cast<float>(y);
        }
    }
    return round_to_float(accurate_sincos(ax, abs_bits).cos);
}

DETMATH_TRIG_NOINLINE void sincos_rest(float x, float* s, float* c) {
    const std::uint32_t abs_bits = bits_of(x) & 0x7FFFFFFFU;
    if (abs_bits < tiny_bits || abs_bits >= 0x7F800000U) {
        *s = sin_rest(x);
        *c = cos_rest(x);
        return;
    }
    const double ax = std::fabs(static_cast<double>(x));
    const bool negative = x < 0.0F;
    if (abs_bits >= medium_end_bits) {
        const FastSinCos<ScalarOps> fast = fast_sincos_large(abs_bits);
        if (scalar_decided<ScalarOps>(fast.sin, fast_slack<ScalarOps>(fast.sin)) &&
            scalar_decided<ScalarOps>(fast.cos, fast_slack<ScalarOps>(fast.cos))) {
            *s = with_sign(static_cast<float>(fast.sin), negative);
            *c = static_cast<float>(fast.cos);
            return;
        }
    }
    const SinCosDD accurate = accurate_sincos(ax, abs_bits);
    *s = with_sign(round_to_float(accurate.sin), negative);
    *c = round_to_float(accurate.cos);
}

DETMATH_TRIG_ALIGNED DETMATH_FP_NOINLINE float sin(float x) { return sin_body<ScalarOps>(x); }

DETMATH_TRIG_ALIGNED DETMATH_FP_NOINLINE float cos(float x) { return cos_body<ScalarOps>(x); }

DETMATH_TRIG_ALIGNED DETMATH_FP_NOINLINE void sincos(float x, float* s, float* c) {
    sincos_body<ScalarOps>(x, s, c);
}

DETMATH_TRIG_ALIGNED DETMATH_FP_NOINLINE float tan(float x) { return tan_body<ScalarOps>(x); }

DETMATH_TRIG_NOINLINE float tan_rest(float x) {
    const std::uint32_t abs_bits = bits_of(x) & 0x7FFFFFFFU;
    if (abs_bits < tiny_bits) {
        return x;  // x + x^3/3 ... rounds to x
    }
    if (abs_bits >= 0x7F800000U) {
        return canonical_nan();
    }
    const double ax = std::fabs(static_cast<double>(x));
    const bool negative = x < 0.0F;
    if (abs_bits >= medium_end_bits) {
        const FastSinCos<ScalarOps> fast = fast_sincos_large(abs_bits);
        const double y = fast.sin / fast.cos;
        if (scalar_decided<ScalarOps>(y, tan_slack<ScalarOps>(y))) {
            return with_sign(static_cast<float>(y), negative);
        }
    }
    const SinCosDD accurate = accurate_sincos(ax, abs_bits);
    return with_sign(round_to_float(div(accurate.sin, accurate.cos)), negative);
}

namespace {

// atan x for the inputs that atan() does not finish itself: below 2^-12,
// the infinities and NaN.
DETMATH_TRIG_NOINLINE float atan_rest(float x) {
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
DETMATH_TRIG_NOINLINE float atan_accurate(float x) {
    const double ax = std::fabs(static_cast<double>(x));
    return with_sign(atan2_positive_accurate(ax, 1.0, false), x < 0.0F);
}

// The pattern of 1, where the arctangent's two ranges meet.
constexpr std::uint32_t one_bits = 0x3F800000U;

// The functions below test their ordinary range with one comparison and
// leave the special values to a function of their own.
DETMATH_TRIG_INLINE float atan_body(float x) {
    const std::uint32_t abs_bits = bits_of(x) & 0x7FFFFFFFU;
    if (abs_bits - tiny_bits >= 0x7F800000U - tiny_bits) [[unlikely]] {
        return atan_rest(x);
    }
    const double ax = std::fabs(static_cast<double>(x));
    // atan2(|x|, 1), without dividing by 1.
    const double y = abs_bits <= one_bits ? atan_fast_scaled(ax * 128.0)
                                          : t::half_pi_hi - atan_fast_scaled(128.0 / ax);
    if (scalar_decided_by_bits<ScalarOps>(y)) {
        return with_sign_of(static_cast<float>(y), x);
    }
    return atan_accurate(x);
}

DETMATH_FP_NOINLINE float atan(float x) { return atan_body(x); }

// The pattern of 3/4, where the arcsine's two ranges meet.
constexpr std::uint32_t three_quarters_bits = 0x3F400000U;

// sqrt(1 - x^2) as a double-double for |x| < 1: x^2 is exact in double,
// 1 - x^2 exact as a double-double.
DD cofactor(double ax) {
    const double square = ax * ax;
    return sqrt(two_sum(1.0, -square));
}

// The square root, rounded once. (On x86 by the instruction itself:
// std::sqrt also tests for a negative argument, for errno, which this one
// never is.)
double square_root(double value) {
#if defined(__SSE2__) || defined(_M_X64)
    return _mm_cvtsd_f64(_mm_sqrt_pd(_mm_set_sd(value)));
#else
    return std::sqrt(value);
#endif
}

// The polynomial of the arcsine's table at scaled = j + H (|H| <= 1/2) for
// the part of the table whose first row is shift - round_shift: H and the
// row from one rounding to an integer (scaled, j and H are exact), then the
// polynomial in Estrin's scheme, whose chain of dependent operations is
// short.
DETMATH_TRIG_INLINE double asin_table(double scaled, double shift) {
    const double shifted = scaled + shift;
    const double h = scaled - (shifted - shift);
    const double(&c)[8] = t::asin_taylor[ScalarOps::step_index(shifted)];
    const double h2 = h * h;
    const double low = c[0] + h * c[1];
    const double middle = c[2] + h * c[3];
    const double high = c[4] + h * c[5];
    return low + h2 * (middle + h2 * high);
}

// asin y for 0 <= y <= 3/4: the Taylor polynomial about j/256 nearest y, in
// H = 256 y - j.
DETMATH_TRIG_INLINE double asin_fast_table(double y) { return asin_table(y * 256.0, round_shift); }

// acos y for 3/4 < y < 1, as sqrt(u) R(u) with u = 1 - y (exact): R(u) =
// acos(1 - u) / sqrt(u) is smooth (a power series in u) and its Taylor
// polynomial about k/64 nearest u, in H = 64 u - k, is in the table's rows
// from asin_root_row on. The square root runs beside the polynomial, not
// before it.
DETMATH_TRIG_INLINE double acos_fast_root(double y) {
    static constexpr double root_shift = round_shift + static_cast<double>(t::asin_root_row);
    const double u = 1.0 - y;
    return square_root(u) * asin_table(u * 64.0, root_shift);
}

// The accurate paths, which take x itself as atan_accurate does.
DETMATH_TRIG_NOINLINE float asin_accurate(float x) {
    const double ax = std::fabs(static_cast<double>(x));
    return with_sign(round_to_float(atan2_accurate(DD{ax, 0.0}, cofactor(ax), false)), x < 0.0F);
}

DETMATH_TRIG_NOINLINE float acos_accurate(float x) {
    // acos x = atan2(sqrt(1 - x^2), x).
    const double ax = std::fabs(static_cast<double>(x));
    return round_to_float(atan2_accurate(cofactor(ax), DD{ax, 0.0}, x < 0.0F));
}

// asin x below 2^-12, from 1 on in magnitude, and NaN.
DETMATH_TRIG_NOINLINE float asin_rest(float x) {
    const std::uint32_t abs_bits = bits_of(x) & 0x7FFFFFFFU;
    if (abs_bits < tiny_bits) {
        return x;  // x + x^3/6 ... rounds to x
    }
    if (abs_bits == 0x3F800000U) {
        return with_sign(from_bits(t::half_pi_float_bits), x < 0.0F);
    }
    return canonical_nan();  // |x| > 1 and NaN
}

// asin x and acos x branch on whether |x| is above 3/4, which the processor
// cannot predict on inputs of random magnitude: the table reaches 3/4 rather
// than 1/2 so that a quarter of them take the other side rather than half.
// (A form without the branch, which chooses the polynomial's variable by a
// mask and takes the square root of 1 for the small inputs, measured about
// 8% slower than the branch: the choice lengthens every call.)
DETMATH_TRIG_INLINE float asin_body(float x) {
    const std::uint32_t abs_bits = bits_of(x) & 0x7FFFFFFFU;
    if (abs_bits - tiny_bits >= 0x3F800000U - tiny_bits) [[unlikely]] {
        return asin_rest(x);
    }
    const double ax = std::fabs(static_cast<double>(x));
    // asin |x| = a up to 3/4, pi/2 - acos |x| above.
    const double y =
        abs_bits > three_quarters_bits ? t::half_pi_hi - acos_fast_root(ax) : asin_fast_table(ax);
    if (scalar_decided_by_bits<ScalarOps>(y)) {
        return with_sign_of(static_cast<float>(y), x);
    }
    return asin_accurate(x);
}

DETMATH_FP_NOINLINE float asin(float x) { return asin_body(x); }

// acos x from 1 on in magnitude, and NaN.
DETMATH_TRIG_NOINLINE float acos_rest(float x) {
    if ((bits_of(x) & 0x7FFFFFFFU) == 0x3F800000U) {
        return x < 0.0F ? from_bits(t::pi_float_bits) : 0.0F;
    }
    return canonical_nan();
}

DETMATH_TRIG_INLINE float acos_body(float x) {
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
    if (scalar_decided_by_bits<ScalarOps>(y)) {
        return static_cast<float>(y);
    }
    return acos_accurate(x);
}

DETMATH_FP_NOINLINE float acos(float x) { return acos_body(x); }

DETMATH_TRIG_INLINE float atan2_body(float y, float x) {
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

DETMATH_FP_NOINLINE float atan2(float y, float x) { return atan2_body(y, x); }

}  // namespace
}  // namespace detmath::trig

// ---- The public entry points. Each one computes in the default
// floating-point mode whatever the caller set, and leaves the caller's mode
// as it was. When the cheap mode test shows the caller already in the
// default mode (the common case), the function's body runs inline in the
// entry: nothing needs switching, and a call and a guard object cost as
// much as a third of a sine. Otherwise a DefaultFpMode switches; the
// arithmetic is then in the functions above, which are not inlined there,
// and the values that go in and come out pass through fp_ordered, so that
// none of it moves outside the guard. (Arithmetic the compiler might
// schedule before the test is harmless: its result is used only on the
// branch where the mode is the default.)

using detmath::DefaultFpMode;
using detmath::fp_ordered;
using detmath::installed_kernels;

using detmath::already_default_mode;

extern "C" {

DETMATH_TRIG_ALIGNED float trig_sin(float x) {
    if (already_default_mode()) [[likely]] {
        return installed_kernels().sin(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::trig::sin(fp_ordered(x)));
}

DETMATH_TRIG_ALIGNED float trig_cos(float x) {
    if (already_default_mode()) [[likely]] {
        return installed_kernels().cos(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::trig::cos(fp_ordered(x)));
}

DETMATH_TRIG_ALIGNED void trig_sincos(float x, float* s, float* c) {
    if (already_default_mode()) [[likely]] {
        installed_kernels().sincos(x, s, c);
        return;
    }
    const DefaultFpMode mode;
    detmath::trig::sincos(x, s, c);
}

DETMATH_TRIG_ALIGNED float trig_tan(float x) {
    if (already_default_mode()) [[likely]] {
        return installed_kernels().tan(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::trig::tan(fp_ordered(x)));
}

float trig_asin(float x) {
    if (already_default_mode()) [[likely]] {
        return detmath::trig::asin_body(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::trig::asin(fp_ordered(x)));
}

float trig_acos(float x) {
    if (already_default_mode()) [[likely]] {
        return detmath::trig::acos_body(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::trig::acos(fp_ordered(x)));
}

float trig_atan(float x) {
    if (already_default_mode()) [[likely]] {
        return detmath::trig::atan_body(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::trig::atan(fp_ordered(x)));
}

float trig_atan2(float y, float x) {
    if (already_default_mode()) [[likely]] {
        return detmath::trig::atan2_body(y, x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::trig::atan2(fp_ordered(y), fp_ordered(x)));
}

void trig_sin_n(float* dst, const float* src, int count) {
    detmath::in_default_fp_mode([=] { installed_kernels().sin_n(dst, src, count); });
}

void trig_cos_n(float* dst, const float* src, int count) {
    detmath::in_default_fp_mode([=] { installed_kernels().cos_n(dst, src, count); });
}

void trig_sincos_n(float* s, float* c, const float* src, int count) {
    detmath::in_default_fp_mode([=] { installed_kernels().sincos_n(s, c, src, count); });
}

void matrix_rotation_angles(Matrix* m, float ax, float ay, float az) {
    float sx = 0.0F;
    float sy = 0.0F;
    float sz = 0.0F;
    float cx = 0.0F;
    float cy = 0.0F;
    float cz = 0.0F;
    {
        const DefaultFpMode mode;
        detmath::trig::sincos(ax, &sx, &cx);
        detmath::trig::sincos(ay, &sy, &cy);
        detmath::trig::sincos(az, &sz, &cz);
    }
    matrix_rotation(m, sx, sy, sz, cx, cy, cz);  // guarded on its own
}

}  // extern "C"
