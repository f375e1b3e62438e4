// SPDX-License-Identifier: MIT
// Correctly rounded single-precision exponentials, logarithms and powers:
// each result is the float nearest the exact value (ties to even), so it is
// the same on every machine.
//
// Method. Each function computes its value y in double precision (the fast
// path, mathf/fast.h) with an error below 2^-48 |y|, and checks that every
// number within fast_error |y| = 2^-44 |y| of y rounds to the same float
// (decided_by_bits for results from 2^-126 up, where the float's rounding
// boundaries are the doubles whose low 29 bits are 2^28; decided_by_
// conversion below). If so, that float is the correctly rounded result.
// Otherwise (about one input in 2^19) the accurate path computes the value
// again in double-double arithmetic, with an error below 2^-80 relative,
// and rounds that through round-to-odd, which is exact. Every input of the
// one-argument functions has been checked against MPFR (tests/linalg/
// trig_check.cpp; docs/mathf.md gives the command and the result).
//
// The fast bounds, in units u = 2^-53 of the result (the truncation errors
// are measured by tools/mathf_tables.py and quoted in mathf/tables.gen.h):
// - 2^x: x = k/128 + r with r exact, |r| <= 1/256; 2^r - 1 by its Taylor
//   polynomial of degree 4 (2^-49.5 = 11.3u), 2^(k/128) as hi + lo (the pair
//   within 2^-106); the polynomial's own roundings are relative to
//   |2^r - 1| <= 2^-8.5 (under 0.02u), the product hi q and the add of lo
//   the same, the last add 1u, the scaling exact: below 12.5u = 2^-49.4.
// - e^x: r = x - k ln2/128 with the first part of ln2/128 exact times k
//   (38 bits, k < 2^15) and x less it exact (both multiples of 2^-45, the
//   difference below 2^-7); the second part's product and the subtraction
//   leave below 2^-61 in r, moving the result by as much relative (0.01u);
//   the rest as for 2^x with e^r's polynomial: below 12.5u.
// - log2 x: x = 2^e m, m in [0.70, 1.40), r = m c - 1 exact (c of 12 bits);
//   log2 x = (e + hi) + (lo + r p(r)) with e + hi exact (hi a multiple of
//   2^-45); the polynomial of degree 6 within 2^-50.7 (4.9u) of log2(1 + r);
//   its roundings 2u of |r p| and lo + r p 1u of it, where |r p| <= 1.1
//   |log2 x| (the intervals next to the one holding 1 have |-log2 c| >=
//   0.0085 against |r p| <= 0.006), and the last add 1u: below 10.5u.
//   ln x = log2 x * ln2 adds 2u: below 12.5u; log10 x = log2 x * log10 2
//   the same.
// - e^x - 1: as e^x with expm1's own polynomial of degree 6 (2^-63.5 of
//   expm1 r, relative to it), (2^(k/128) hi - 1) exact near 1 and one
//   rounding elsewhere, the table's lo added: for k = 0 the polynomial's
//   roundings (2u) alone; for k != 0 the two terms' roundings (2u of the
//   smaller, which is at most 1.1 times the result), the final add 1u and
//   r's error (2^-61 absolute, against a result of at least 0.0026): below
//   6u.
// - 10^x: x log2 10 = x hi + x lo with hi of 29 bits (x hi exact, x lo
//   within 2^-53 of itself and lo within 2^-82 of log2 10 - hi: together
//   below 2^-75 absolute for |x| <= 48), then 2^ of the sum as for x^y's
//   last step: below 13u. Its exact results are the floats 10^n, n = 0 ...
//   10 (5^n has at most 24 bits), which are not midpoints; no 10^x is one.
// - x^y: log2 x = s + lo with s = e + hi + r k1_hi as an exact sum of two
//   (r has at most 29 bits and k1_hi 24, so r k1_hi is exact), the
//   polynomial of degree 7 within 2^-55.8 of log2(1 + r) relative, the
//   roundings of the rest below 2^-60 of log2 x: log2 x within 2^-55.5
//   relative. s is cut to 29 bits (exactly, by Veltkamp's split) so that y
//   times it is exact; y times the remainder adds 2^-62 of the exponent
//   E = y log2 x. For the results in range, |E| <= 151, so E is within
//   2^-48.3 absolute, which moves the result by ln2 2^-48.3 = 2^-48.8
//   relative (18u); then 2^E as for 2^x (12.5u, plus 2^-61 from the
//   remainder's add): below 31u = 2^-48.1.
// All are far below the test's 2^-44, which leaves room for the slack of
// the test's own arithmetic.
//
// The accurate path: log2 x = e - log2 c + log(1 + r)/ln2 with the series
// of log(1 + r)/r to 12 terms (2^-98.6), -log2 c from the table's three
// parts within 2^-150, every operation double-double (each within 2^-104
// of its result): log2 x within 2^-97 relative. 2^t for a
// double-double t: t = k/128 + r, 2^r = exp(r ln2) by its Taylor polynomial
// of degree 9 (2^-106), then the table's pair: within 2^-98 relative.
// e^x = 2^(x log2 e) and ln x = log2 x ln2 add two products: 2^-97.
//
// Why the accurate path rounds correctly. A one-argument function's result
// is checked on every input against MPFR (so is the accurate path, on every
// input that reaches it), and the runs also record how close each exact
// value comes to a rounding boundary (docs/mathf.md). For x^y, which cannot
// be exhausted: (1) the fast path's bound above holds for every pair, so a
// decided result is correct; (2) an undecided pair first goes to
// exact_power below, which finds every pair whose x^y is a dyadic number
// of at most 53 bits (the only way x^y can be a float or a midpoint between
// two: y = n / 2^k with x's odd part a perfect 2^k-th power; for any other
// pair x^y is irrational or has a factor other than 2 in its denominator)
// and rounds that exact value; (3) for every other pair x^y is not a
// midpoint, and the accurate result is within 2^-87 relative of it (log2 x
// within 2^-97, times |y| for |E| <= 151, then 2^-98 from 2^E), so it
// rounds correctly unless x^y lies within 2^-87 of a midpoint. No pair is
// known to: the pairs with a result in range and not within half an ulp
// of 1 are fewer than 2^61 (for each x, about 2^29 such y), and if their
// distances to the nearest midpoint are spread evenly over the half ulp,
// the closest is expected near 2^-(61 + 24) = 2^-85 relative: a margin of
// 2^2 on the expectation, not a proof, as for every correctly rounded power
// of this kind short of a search of all pairs.
// The checker's random pairs, its sweeps of every x for fixed y, and its
// enumeration of the exact and midpoint cases found every result correct.
#include "mathf/functions.h"

