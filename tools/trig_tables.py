#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes linalg/src/trig/tables.gen.h: every constant of the correctly rounded
sines, cosines and their inverses (linalg/src/api/trig.cpp).

Run with Debian's python3-mpmath:
    /usr/bin/python3 tools/trig_tables.py > linalg/src/trig/tables.gen.h

Everything is computed here at 600 bits and rounded to double once; a value
written as a pair (hi, lo) is the double nearest the exact value and the
double nearest the rest. The fast polynomials are fitted on Chebyshev nodes
and the script prints the largest error of each fit (measured on a fine grid
at high precision) into the generated file, where the error bounds
(docs/design/trig.md) quote them.
"""

import struct
import sys

import mpmath
from mpmath import mp, mpf

mp.prec = 600

# The sine table has this many points per turn; the reduced argument is at
# most half a step, pi/256, plus the slack of the double-precision reduction.
TURN_STEPS = 256
R_MAX = mp.pi / TURN_STEPS * (1 + mpf(2) ** -20)
# The accurate arctangent has table points j/64; its reduced argument is at
# most 1/128.
ATAN_STEPS = 64
U_MAX = mpf(1) / (2 * ATAN_STEPS) * (1 + mpf(2) ** -20)
# The arcsine's fast path: Taylor polynomials of this degree about the points
# j/256 of [0, 3/4], for |h| <= 1/512; then, in the same table, those of
# acos(1 - u) / sqrt(u) about the points k/64 of [0, 1/4], for |u - k/64| <=
# 1/128 (u = 1 - |x| for 3/4 < |x| < 1).
ASIN_STEPS = 256
ASIN_POINTS = ASIN_STEPS * 3 // 4 + 1
ASIN_DEGREE = 5
H_MAX = mpf(1) / (2 * ASIN_STEPS) * (1 + mpf(2) ** -20)
ROOT_STEPS = 64
ROOT_POINTS = ROOT_STEPS // 4 + 1
ROOT_H_MAX = mpf(1) / (2 * ROOT_STEPS) * (1 + mpf(2) ** -20)
# Terms of the power series of acos(1 - u) / sqrt(u) kept: each is below a
# quarter of the one before for |u| <= 1/2 (an eighth for |u| <= 1/4), so 320 reach far below 2^-600.
ROOT_SERIES_TERMS = 320
# The arctangent's fast path: the same about the points j/128 of [0, 1].
ATAN_TAYLOR_STEPS = 128
ATAN_TAYLOR_DEGREE = 6
ATAN_H_MAX = mpf(1) / (2 * ATAN_TAYLOR_STEPS) * (1 + mpf(2) ** -20)


def to_double(value):
    """The double nearest value, ties to even."""
    with mp.workprec(53):
        return float(+value)


def split(value):
    hi = to_double(value)
    lo = to_double(value - mpf(hi))
    return hi, lo


def round_bits(value, bits):
    """value rounded to a number with at most `bits` significant bits."""
    if value == 0:
        return mpf(0)
    exponent = int(mpmath.floor(mpmath.log(abs(value), 2)))
    scale = mpf(2) ** (bits - 1 - exponent)
    return mpmath.nint(value * scale) / scale


def hexd(x):
    return float.hex(x)


def fit(function, x_max, degree):
    """Chebyshev fit of function(z) on [0, x_max^2], z = x^2; returns the
    coefficients rounded to double (lowest degree first) and the largest
    absolute error of the rounded polynomial on a fine grid."""
    z_max = x_max * x_max
    coeffs, _ = mpmath.chebyfit(function, [mpf(0), z_max], degree + 1, error=True)
    coeffs = [to_double(c) for c in reversed(coeffs)]
    worst = mpf(0)
    for i in range(1, 2001):
        z = z_max * i / 2000
        approx = mpf(0)
        for c in reversed(coeffs):
            approx = approx * z + mpf(c)
        worst = max(worst, abs(approx - function(z)))
    return coeffs, worst


def sin_tail(z):
    # (sin r - r) / r^3 as a function of z = r^2.
    r = mpmath.sqrt(z)
    return (mpmath.sin(r) - r) / (r * z)


def cos_tail(z):
    # (cos r - 1) / r^2.
    r = mpmath.sqrt(z)
    return (mpmath.cos(r) - 1) / z


def log2(x):
    return float(mpmath.log(x, 2)) if x != 0 else float("-inf")


def taylor_row(function, steps, j, degree):
    """The Taylor coefficients of function about j/steps, lowest first, in
    powers of H = steps h (so that the caller need not scale h back),
    rounded to double."""
    terms = mpmath.taylor(function, mpf(j) / steps, degree)
    return [to_double(t / mpf(steps) ** n) for n, t in enumerate(terms)]


def root_series():
    """The power series of acos(1 - u) / sqrt(u) in u, lowest first: from
    acos(1 - u) = 2 asin(sqrt(u / 2)) and asin z = sum of (2n)! / (4^n n!^2
    (2n + 1)) z^(2n + 1), it is sqrt(2) sum of (2n)! / (8^n n!^2 (2n + 1)) u^n.
    Every term is positive, so is every derivative for u > -2."""
    return [mpmath.sqrt(2) * mpmath.factorial(2 * n)
            / (mpf(8) ** n * mpmath.factorial(n) ** 2 * (2 * n + 1))
            for n in range(ROOT_SERIES_TERMS)]


def series_taylor(series, centre, degree):
    """The Taylor coefficients about centre of the power series, up to
    degree: the m-th is the sum of series[n] C(n, m) centre^(n - m)."""
    return [mpmath.fsum(series[n] * mpmath.binomial(n, m) * centre ** (n - m)
                        for n in range(m, len(series)))
            for m in range(degree + 1)]


def emit_rows(emit, name, rows, width=None):
    """A table of rows, each padded with zeros to `width` entries when
    given; aligned to 64 bytes, so that a row of eight stays in one cache
    line."""
    width = width or len(rows[0])
    emit(f"alignas(64) inline constexpr double {name}[{len(rows)}][{width}] = {{")
    for row in rows:
        padded = list(row) + [0.0] * (width - len(row))
        emit("    {" + ", ".join(hexd(c) for c in padded) + "},")
    emit("};")
    emit("")


def main():
    out = []
    emit = out.append
    emit("// SPDX-License-Identifier: MIT")
    emit("// Generated by tools/trig_tables.py; do not edit. Regenerate with")
    emit("//     /usr/bin/python3 tools/trig_tables.py > linalg/src/trig/tables.gen.h")
    emit("#pragma once")
    emit("")
    emit("#include <cstdint>")
    emit("")
    emit("namespace detmath::trig_tables {")
    emit("")
    emit("// clang-format off")
    emit("")

    # Bits of 2/pi, most significant first: word j holds the bits of weight
    # 2^-(32j+1) ... 2^-(32j+32).
    words = 10
    two_over_pi = 2 / mp.pi
    emit("// The binary digits of 2/pi after the point, 32 to a word, most significant")
    emit("// first: enough for the exact reduction of the largest float.")
    emit(f"inline constexpr std::uint32_t two_over_pi_bits[{words}] = {{")
    values = [int(mpmath.floor(two_over_pi * mpf(2) ** (32 * (j + 1)))) % (1 << 32)
              for j in range(words)]
    for j in range(0, words, 5):
        emit("    " + " ".join(f"0x{w:08X}U," for w in values[j:j + 5]))
    emit("};")
    emit("")

    step = mp.pi / 128
    emit("// 128/pi, the number of table steps per radian.")
    emit(f"inline constexpr double steps_per_radian = {hexd(to_double(128 / mp.pi))};")
    p1 = round_bits(step, 31)
    p2 = round_bits(step - p1, 31)
    p3 = to_double(step - p1 - p2)
    p4 = to_double(step - p1 - p2 - mpf(p3))
    rest = step - p1 - p2 - mpf(p3) - mpf(p4)
    emit("// pi/128 as a sum: the first two parts have 31 significant bits, so that")
    emit("// their products with a step count below 2^22 are exact.")
    emit(f"inline constexpr double step_1 = {hexd(to_double(p1))};")
    emit(f"inline constexpr double step_2 = {hexd(to_double(p2))};")
    emit(f"inline constexpr double step_3 = {hexd(p3)};")
    emit(f"// step_4 leaves 2^{log2(abs(rest)):.1f}.")
    emit(f"inline constexpr double step_4 = {hexd(p4)};")
    # Below 2^9 the step count is below 2^15, and two parts are enough.
    q1 = round_bits(step, 38)
    q2 = to_double(step - q1)
    rest = step - q1 - mpf(q2)
    emit("// pi/128 as a sum of two for |x| < 2^9 (step counts below 2^15): the")
    emit("// first part has 38 significant bits, so that its products are exact;")
    emit(f"// short_step_2 is below 2^{log2(abs(q2)):.1f} and leaves 2^{log2(abs(rest)):.1f}.")
    emit(f"inline constexpr double short_step_1 = {hexd(to_double(q1))};")
    emit(f"inline constexpr double short_step_2 = {hexd(q2)};")
    hi, lo = split(step)
    emit(f"inline constexpr double step_hi = {hexd(hi)};")
    emit(f"inline constexpr double step_lo = {hexd(lo)};")
    emit("")

    emit(f"// sin(2 pi k / {TURN_STEPS}) for k = 0 ... {TURN_STEPS - 1}, and the rest of each.")
    sines = [split(mpmath.sin(2 * mp.pi * k / TURN_STEPS)) for k in range(TURN_STEPS)]
    for name, index in (("sine_hi", 0), ("sine_lo", 1)):
        emit(f"inline constexpr double {name}[{TURN_STEPS}] = {{")
        for k in range(0, TURN_STEPS, 3):
            emit("    " + " ".join(hexd(s[index]) + "," for s in sines[k:k + 3]))
        emit("};")
    emit("")

    emit(f"// atan(j / {ATAN_STEPS}) for j = 0 ... {ATAN_STEPS}, and the rest of each.")
    atans = [split(mpmath.atan(mpf(j) / ATAN_STEPS)) for j in range(ATAN_STEPS + 1)]
    for name, index in (("atan_hi", 0), ("atan_lo", 1)):
        emit(f"inline constexpr double {name}[{ATAN_STEPS + 1}] = {{")
        for j in range(0, ATAN_STEPS + 1, 3):
            emit("    " + " ".join(hexd(a[index]) + "," for a in atans[j:j + 3]))
        emit("};")
    emit("")

    for name, value in (("half_pi", mp.pi / 2), ("pi", mp.pi)):
        hi, lo = split(value)
        emit(f"inline constexpr double {name}_hi = {hexd(hi)};")
        emit(f"inline constexpr double {name}_lo = {hexd(lo)};")
    emit("// The single-precision results of the special cases: pi, pi/2, pi/4 and")
    emit("// 3pi/4 rounded to nearest.")
    for name, value in (("pi", mp.pi), ("half_pi", mp.pi / 2), ("quarter_pi", mp.pi / 4),
                        ("three_quarter_pi", 3 * mp.pi / 4)):
        with mp.workprec(24):
            f = float(+value)
        bits = struct.unpack("<I", struct.pack("<f", f))[0]
        emit(f"inline constexpr std::uint32_t {name}_float_bits = 0x{bits:08X}U;")
    emit("")

    # Fast polynomials in double precision.
    sin_c, sin_err = fit(sin_tail, R_MAX, 1)
    cos_c, cos_err = fit(cos_tail, R_MAX, 1)
    # Relative error of the whole approximation: for sin, r^3 * err / r at
    # r = R_MAX; for cos the absolute error r^2 * err.
    emit("// Fast polynomials, fitted on Chebyshev nodes over the whole reduced range:")
    emit(f"//   sin r = r + r^3 (s0 + s1 r^2)            error 2^{log2(sin_err * R_MAX**2):.1f} relative")
    emit(f"//   cos r = 1 + r^2 (c0 + c1 r^2)            error 2^{log2(cos_err * R_MAX**2):.1f} absolute")
    emit("// for |r| <= pi/256 (with 2^-20 of slack).")
    for prefix, coeffs in (("s", sin_c), ("c", cos_c)):
        emit(f"inline constexpr double fast_{prefix}[{len(coeffs)}] = {{")
        for c in coeffs:
            emit(f"    {hexd(c)},")
        emit("};")
    emit("")

    # Arcsine Taylor table. asin and all its derivatives are increasing on
    # [0, 1), so the Lagrange remainder on [c - h, c + h] is at most the next
    # derivative at c + h over its factorial, times h to that power.
    worst_relative = mpf(0)
    rows = []
    for j in range(ASIN_POINTS):
        c = mpf(j) / ASIN_STEPS
        rows.append(taylor_row(mpmath.asin, ASIN_STEPS, j, ASIN_DEGREE))
        next_term = mpmath.taylor(mpmath.asin, c + H_MAX, ASIN_DEGREE + 1)[ASIN_DEGREE + 1]
        remainder = abs(next_term) * H_MAX ** (ASIN_DEGREE + 1)
        # Relative to the smallest result of the segment (for j = 0, to h
        # itself: the remainder is then below next_term h^8 <= ... h^7 * h).
        smallest = mpmath.asin(c - H_MAX) if j > 0 else H_MAX
        worst_relative = max(worst_relative, remainder / smallest)
    # The half-angle rows: R(u) = acos(1 - u) / sqrt(u). Its derivatives are
    # all positive and increasing (root_series), so the same Lagrange bound
    # holds, relative to R(k/64 - h) >= R(-1/128) > 1.41.
    series = root_series()
    root_relative = mpf(0)
    for k in range(ROOT_POINTS):
        c = mpf(k) / ROOT_STEPS
        terms = series_taylor(series, c, ASIN_DEGREE)
        rows.append([to_double(t / mpf(ROOT_STEPS) ** n) for n, t in enumerate(terms)])
        next_term = series_taylor(series, c + ROOT_H_MAX, ASIN_DEGREE + 1)[ASIN_DEGREE + 1]
        smallest = mpmath.fsum(a * (c - ROOT_H_MAX) ** n for n, a in enumerate(series))
        root_relative = max(root_relative,
                            next_term * ROOT_H_MAX ** (ASIN_DEGREE + 1) / smallest)
    emit(f"// asin((j + H) / {ASIN_STEPS}) = sum of asin_taylor[j][n] H^n for n = 0 ... {ASIN_DEGREE}, the Taylor")
    emit(f"// polynomial about j/{ASIN_STEPS}, for j = 0 ... {ASIN_POINTS - 1} and |H| <= 1/2: error 2^{log2(worst_relative):.1f}")
    emit("// relative (each coefficient rounded to double). Then, from row")
    emit(f"// asin_root_row on, R((k + H) / {ROOT_STEPS}) = sum of asin_taylor[asin_root_row + k][n] H^n")
    emit(f"// with R(u) = acos(1 - u) / sqrt(u), about k/{ROOT_STEPS} for k = 0 ... {ROOT_POINTS - 1} and |H| <= 1/2:")
    emit(f"// error 2^{log2(root_relative):.1f} relative. Each row ends in zeros, so that it is eight")
    emit("// doubles long.")
    emit(f"inline constexpr unsigned asin_root_row = {ASIN_POINTS};")
    emit_rows(emit, "asin_taylor", rows, 8)

    # Arctangent Taylor table. The n-th derivative of atan is
    # (n-1)! cos^n(t) sin(n (t + pi/2)) with t = atan x, at most (n-1)! in
    # magnitude, so (Lagrange) the rest after degree D is at most
    # h^(D+1) / (D+1).
    rest = ATAN_H_MAX ** (ATAN_TAYLOR_DEGREE + 1) / (ATAN_TAYLOR_DEGREE + 1)
    worst_relative = mpf(0)
    rows = []
    for j in range(ATAN_TAYLOR_STEPS + 1):
        c = mpf(j) / ATAN_TAYLOR_STEPS
        rows.append(taylor_row(mpmath.atan, ATAN_TAYLOR_STEPS, j, ATAN_TAYLOR_DEGREE))
        if j > 0:
            relative = rest / mpmath.atan(c - ATAN_H_MAX)
        else:
            # About 0 the rest, relative to atan h >= h (1 - h^2/3), is at
            # most h^D / (D+1) / (1 - h^2/3).
            relative = (ATAN_H_MAX ** ATAN_TAYLOR_DEGREE / (ATAN_TAYLOR_DEGREE + 1)
                        / (1 - ATAN_H_MAX ** 2 / 3))
        worst_relative = max(worst_relative, relative)
    emit(f"// atan((j + H) / {ATAN_TAYLOR_STEPS}) = sum of atan_taylor[j][n] H^n for n = 0 ... {ATAN_TAYLOR_DEGREE}, the Taylor")
    emit(f"// polynomial about j/{ATAN_TAYLOR_STEPS}, for j = 0 ... {ATAN_TAYLOR_STEPS} and |H| <= 1/2: error below")
    emit(f"// 2^{log2(worst_relative):.1f} relative (a bound by Lagrange's remainder; each coefficient rounded")
    emit("// to double). Each row ends in a zero, so that it is eight doubles long.")
    emit_rows(emit, "atan_taylor", rows, 8)

    # Accurate series, as pairs: the Taylor coefficients after the first term.
    sin_terms = [(-1) ** n / mpmath.factorial(2 * n + 1) for n in range(1, 7)]
    cos_terms = [(-1) ** n / mpmath.factorial(2 * n) for n in range(1, 7)]
    atan_terms = [mpf(-1) ** n / (2 * n + 1) for n in range(1, 8)]
    emit("// Accurate series (Taylor), highest term first, as (hi, lo) pairs:")
    emit("//   sin r = r + r z (-1/3! + z/5! - ... - z^5/13!)")
    emit("//   cos r = 1 + z (-1/2! + z/4! - ... + z^5/12!)")
    emit("//   atan u = u + u z (-1/3 + z/5 - ... - z^6/15), z = r^2 or u^2.")
    emit("// Truncated: sin 2^%.1f, cos 2^%.1f, atan 2^%.1f relative." % (
        log2(R_MAX ** 14 / mpmath.factorial(15)),
        log2(R_MAX ** 14 / mpmath.factorial(14)),
        log2(U_MAX ** 16 / 17)))
    for name, terms in (("sin", sin_terms), ("cos", cos_terms), ("atan", atan_terms)):
        pairs = [split(t) for t in reversed(terms)]
        emit(f"inline constexpr double accurate_{name}[{len(pairs)}][2] = {{")
        for hi, lo in pairs:
            emit(f"    {{{hexd(hi)}, {hexd(lo)}}},")
        emit("};")
    emit("")
    emit("// clang-format on")
    emit("")
    emit("}  // namespace detmath::trig_tables")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
