// SPDX-License-Identifier: MIT
// The fast paths of the correctly rounded exponentials, logarithms and
// powers: each computes its value in double precision with an error far
// below the rounding test's allowance (mathf/functions.cpp gives the
// bounds), with separate multiplies and adds only, in one fixed order.
#pragma once

#include "mathf/tables.gen.h"

#include <bit>
#include <cstdint>

namespace detmath::mathf {

namespace t = mathf_tables;

// Adding 1.5 * 2^52 rounds a double below 2^51 to an integer, which then
// stands in the low bits of the sum's pattern.
inline constexpr double round_shift = 0x1.8p52;

// Every fast result is within fast_error |y| of the exact value (the
// bounds in mathf/functions.cpp are all below 2^-48).
inline constexpr double fast_error = 0x1p-44;

// The rounding test on y's bits, for y >= 2^-126 (where the float's
// rounding boundaries are the doubles whose low 29 bits are 2^28, the
// overflow threshold among them): fast_error |y| is below 2^9 units in the
// last place of y, so y is decided when its low 29 bits, less
// midpoint_window_low and kept to 29 bits, are at least midpoint_window
// (2^10), that is, when a bit of them from 2^10 up is set.
inline constexpr std::uint64_t midpoint_window_low = (1U << 28U) - 512U;
inline constexpr std::uint64_t midpoint_window = 1024U;
inline constexpr std::uint64_t low_29_bits = 0x1FFFFFFFU;
inline constexpr std::uint64_t decided_bits = low_29_bits & ~(midpoint_window - 1U);

inline bool decided_by_bits(double y) {
    return ((std::bit_cast<std::uint64_t>(y) - midpoint_window_low) & decided_bits) != 0;
}

// Whether every number within fast_error |y| of y rounds to the same float,
// for any y (the subnormal results too).
inline bool decided_by_conversion(double y) {
    const double slack = (y < 0.0 ? -y : y) * fast_error;
    return std::bit_cast<std::uint32_t>(static_cast<float>(y - slack)) ==
           std::bit_cast<std::uint32_t>(static_cast<float>(y + slack));
}

inline constexpr double smallest_normal_float = 0x1p-126;

// The test for a result that may be subnormal (not negative).
inline bool decided(double y) {
    return y >= smallest_normal_float ? decided_by_bits(y) : decided_by_conversion(y);
}

// The same for a result of either sign.
inline bool decided_either_sign(double y) {
    return (y < 0.0 ? -y : y) >= smallest_normal_float ? decided_by_bits(y)
                                                       : decided_by_conversion(y);
}

// 2^(k/128) (1 + q): the table's 2^(j/128) for j = k mod 128, scaled by
// 2^(k div 128) (exact: every scale used is a normal double).
inline double exp2_reconstruct(std::int32_t k, double q) {
    const double(&entry)[2] = t::exp2_table[static_cast<std::uint32_t>(k) & 127U];
    const auto exponent = static_cast<std::uint64_t>(static_cast<std::int64_t>(k >> 7) + 1023);
    const auto scale = std::bit_cast<double>(exponent << 52U);
    return scale * (entry[0] + (entry[0] * q + entry[1]));
}

inline std::int32_t low_int(double shifted) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(shifted)));
}

// 2^r - 1 for |r| <= 1/256.
inline double exp2_minus_one(double r) {
    const double(&c)[4] = t::exp2_poly;
    return r * (c[0] + r * (c[1] + r * (c[2] + r * c[3])));
}

// 2^x for |x| <= 152: x = k/128 + r, both exact.
inline double exp2_fast(double x) {
    const double scaled = x * 128.0;
    const double shifted = scaled + round_shift;
    const double r = (scaled - (shifted - round_shift)) * 0x1p-7;
    return exp2_reconstruct(low_int(shifted), exp2_minus_one(r));
}

// e^x for |x| <= 104: x = k ln2/128 + r, r from the two parts of ln2/128
// (the first one's product with k exact, and so x less it).
inline double exp_fast(double x) {
    const double shifted = x * t::steps_per_unit + round_shift;
    const double k = shifted - round_shift;
    const double r = (x - k * t::unit_step_hi) - k * t::unit_step_lo;
    const double(&c)[4] = t::exp_poly;
    const double q = r * (c[0] + r * (c[1] + r * (c[2] + r * c[3])));
    return exp2_reconstruct(low_int(shifted), q);
}