#include "kernel/table.h"
#include "mathf/fast.h"
#include "mathf/tables.gen.h"
#include "platform/attributes.h"
#include "platform/fp_mode.h"
#include "trig/accurate.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace detmath::mathf {
namespace {

using detmath::trig::add;
using detmath::trig::DD;
using detmath::trig::horner;
using detmath::trig::mul;
using detmath::trig::round_to_float;
using detmath::trig::two_sum;

std::uint32_t bits_of(float x) { return std::bit_cast<std::uint32_t>(x); }

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

float canonical_nan() { return from_bits(detmath::canonical_nan); }

constexpr std::uint32_t sign_bit = 0x80000000U;
constexpr std::uint32_t infinity_bits = 0x7F800000U;

float infinity() { return from_bits(infinity_bits); }

// ---- The accurate path.

// 2^t for |t| <= 160, as a double-double.
DD exp2_accurate(DD t) {
    const double shifted = t.hi * 128.0 + round_shift;
    const double k = shifted - round_shift;
    // 128 t.hi - k is exact (both are multiples of 128 t.hi's unit).
    const DD r = two_sum((t.hi * 128.0 - k) * 0x1p-7, t.lo);
    const DD u = mul(r, DD{t::ln2_hi, t::ln2_lo});
    const DD power = horner(t::exp_accurate, u);
    const std::int32_t steps = low_int(shifted);
    const double(&entry)[2] = t::exp2_table[static_cast<std::uint32_t>(steps) & 127U];
    const DD value = mul(DD{entry[0], entry[1]}, power);
    const auto exponent = static_cast<std::uint64_t>(static_cast<std::int64_t>(steps >> 7) + 1023);
    const auto scale = std::bit_cast<double>(exponent << 52U);
    return {value.hi * scale, value.lo * scale};
}

// log2 x for x > 0 finite (a float's value), as a double-double.
DD log2_accurate(double x) {
    const LogReduced v = log_reduce(x);
    const double(&row)[4] = *v.row;
    const DD r{v.r, 0.0};
    const DD natural = mul(r, horner(t::log_accurate, r));
    const DD binary = mul(natural, DD{t::log2e_hi, t::log2e_lo});
    // e + hi is exact; lo and lo2 give -log2 c within 2^-150.
    return add(add(two_sum(v.e + row[1], row[2]), DD{row[3], 0.0}), binary);
}

DETMATH_NOINLINE float exp2_accurate_float(float x) {
    return round_to_float(exp2_accurate(DD{static_cast<double>(x), 0.0}));
}

DETMATH_NOINLINE float exp_accurate_float(float x) {
    const DD t = mul(DD{t::log2e_hi, t::log2e_lo}, static_cast<double>(x));
    return round_to_float(exp2_accurate(t));
}

// e^x - 1 as a double-double: near 0 (|x| < ln2/256) by its series, x
// (1 + x/2 + ... + x^8/9!) from the accurate exp's coefficients, so that
// the error is relative to the result; elsewhere e^x less 1, which
// cancels at most a factor 2^8.6.
DD expm1_accurate(double x) {
    if (std::fabs(x) < t::ln2_hi * 0x1p-8) {
        const DD u{x, 0.0};
        DD sum = trig::pair(t::exp_accurate[0]);
        for (std::size_t i = 1; i + 1 < std::size(t::exp_accurate); ++i) {
            sum = add(mul(sum, u), trig::pair(t::exp_accurate[i]));
        }
        return mul(sum, u);
    }
    return add(exp2_accurate(mul(DD{t::log2e_hi, t::log2e_lo}, x)), DD{-1.0, 0.0});
}

DETMATH_NOINLINE float expm1_accurate_float(float x) {
    return round_to_float(expm1_accurate(static_cast<double>(x)));
}

// tanh |x| = E / (E + 2) with E = e^(2|x|) - 1.
DETMATH_NOINLINE float tanh_accurate_float(double ax) {
    const DD e = expm1_accurate(2.0 * ax);
    return round_to_float(trig::div(e, add(e, DD{2.0, 0.0})));
}

DETMATH_NOINLINE float exp10_accurate_float(float x) {
    const DD t = mul(DD{t::log2_10_hi, t::log2_10_lo}, static_cast<double>(x));
    return round_to_float(exp2_accurate(t));
}

DETMATH_NOINLINE float log10_accurate_float(float x) {
    return round_to_float(
        mul(log2_accurate(static_cast<double>(x)), DD{t::log10_2_hi, t::log10_2_lo}));
}

DETMATH_NOINLINE float log2_accurate_float(float x) {
    return round_to_float(log2_accurate(static_cast<double>(x)));
}

DETMATH_NOINLINE float log_accurate_float(float x) {
    return round_to_float(mul(log2_accurate(static_cast<double>(x)), DD{t::ln2_hi, t::ln2_lo}));
}

// ---- Special values.

// exp and exp2 beyond their fast ranges: NaN, overflow, underflow.
float exp_outside(float x) {
    if ((bits_of(x) & ~sign_bit) > infinity_bits) {
        return canonical_nan();
    }
    return x > 0.0F ? infinity() : 0.0F;
}

// log and log2 of zero, a negative number, infinity or NaN.
float log_outside(float x) {
    if ((bits_of(x) & ~sign_bit) == 0) {
        return -infinity();
    }
    if (bits_of(x) == infinity_bits) {
        return infinity();
    }
    return canonical_nan();
}

// The largest |x| the fast exponentials take: beyond, the result is
// infinite or rounds to zero (e^-104 and 2^-152 are below 2^-150, half the
// smallest subnormal; e^89 and 2^128 above the largest float).
constexpr std::uint32_t exp_fast_end_bits = 0x42D00000U;    // 104
constexpr std::uint32_t exp2_fast_end_bits = 0x43180000U;   // 152
constexpr std::uint32_t exp10_fast_end_bits = 0x42400000U;  // 48

// ---- The power.

// How y stands as an integer: 0 not an integer, 1 an odd one, 2 an even one.
int integer_kind(std::uint32_t y_bits) {
    const std::uint32_t exponent = (y_bits >> 23U) & 0xFFU;
    if (exponent >= 151U) {
        return 2;  // |y| >= 2^24: every such float is an even integer
    }
    if (exponent < 127U) {
        return 0;  // 0 < |y| < 1
    }
    const std::uint32_t significand = (y_bits & 0x7FFFFFU) | 0x800000U;
    const std::uint32_t shift = 150U - exponent;
    if ((significand & ((1U << shift) - 1U)) != 0) {
        return 0;
    }
    return ((significand >> shift) & 1U) != 0 ? 1 : 2;
}

// x^y exactly, when it is a dyadic number of at most 53 significant bits
// (every float and every midpoint between two floats is one), for x > 0
// finite and y finite, non-zero, with x^y within the floats' range. With x
// = a 2^ex (a odd) and y = n / 2^k (n odd, or k = 0): x^y is such a number
// exactly when a is a perfect 2^k-th power c^(2^k), ex n is a multiple of
// 2^k, and c^n (for n < 0: c = 1) has at most 53 bits.
bool exact_power(double x, float y, double* value) {
    const auto x_pattern = std::bit_cast<std::uint64_t>(x);
    std::uint64_t a = (x_pattern & 0xFFFFFFFFFFFFFULL) | 0x10000000000000ULL;
    std::int64_t ex = static_cast<std::int64_t>(x_pattern >> 52U) - 1075;
    const int zeros = std::countr_zero(a);
    a >>= static_cast<unsigned>(zeros);
    ex += zeros;
    // y = n / 2^k.
    const std::uint32_t y_bits = bits_of(y);
    auto n = static_cast<std::int64_t>((y_bits & 0x7FFFFFU) | 0x800000U);
    int k = 150 - static_cast<int>((y_bits >> 23U) & 0xFFU);
    const int n_zeros = std::countr_zero(static_cast<std::uint64_t>(n));
    n >>= n_zeros;
    k -= n_zeros;
    if (k < 0) {
        if (k < -12) {
            return false;  // |y| > 2^36: x^y is out of range (x = 1 never comes here)
        }
        n <<= -k;
        k = 0;
    }
    if ((y_bits & sign_bit) != 0) {
        n = -n;
    }
    if (k > 6) {
        return false;  // a 2^k-th power of an odd c > 1 has more than 64 bits
    }
    std::uint64_t c = a;
    for (int i = 0; i < k; ++i) {
        const auto root =
            static_cast<std::uint64_t>(std::llround(std::sqrt(static_cast<double>(c))));
        if (root * root != c) {
            return false;
        }
        c = root;
    }
    if ((ex * n) % (std::int64_t{1} << k) != 0) {
        return false;
    }
    const std::int64_t scale = ex * n / (std::int64_t{1} << k);
    std::uint64_t power = 1;
    if (c != 1) {
        if (n < 0) {
            return false;
        }
        for (std::int64_t i = 0; i < n; ++i) {
            if (power > (std::uint64_t{1} << 53U) / c) {
                return false;
            }
            power *= c;
        }
    }
    if (scale < -1000 || scale > 1000) {
        return false;  // outside the floats' range: decided by the caller
    }
    *value = std::ldexp(static_cast<double>(power), static_cast<int>(scale));
    return true;
}

// x^y by the accurate path, for x > 0 finite and y finite, non-zero.
DETMATH_NOINLINE float pow_accurate(double x, float y) {
    double exact = 0.0;
    if (exact_power(x, y, &exact)) {
        return static_cast<float>(exact);
    }
    const DD power = mul(log2_accurate(x), static_cast<double>(y));
    if (power.hi > 129.0) {
        return infinity();
    }
    if (power.hi < -151.0) {
        return 0.0F;
    }
    return round_to_float(exp2_accurate(power));
}

// x^y for x > 0 finite and y finite, non-zero.
float pow_positive(double x, float y) {
    const Exponent e = pow_exponent(x, static_cast<double>(y));
    if (e.hi > 129.0) {
        return infinity();  // x^y >= 2^128 (1 - 2^-40)
    }
    if (e.hi < -152.0) {
        return 0.0F;  // x^y <= 2^-151
    }
    const double value = pow_exp2(e);
    if (decided(value)) {
        return static_cast<float>(value);
    }
    return pow_accurate(x, y);
}

// x^y when x or y is a zero, an infinity or NaN.
float pow_special(float x, float y) {
    const std::uint32_t x_bits = bits_of(x);
    const std::uint32_t y_bits = bits_of(y);
    const std::uint32_t x_abs = x_bits & ~sign_bit;
    const std::uint32_t y_abs = y_bits & ~sign_bit;
    if (y_abs == 0 || x_bits == 0x3F800000U) {
        return 1.0F;  // x^0 = 1, 1^y = 1, NaN included
    }
    if (x_abs > infinity_bits || y_abs > infinity_bits) {
        return canonical_nan();
    }
    const bool y_negative = (y_bits & sign_bit) != 0;
    if (y_abs == infinity_bits) {
        if (x_abs == 0x3F800000U) {
            return 1.0F;  // (-1)^+-inf
        }
        const bool above_one = x_abs > 0x3F800000U;
        return above_one != y_negative ? infinity() : 0.0F;
    }
    // x is a zero or an infinity, y finite and non-zero: the result is a
    // zero or an infinity, with x's sign when y is an odd integer.
    const bool odd = integer_kind(y_bits) == 1;
    const std::uint32_t sign = odd ? (x_bits & sign_bit) : 0U;
    const bool infinite = (x_abs == 0) == y_negative;
    return from_bits((infinite ? infinity_bits : 0U) | sign);
}

// ---- The hypotenuse.

// hypot for x >= y >= 0 finite (as doubles), y > 0, by the exact test: S =
// x^2 + y^2 is the sum of two exact doubles (each square has at most 48
// bits, and every float's square is a normal double), so S is exact as a
// double-double; the float f nearest sqrt(S) is the one whose neighbouring
// midpoints m bracket it, and each comparison of m^2 (exact as a
// double-double: m has at most 26 bits) with S is exact.
DETMATH_NOINLINE float hypot_exact(double x, double y) {
    const DD sum = two_sum(x * x, y * y);
    // The sign of m^2 - S.
    const auto compare = [&](double m) {
        const DD difference = add(trig::two_product(m, m), DD{-sum.hi, -sum.lo});
        return difference.hi > 0.0 ? 1 : (difference.hi < 0.0 ? -1 : 0);
    };
    // The value of a non-negative float's pattern, with the pattern of
    // infinity standing for 2^128 (an even neighbour of the largest float).
    const auto value_of = [](std::uint32_t pattern) {
        return pattern == infinity_bits ? 0x1p128 : static_cast<double>(from_bits(pattern));
    };
    // The candidate is within one float of the answer; walk to it.
    std::uint32_t f = bits_of(static_cast<float>(std::sqrt(sum.hi)));
    for (int step = 0; step < 3; ++step) {
        const double here = value_of(f);
        const int low = f == 0 ? -1 : compare((value_of(f - 1U) + here) * 0.5);
        const int high = f == infinity_bits ? 1 : compare((here + value_of(f + 1U)) * 0.5);
        const bool even = (f & 1U) == 0;
        if ((low < 0 || (low == 0 && even)) && (high > 0 || (high == 0 && even))) {
            break;  // sqrt(S) lies between the midpoints (a tie goes to the even one)
        }
        f = low > 0 || (low == 0 && !even) ? f - 1U : f + 1U;
    }
    return from_bits(f);
}

// ---- The cube root.

// The float nearest cbrt(x) for x > 0 (a float's value), by the exact
// test: starting from the candidate, a float f is the answer when the
// midpoints m on either side satisfy m_low^3 < x < m_high^3 (no cube of a
// midpoint, an odd number of 25 bits cubed, is a float). m^2 has at most 50
// bits, so m^3 = m^2 m is exact as a double-double, and so is its
// difference with x.
DETMATH_NOINLINE float cbrt_exact(double x, float candidate) {
    const auto compare = [x](double m) {  // the sign of m^3 - x
        const DD difference = add(trig::two_product(m * m, m), DD{-x, 0.0});
        return difference.hi > 0.0 ? 1 : -1;
    };
    std::uint32_t f = bits_of(candidate);
    for (int step = 0; step < 3; ++step) {
        const auto here = static_cast<double>(from_bits(f));
        if (compare((static_cast<double>(from_bits(f - 1U)) + here) * 0.5) > 0) {
            f -= 1U;
        } else if (compare((here + static_cast<double>(from_bits(f + 1U))) * 0.5) < 0) {
            f += 1U;
        } else {
            break;
        }
    }
    return from_bits(f);
}

}  // namespace

