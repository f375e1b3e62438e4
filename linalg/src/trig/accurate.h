// SPDX-License-Identifier: MIT
// The accurate path of the trig functions and what the baseline files
// share with it: sign and bit helpers, double-double arithmetic, the exact
// argument reduction and the accurate sine, cosine and arctangent, each
// near 2^-100 relative (docs/design/trig.md). Its functions are plain
// inline functions, not templates on an operations type: only the files
// compiled for the baseline instruction set (trig/*.cpp, api/trig.cpp)
// include this header, never an instruction-set file, whose copies the
// linker might otherwise keep for everyone.
#pragma once

#include "kernel/table.h"
#include "trig/fast.h"
#include "trig/reduction.h"
#include "trig/scalar.h"
#include "trig/tables.gen.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace detmath::trig {

namespace t = trig_tables;

// Plain double arithmetic as the operations type of the fast path, with
// the baseline files' tag (trig/scalar.h).
struct Baseline;
using BaselineOps = ScalarDoubles<Baseline>;

// The quiet NaN every NaN result is (kernel/table.h).
inline float canonical_nan() { return std::bit_cast<float>(detmath::canonical_nan); }

inline std::uint32_t bits_of(float x) { return std::bit_cast<std::uint32_t>(x); }

inline float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// -magnitude when negative, as a bit operation: random signs cost no branch.
inline float with_sign(float magnitude, bool negative) {
    return std::bit_cast<float>(bits_of(magnitude) ^ (std::uint32_t{negative} << 31U));
}

// magnitude (not negative) with the sign of x, by one bit operation on
// the bits of both (x's are at hand already).
inline float with_sign_of(float magnitude, float x) {
    return from_bits(bits_of(magnitude) | (bits_of(x) & 0x80000000U));
}

// ---- Double-double arithmetic for the accurate path: a value hi + lo with
// |lo| <= ulp(hi) / 2. Dekker's and Knuth's exact transformations, built
// from separate multiplies and adds.

struct DD {
    double hi;
    double lo;
};

inline DD two_sum(double a, double b) {
    const double s = a + b;
    const double b_part = s - a;
    return {s, (a - (s - b_part)) + (b - b_part)};
}

// Needs |a| >= |b| or a == 0.
inline DD fast_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

inline DD split(double a) {
    const double scaled = 134217729.0 * a;  // 2^27 + 1
    const double hi = scaled - (scaled - a);
    return {hi, a - hi};
}

inline DD two_product(double a, double b) {
    const double p = a * b;
    const DD as = split(a);
    const DD bs = split(b);
    const double err = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, err};
}

inline DD add(DD a, DD b) {
    DD s = two_sum(a.hi, b.hi);
    const DD low = two_sum(a.lo, b.lo);
    s = fast_two_sum(s.hi, s.lo + low.hi);
    return fast_two_sum(s.hi, s.lo + low.lo);
}

inline DD negate(DD a) { return {-a.hi, -a.lo}; }

inline DD sub(DD a, DD b) { return add(a, negate(b)); }

inline DD mul(DD a, DD b) {
    DD p = two_product(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fast_two_sum(p.hi, p.lo);
}

inline DD mul(DD a, double b) { return mul(a, DD{b, 0.0}); }

inline DD div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD rest = sub(a, mul(b, q1));
    const double q2 = rest.hi / b.hi;
    rest = sub(rest, mul(b, q2));
    const double q3 = rest.hi / b.hi;
    return add(fast_two_sum(q1, q2), DD{q3, 0.0});
}

inline DD sqrt(DD a) {
    const double root = std::sqrt(a.hi);
    const DD square = two_product(root, root);
    // a.hi - square.hi is exact: the two are within a few ulps.
    const double rest = ((a.hi - square.hi) - square.lo) + a.lo;
    return fast_two_sum(root, rest / (2.0 * root));
}

inline DD pair(const double (&p)[2]) { return {p[0], p[1]}; }

// c[0] z^(n-1) + ... + c[n-1], highest first.
template <std::size_t N>
inline DD horner(const double (&c)[N][2], DD z) {
    DD sum = pair(c[0]);
    for (std::size_t i = 1; i < N; ++i) {
        sum = add(mul(sum, z), pair(c[i]));
    }
    return sum;
}

// The float nearest hi + lo. Rounding first to odd in double (replace an
// even hi by its neighbour towards lo when lo is not zero) and then to
// nearest float gives the same as one rounding of the exact sum, since
// double has more than two bits beyond single precision.
inline float round_to_float(DD v) {
    double hi = v.hi;
    if (v.lo != 0.0) {
        auto pattern = std::bit_cast<std::uint64_t>(hi);
        if ((pattern & 1U) == 0) {
            const bool away_from_zero = (v.lo > 0.0) == (hi > 0.0);
            pattern = away_from_zero ? pattern + 1 : pattern - 1;
            hi = std::bit_cast<double>(pattern);
        }
    }
    return static_cast<float>(hi);
}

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
inline Reduced reduce_large(std::uint32_t abs_bits) {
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
inline DD medium_remainder_accurate(double ax, double k) {
    const double r1 = ax - k * t::step_1;  // exact, as in the fast path
    const DD r2 = two_sum(r1, -(k * t::step_2));
    const DD r3 = sub(r2, two_product(k, t::step_3));
    return add(r3, DD{-(k * t::step_4), 0.0});
}

struct Step {
    std::uint32_t k;  // mod 256
    DD r;             // |r| <= pi/256 (plus slack)
};

inline Step step_of(double ax, std::uint32_t abs_bits) {
    if (abs_bits < medium_end_bits) {
        const double shifted = ax * t::steps_per_radian + round_shift;
        const double k = shifted - round_shift;
        return {BaselineOps::step_index(shifted) & 255U, medium_remainder_accurate(ax, k)};
    }
    const Reduced reduced = reduce_large(abs_bits);
    return {reduced.k, mul(reduced.f, DD{t::step_hi, t::step_lo})};
}

struct SinCosDD {
    DD sin;
    DD cos;
};

// The accurate path: sin |x| and cos |x| to about 2^-100 relative.
inline SinCosDD accurate_sincos(double ax, std::uint32_t abs_bits) {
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

// ---- The accurate arctangent, shared by atan, atan2, asin and acos.

inline DD atan_accurate_unit(DD t) {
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

// Within 2^-98 relative: about twenty operations of 2^-104 each.
inline DD atan2_accurate(DD ay, DD ax, bool x_negative) {
    DD angle{};
    if (ay.hi <= ax.hi) {
        angle = atan_accurate_unit(div(ay, ax));
    } else {
        angle = sub(DD{t::half_pi_hi, t::half_pi_lo}, atan_accurate_unit(div(ax, ay)));
    }
    return x_negative ? sub(DD{t::pi_hi, t::pi_lo}, angle) : angle;
}

// sqrt(1 - x^2) as a double-double for |x| < 1: x^2 is exact in double,
// 1 - x^2 exact as a double-double.
inline DD cofactor(double ax) {
    const double square = ax * ax;
    return sqrt(two_sum(1.0, -square));
}

}  // namespace detmath::trig