// e^x - 1 for -17.5 <= x <= 89: as e^x, with (2^(k/128) - 1) + 2^(k/128) q
// so that nothing cancels: 2^(k/128) times the table's high part is exact,
// and less 1 exact wherever it is within a factor of two of 1 (Sterbenz);
// for k = 0 the result is q itself, from expm1's own polynomial, whose
// error is relative to expm1 r.
inline double expm1_fast(double x) {
    const double shifted = x * t::steps_per_unit + round_shift;
    const double k = shifted - round_shift;
    const double r = (x - k * t::unit_step_hi) - k * t::unit_step_lo;
    const double(&c)[6] = t::expm1_poly;
    const double q = r * (c[0] + r * (c[1] + r * (c[2] + r * (c[3] + r * (c[4] + r * c[5])))));
    const std::int32_t steps = low_int(shifted);
    const double(&entry)[2] = t::exp2_table[static_cast<std::uint32_t>(steps) & 127U];
    const auto exponent = static_cast<std::uint64_t>(static_cast<std::int64_t>(steps >> 7) + 1023);
    const auto scale = std::bit_cast<double>(exponent << 52U);
    return (scale * entry[0] - 1.0) + scale * (entry[0] * q + entry[1]);
}

// x = 2^e m with m in [0.70, 1.40), and r = m c - 1 for the table's
// reciprocal c of m's interval: exact (m has at most 24 significant bits, c
// 12, so m c is exact and within a factor of two of 1).
struct LogReduced {
    double e;
    double r;
    const double (*row)[4];
};

inline LogReduced log_reduce(double x) {
    const auto pattern = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t offset = pattern - t::log_offset;
    const std::int64_t e = static_cast<std::int64_t>(offset) >> 52;
    const std::uint64_t j = (offset >> 45U) & 127U;
    const auto m = std::bit_cast<double>(pattern - (static_cast<std::uint64_t>(e) << 52U));
    const double(&row)[4] = t::log_table[j];
    return {static_cast<double>(e), m * row[0] - 1.0, &row};
}

// log2 x for x > 0 finite (a float's value): e - log2 c is exact (the
// table's high part is a multiple of 2^-45), then the rest.
inline double log2_fast(double x) {
    const LogReduced v = log_reduce(x);
    const double(&row)[4] = *v.row;
    const double(&k)[7] = t::log2_poly;
    const double r = v.r;
    const double p = r * (k[0] + r * (k[1] + r * (k[2] + r * (k[3] + r * (k[4] + r * k[5])))));
    return (v.e + row[1]) + (row[2] + p);
}

inline double log_fast(double x) { return log2_fast(x) * t::ln2_hi; }

inline double log10_fast(double x) { return log2_fast(x) * t::log10_2_hi; }

// y log2 x as a sum hi + lo, for x > 0 finite and y finite: log2 x as hi
// + lo with hi of 29 significant bits, so that y hi is exact.
struct Exponent {
    double hi;
    double lo;
};

inline Exponent pow_exponent(double x, double y) {
    const LogReduced v = log_reduce(x);
    const double(&row)[4] = *v.row;
    const double(&k)[7] = t::log2_poly;
    const double r = v.r;
    // e + hi(-log2 c) and r k1_hi are exact; their sum as two doubles.
    const double a = v.e + row[1];
    const double b = r * t::k1_hi;
    const double s = a + b;
    const double b_part = s - a;
    const double s_lo = (a - (s - b_part)) + (b - b_part);
    const double tail =
        r * r * (k[1] + r * (k[2] + r * (k[3] + r * (k[4] + r * (k[5] + r * k[6])))));
    const double rest = row[2] + (r * t::k1_lo + tail);
    // s to 29 bits (Veltkamp's split), the remainder exact.
    const double scaled = s * 16777217.0;  // 2^24 + 1
    const double s_hi = scaled - (scaled - s);
    const double lo = ((s - s_hi) + s_lo) + rest;
    return {y * s_hi, y * lo};
}

// 2^(hi + lo) for |hi + lo| <= 160 (lo is below |hi| / 2^8): k from the
// rounded sum, r from hi's exact remainder (128 hi and k are multiples of
// 128 hi's unit, and so is their difference) and lo.
inline double pow_exp2(Exponent e) {
    const double shifted = (e.hi + e.lo) * 128.0 + round_shift;
    const double k = shifted - round_shift;
    const double r = ((e.hi * 128.0 - k) + e.lo * 128.0) * 0x1p-7;
    return exp2_reconstruct(low_int(shifted), exp2_minus_one(r));
}

// 10^x for |x| <= 48: x log2 10 as x times a 29-bit part (exact) and x
// times the rest, then 2^ of the sum as for the power.
inline double exp10_fast(double x) { return pow_exp2({x * t::log2_10_hi29, x * t::log2_10_lo29}); }

}  // namespace detmath::mathf