// ---- The functions, in the default floating-point mode.

DETMATH_NOINLINE float exp(float x) {
    if ((bits_of(x) & ~sign_bit) <= exp_fast_end_bits) [[likely]] {
        const double y = exp_fast(static_cast<double>(x));
        if (decided(y)) [[likely]] {
            return static_cast<float>(y);
        }
        return exp_accurate_float(x);
    }
    return exp_outside(x);
}

DETMATH_NOINLINE float exp2(float x) {
    if ((bits_of(x) & ~sign_bit) <= exp2_fast_end_bits) [[likely]] {
        const double y = exp2_fast(static_cast<double>(x));
        if (decided(y)) [[likely]] {
            return static_cast<float>(y);
        }
        return exp2_accurate_float(x);
    }
    return exp_outside(x);
}

DETMATH_NOINLINE float exp10(float x) {
    if ((bits_of(x) & ~sign_bit) <= exp10_fast_end_bits) [[likely]] {
        const double y = exp10_fast(static_cast<double>(x));
        if (decided(y)) [[likely]] {
            return static_cast<float>(y);
        }
        return exp10_accurate_float(x);
    }
    return exp_outside(x);
}

// expm1: e^x - 1 rounds to -1 below -17.5 (e^x < 2^-25, within a quarter
// of the ulp above -1), and overflows from 89 up.
// (Bit tests, not comparisons of floats: a comparison raises the invalid
// exception for a quiet NaN, which expm1 must not.)
constexpr std::uint32_t expm1_low_end_bits = 0x418C0000U;   // 17.5
constexpr std::uint32_t expm1_high_end_bits = 0x42B20000U;  // 89

