// SPDX-License-Identifier: MIT
// Double-double arithmetic for the accurate paths of the correctly rounded
// functions (trig and mathf): a value hi + lo with |lo| <= ulp(hi) / 2.
// Dekker's and Knuth's exact transformations, built from separate
// multiplies and adds (nothing here may fuse).
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace detmath::dd {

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

}  // namespace detmath::dd