DETMATH_NOINLINE float expm1(float x) {
    const std::uint32_t x_abs = bits_of(x) & ~sign_bit;
    const bool negative = (bits_of(x) & sign_bit) != 0;
    if (x_abs - 1U < (negative ? expm1_low_end_bits : expm1_high_end_bits)) [[likely]] {
        const double y = expm1_fast(static_cast<double>(x));
        if (decided_either_sign(y)) [[likely]] {
            return static_cast<float>(y);
        }
        return expm1_accurate_float(x);
    }
    if (x_abs > infinity_bits) {
        return canonical_nan();
    }
    if (x_abs == 0) {
        return x;  // +-0, the sign kept
    }
    return negative ? -1.0F : infinity();
}

// tanh: x itself below 2^-13 (x - x^3/3 ... is within a quarter ulp of x),
// +-1 from 9.1 up (1 - tanh x < 2^-25).
constexpr std::uint32_t tanh_tiny_bits = 0x39000000U;  // 2^-13
constexpr std::uint32_t tanh_one_bits = 0x4111999AU;   // 9.1

// tanh |x| = E / (E + 2), E = expm1(2|x|) within 6u (positive, so the
// quotient moves by at most E's relative error), the add and the division
// 1u each: within 8u = 2^-50 before the rounding test.
DETMATH_NOINLINE float tanh(float x) {
    const std::uint32_t x_abs = bits_of(x) & ~sign_bit;
    if (x_abs - tanh_tiny_bits < tanh_one_bits - tanh_tiny_bits) [[likely]] {
        const auto ax = static_cast<double>(from_bits(x_abs));
        const double e = expm1_fast(2.0 * ax);
        const double y = e / (e + 2.0);
        const float magnitude =
            decided_by_bits(y) ? static_cast<float>(y) : tanh_accurate_float(ax);
        return from_bits(bits_of(magnitude) | (bits_of(x) & sign_bit));
    }
    if (x_abs < tanh_tiny_bits) {
        return x;
    }
    if (x_abs > infinity_bits) {
        return canonical_nan();
    }
    return from_bits(0x3F800000U | (bits_of(x) & sign_bit));
}

// The fast logarithms take every positive finite x, subnormals included
// (as doubles they are normal); their results are never below 2^-126.
DETMATH_NOINLINE float log2(float x) {
    if (bits_of(x) - 1U < infinity_bits - 1U) [[likely]] {
        const double y = log2_fast(static_cast<double>(x));
        if (decided_by_bits(y)) [[likely]] {
            return static_cast<float>(y);
        }
        return log2_accurate_float(x);
    }
    return log_outside(x);
}

DETMATH_NOINLINE float log(float x) {
    if (bits_of(x) - 1U < infinity_bits - 1U) [[likely]] {
        const double y = log_fast(static_cast<double>(x));
        if (decided_by_bits(y)) [[likely]] {
            return static_cast<float>(y);
        }
        return log_accurate_float(x);
    }
    return log_outside(x);
}

DETMATH_NOINLINE float log10(float x) {
    if (bits_of(x) - 1U < infinity_bits - 1U) [[likely]] {
        const double y = log10_fast(static_cast<double>(x));
        if (decided_by_bits(y)) [[likely]] {
            return static_cast<float>(y);
        }
        return log10_accurate_float(x);
    }
    return log_outside(x);
}

// sqrt(x^2 + y^2) in double: the squares exact, the sum and the root one
// rounding each, so within 1.5 units of y's last place (2^-52 relative)
// before the rounding test.
DETMATH_NOINLINE float hypot(float x, float y) {
    const std::uint32_t x_abs = bits_of(x) & ~sign_bit;
    const std::uint32_t y_abs = bits_of(y) & ~sign_bit;
    if (x_abs == infinity_bits || y_abs == infinity_bits) {
        return infinity();  // even with a NaN
    }
    if (x_abs > infinity_bits || y_abs > infinity_bits) {
        return canonical_nan();
    }
    const auto big = static_cast<double>(from_bits(x_abs >= y_abs ? x_abs : y_abs));
    const auto small = static_cast<double>(from_bits(x_abs >= y_abs ? y_abs : x_abs));
    if (small == 0.0) {
        return static_cast<float>(big);
    }
    const double value = std::sqrt(big * big + small * small);
    if (decided(value)) [[likely]] {
        return static_cast<float>(value);
    }
    return hypot_exact(big, small);
}

// cbrt |x|: a first guess from x's pattern (a third of its logarithm, as
// the pattern approximates one: within 6%), then four Newton steps y' =
// (2y + x/y^2)/3, each squaring the relative error (e' = e^2 - 4/3 e^3 ...):
// from 0.06 to 2^-8, 2^-16, 2^-32.4, and below 2^-50.5 after the last,
// whose roundings (x/y^2, the add, the rounded 1/3 and the product) add
// under 2.5 2^-53. The test allows 2^-44; the rest go to the exact test.
DETMATH_NOINLINE float cbrt(float x) {
    const std::uint32_t x_abs = bits_of(x) & ~sign_bit;
    if (x_abs - 1U >= infinity_bits - 1U) {
        return x_abs > infinity_bits ? canonical_nan() : x;  // +-0, +-inf
    }
    const auto ax = static_cast<double>(from_bits(x_abs));
    constexpr std::uint64_t cube_root_bias = std::uint64_t{682} << 52U;  // 2/3 of 1023 << 52
    auto y = std::bit_cast<double>(std::bit_cast<std::uint64_t>(ax) / 3U + cube_root_bias);
    constexpr double third = 1.0 / 3.0;
    for (int step = 0; step < 4; ++step) {
        y = (2.0 * y + ax / (y * y)) * third;
    }
    auto result = static_cast<float>(y);
    if (!decided_by_bits(y)) [[unlikely]] {
        result = cbrt_exact(ax, result);
    }
    return from_bits(bits_of(result) | (bits_of(x) & sign_bit));
}

DETMATH_NOINLINE float pow(float x, float y) {
    const std::uint32_t x_bits = bits_of(x);
    const std::uint32_t y_abs = bits_of(y) & ~sign_bit;
    const bool y_finite_non_zero = y_abs - 1U < infinity_bits - 1U;
    if (x_bits - 1U < infinity_bits - 1U && y_finite_non_zero) [[likely]] {
        return pow_positive(static_cast<double>(x), y);
    }
    const std::uint32_t x_abs = x_bits & ~sign_bit;
    if (x_abs - 1U < infinity_bits - 1U && y_finite_non_zero) {
        // x < 0 finite: (-x)^y with y's parity deciding the sign.
        const int kind = integer_kind(bits_of(y));
        if (kind == 0) {
            return canonical_nan();
        }
        const float magnitude = pow_positive(-static_cast<double>(x), y);
        return kind == 1 ? -magnitude : magnitude;
    }
    return pow_special(x, y);
}

// ---- The arrays element by element: every table's entries but those of a
// set with lanes of doubles (mathf/array_bodies.h), compiled here once for
// the baseline instruction set.

namespace {

template <float (*Function)(float)>
void unary_n(float* dst, const float* src, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = Function(src[i]);
    }
}

}  // namespace

void mathf_exp_n(float* dst, const float* src, int count) { unary_n<exp>(dst, src, count); }

void mathf_exp2_n(float* dst, const float* src, int count) { unary_n<exp2>(dst, src, count); }

void mathf_log_n(float* dst, const float* src, int count) { unary_n<log>(dst, src, count); }

void mathf_log2_n(float* dst, const float* src, int count) { unary_n<log2>(dst, src, count); }

void mathf_tanh_n(float* dst, const float* src, int count) { unary_n<tanh>(dst, src, count); }

void mathf_pow_n(float* dst, const float* x, const float* y, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = pow(x[i], y[i]);
    }
}

}  // namespace detmath::mathf
