// SPDX-License-Identifier: MIT
// The array forms of the exponentials, logarithms and powers, as kernel
// table entries (kernel/table.h). Each gives exactly the scalar function's
// bits. An instruction set with lanes of doubles runs the fast paths of
// mathf/fast.h in them (the same operations, but for the reconstruction of
// 2^x, see lanes_exp2_reconstruct), with the same rounding test, and hands
// every lane that the fast path does not take (special values, the ends of
// the range) or leaves undecided to the scalar function. A decided lane is
// the correctly rounded float, which is unique: the scalar function's
// bits. Every other set's entries are the element-by-element loops of
// mathf/functions.h.
//
// The lanes' operations type provides, beside what trig/array_bodies.h's
// does: `Mask` (a lane mask), `Bits` (64-bit integer lanes) and
//   load(p), store(p, y)            lanes floats widened, and narrowed back
//   set(d), add, sub, mul
//   abs(a)
//   less(a, b), less_equal(a, b)    ordered compares, as masks
//   both(m, n), invert(m)           m and n; not m
//   select(m, a, b)                 a where m is set, else b
//   same_float(a, b)                mask of the lanes where a and b round
//                                   to the same float
//   lanes_of(m)                     the mask as bits, lane 0 the lowest
//   to_bits(y), from_bits(b)        a double's pattern and back
//   bits_add, bits_sub, bits_and, bits_xor, bits_set(u)
//   shift_left<n>, shift_right<n>   logical shifts of the patterns
//   is_zero(b)                      mask of the lanes whose pattern is 0
//   gather(table, index)            table[index] per lane (index a pattern)
//   rows(table, index, a, b, c)     the first three values of each lane's
//                                   row of a table of rows of four
// A lane that the fast path does not take is set to a harmless value
// before any arithmetic, so that no lane raises an exception the scalar
// function would not.
#pragma once

#include "mathf/fast.h"
#include "mathf/functions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace detmath::mathf {

#if defined(__GNUC__)
#define DETMATH_MATHF_COLD [[gnu::noinline, gnu::cold]]
#else
#define DETMATH_MATHF_COLD
#endif

// ---- The lanes' forms of mathf/fast.h.

template <class Ops>
typename Ops::Mask lanes_decided_by_bits(typename Ops::Real y) {
    const typename Ops::Bits window =
        Ops::bits_and(Ops::bits_sub(Ops::to_bits(y), Ops::bits_set(midpoint_window_low)),
                      Ops::bits_set(decided_bits));
    return Ops::is_zero(window);  // set where undecided
}

// The rounding test for results that may be subnormal: set where decided.
// The conversions of the subnormal test only when a lane needs them.
template <class Ops>
typename Ops::Mask lanes_decided(typename Ops::Real y) {
    using R = typename Ops::Real;
    const typename Ops::Mask decided_normal = Ops::invert(lanes_decided_by_bits<Ops>(y));
    const typename Ops::Mask normal = Ops::less_equal(Ops::set(smallest_normal_float), y);
    if (Ops::lanes_of(normal) == (1U << static_cast<unsigned>(Ops::lanes)) - 1U) [[likely]] {
        return decided_normal;
    }
    const R slack = Ops::mul(y, Ops::set(fast_error));
    const typename Ops::Mask same = Ops::same_float(Ops::sub(y, slack), Ops::add(y, slack));
    return Ops::select(normal, decided_normal, same);
}

// c[first] + r (c[first + 1] + r (... + r c[last])), as fast.h writes it.
template <class Ops, std::size_t N>
typename Ops::Real lanes_horner(typename Ops::Real r, const double (&c)[N], std::size_t first,
                                std::size_t last) {
    typename Ops::Real sum = Ops::set(c[last]);
    for (std::size_t i = last; i-- > first;) {
        sum = Ops::add(Ops::set(c[i]), Ops::mul(r, sum));
    }
    return sum;
}

// 2^(k/128) (1 + q) from the table's high parts alone: one table read per
// lane instead of two. This differs from the scalar reconstruction (which
// adds the low parts) by at most 2^-53 relative, so the lanes' result is
// within 12.5u + 1u = 2^-49.3 of the exact value, still far inside the
// rounding test's 2^-44: every lane it decides is the correctly rounded
// float, the scalar function's bits.
template <class Ops>
typename Ops::Real lanes_exp2_reconstruct(typename Ops::Real shifted, typename Ops::Real q) {
    using B = typename Ops::Bits;
    const B pattern = Ops::to_bits(shifted);
    const B j = Ops::bits_and(pattern, Ops::bits_set(127U));
    const typename Ops::Real hi = Ops::gather(&t::exp2_table[0][0], Ops::bits_add(j, j));
    // (k div 128) << 52 is (the pattern less j) << 45: the pattern is
    // 1.5 * 2^52 + k, whose own bits leave the word.
    const B exponent = Ops::template shift_left<45>(Ops::bits_sub(pattern, j));
    const typename Ops::Real scale =
        Ops::from_bits(Ops::bits_add(exponent, Ops::bits_set(std::uint64_t{1023} << 52U)));
    const typename Ops::Real scaled = Ops::mul(scale, hi);
    return Ops::add(scaled, Ops::mul(scaled, q));
}

template <class Ops>
typename Ops::Real lanes_exp2_minus_one(typename Ops::Real r) {
    return Ops::mul(r, lanes_horner<Ops>(r, t::exp2_poly, 0, 3));
}

template <class Ops>
typename Ops::Real lanes_exp_fast(typename Ops::Real x) {
    using R = typename Ops::Real;
    const R shift = Ops::set(round_shift);
    const R shifted = Ops::add(Ops::mul(x, Ops::set(t::steps_per_unit)), shift);
    const R k = Ops::sub(shifted, shift);
    const R r = Ops::sub(Ops::sub(x, Ops::mul(k, Ops::set(t::unit_step_hi))),
                         Ops::mul(k, Ops::set(t::unit_step_lo)));
    const R q = Ops::mul(r, lanes_horner<Ops>(r, t::exp_poly, 0, 3));
    return lanes_exp2_reconstruct<Ops>(shifted, q);
}

template <class Ops>
typename Ops::Real lanes_exp2_fast(typename Ops::Real x) {
    using R = typename Ops::Real;
    const R shift = Ops::set(round_shift);
    const R scaled = Ops::mul(x, Ops::set(128.0));
    const R shifted = Ops::add(scaled, shift);
    const R r = Ops::mul(Ops::sub(scaled, Ops::sub(shifted, shift)), Ops::set(0x1p-7));
    return lanes_exp2_reconstruct<Ops>(shifted, lanes_exp2_minus_one<Ops>(r));
}

// log_reduce in lanes: e as a double (from the 12 bits of the pattern's
// top, sign-extended, and exact through 1.5 * 2^52 + e), r, and the table
// row's first three values.
template <class Ops>
struct LanesLog {
    typename Ops::Real e;
    typename Ops::Real r;
    typename Ops::Real hi;
    typename Ops::Real lo;
};

template <class Ops>
LanesLog<Ops> lanes_log_reduce(typename Ops::Real x) {
    using B = typename Ops::Bits;
    using R = typename Ops::Real;
    const B pattern = Ops::to_bits(x);
    const B offset = Ops::bits_sub(pattern, Ops::bits_set(t::log_offset));
    const B top = Ops::template shift_right<52>(offset);
    const B e_bits =
        Ops::bits_sub(Ops::bits_xor(top, Ops::bits_set(0x800U)), Ops::bits_set(0x800U));
    const B j = Ops::bits_and(Ops::template shift_right<45>(offset), Ops::bits_set(127U));
    const R m = Ops::from_bits(Ops::bits_sub(pattern, Ops::template shift_left<52>(e_bits)));
    const R shift = Ops::set(round_shift);
    const R e = Ops::sub(Ops::from_bits(Ops::bits_add(e_bits, Ops::to_bits(shift))), shift);
    R reciprocal;
    R hi;
    R lo;
    Ops::rows(t::log_table, j, reciprocal, hi, lo);
    return {e, Ops::sub(Ops::mul(m, reciprocal), Ops::set(1.0)), hi, lo};
}

template <class Ops>
typename Ops::Real lanes_log2_fast(typename Ops::Real x) {
    using R = typename Ops::Real;
    const LanesLog<Ops> v = lanes_log_reduce<Ops>(x);
    const R r = v.r;
    const R p = Ops::mul(r, lanes_horner<Ops>(r, t::log2_poly, 0, 5));
    return Ops::add(Ops::add(v.e, v.hi), Ops::add(v.lo, p));
}

template <class Ops>
struct LanesExponent {
    typename Ops::Real hi;
    typename Ops::Real lo;
};

template <class Ops>
LanesExponent<Ops> lanes_pow_exponent(typename Ops::Real x, typename Ops::Real y) {
    using R = typename Ops::Real;
    const LanesLog<Ops> v = lanes_log_reduce<Ops>(x);
    const R r = v.r;
    auto c = [](double value) { return Ops::set(value); };
    const R a = Ops::add(v.e, v.hi);
    const R b = Ops::mul(r, c(t::k1_hi));
    const R s = Ops::add(a, b);
    const R b_part = Ops::sub(s, a);
    const R s_lo = Ops::add(Ops::sub(a, Ops::sub(s, b_part)), Ops::sub(b, b_part));
    const R tail = Ops::mul(Ops::mul(r, r), lanes_horner<Ops>(r, t::log2_poly, 1, 6));
    const R rest = Ops::add(v.lo, Ops::add(Ops::mul(r, c(t::k1_lo)), tail));
    const R scaled = Ops::mul(s, c(16777217.0));
    const R s_hi = Ops::sub(scaled, Ops::sub(scaled, s));
    const R lo = Ops::add(Ops::add(Ops::sub(s, s_hi), s_lo), rest);
    return {Ops::mul(y, s_hi), Ops::mul(y, lo)};
}

template <class Ops>
typename Ops::Real lanes_pow_exp2(LanesExponent<Ops> e) {
    using R = typename Ops::Real;
    const R shift = Ops::set(round_shift);
    const R shifted = Ops::add(Ops::mul(Ops::add(e.hi, e.lo), Ops::set(128.0)), shift);
    const R k = Ops::sub(shifted, shift);
    const R r = Ops::mul(
        Ops::add(Ops::sub(Ops::mul(e.hi, Ops::set(128.0)), k), Ops::mul(e.lo, Ops::set(128.0))),
        Ops::set(0x1p-7));
    return lanes_exp2_reconstruct<Ops>(shifted, lanes_exp2_minus_one<Ops>(r));
}

// ---- The array bodies.

// The lanes the fast path left to the scalar function (clear in taken),
// out of line: few steps come here.
template <class Ops>
DETMATH_MATHF_COLD void unary_rest(float* out, const float* x, unsigned taken,
                                   float (*function)(float)) {
    for (int lane = 0; lane < Ops::lanes; ++lane) {
        if ((taken & (1U << static_cast<unsigned>(lane))) == 0) {
            out[lane] = function(x[lane]);
        }
    }
}

// dst[i] = Function(src[i]), with Step<Ops>(x, taken) the fast values of a
// step and the lanes it decides.
template <class Ops, class Step, float (*Function)(float)>
void unary_lanes(float* dst, const float* src, int count) {
    constexpr int lanes = Ops::lanes;
    constexpr unsigned all_lanes = (1U << static_cast<unsigned>(lanes)) - 1U;
    int i = 0;
    for (; count - i >= lanes; i += lanes) {
        // The step is read, and its other lanes computed from a copy of
        // src, before any of it is stored: dst may be src.
        unsigned taken = 0;
        const typename Ops::Real y = Step::template run<Ops>(Ops::load(src + i), taken);
        if (taken == all_lanes) [[likely]] {
            Ops::store(dst + i, y);
            continue;
        }
        float x[lanes];
        float out[lanes];
        std::memcpy(x, src + i, sizeof x);
        Ops::store(out, y);
        unary_rest<Ops>(out, x, taken, Function);
        std::memcpy(dst + i, out, sizeof out);
    }
    for (; i < count; ++i) {
        dst[i] = Function(src[i]);
    }
}

struct ExpStep {
    template <class Ops>
    static typename Ops::Real run(typename Ops::Real x, unsigned& taken) {
        const typename Ops::Mask in = Ops::less_equal(Ops::abs(x), Ops::set(104.0));
        const typename Ops::Real y = lanes_exp_fast<Ops>(Ops::select(in, x, Ops::set(0.0)));
        taken = Ops::lanes_of(Ops::both(in, lanes_decided<Ops>(y)));
        return y;
    }
};

struct Exp2Step {
    template <class Ops>
    static typename Ops::Real run(typename Ops::Real x, unsigned& taken) {
        const typename Ops::Mask in = Ops::less_equal(Ops::abs(x), Ops::set(152.0));
        const typename Ops::Real y = lanes_exp2_fast<Ops>(Ops::select(in, x, Ops::set(0.0)));
        taken = Ops::lanes_of(Ops::both(in, lanes_decided<Ops>(y)));
        return y;
    }
};

// The positive finite x, subnormals included; every other lane is set to 1.
template <class Ops>
typename Ops::Mask positive_finite(typename Ops::Real x) {
    return Ops::both(Ops::less(Ops::set(0.0), x), Ops::less(x, Ops::set(0x1p128)));
}

struct Log2Step {
    template <class Ops>
    static typename Ops::Real run(typename Ops::Real x, unsigned& taken) {
        const typename Ops::Mask in = positive_finite<Ops>(x);
        const typename Ops::Real y = lanes_log2_fast<Ops>(Ops::select(in, x, Ops::set(1.0)));
        taken = Ops::lanes_of(Ops::both(in, Ops::invert(lanes_decided_by_bits<Ops>(y))));
        return y;
    }
};

struct LogStep {
    template <class Ops>
    static typename Ops::Real run(typename Ops::Real x, unsigned& taken) {
        const typename Ops::Mask in = positive_finite<Ops>(x);
        const typename Ops::Real y =
            Ops::mul(lanes_log2_fast<Ops>(Ops::select(in, x, Ops::set(1.0))), Ops::set(t::ln2_hi));
        taken = Ops::lanes_of(Ops::both(in, Ops::invert(lanes_decided_by_bits<Ops>(y))));
        return y;
    }
};

template <class Ops>
DETMATH_MATHF_COLD void pow_rest(float* out, const float* x, const float* y, unsigned taken) {
    for (int lane = 0; lane < Ops::lanes; ++lane) {
        if ((taken & (1U << static_cast<unsigned>(lane))) == 0) {
            out[lane] = pow(x[lane], y[lane]);
        }
    }
}

// dst[i] = pow(x[i], y[i]): the fast path for x > 0 finite, y finite and
// not zero, and the exponent y log2 x within [-152, 129].
template <class Ops>
void pow_lanes(float* dst, const float* x, const float* y, int count) {
    using R = typename Ops::Real;
    constexpr int lanes = Ops::lanes;
    constexpr unsigned all_lanes = (1U << static_cast<unsigned>(lanes)) - 1U;
    int i = 0;
    for (; count - i >= lanes; i += lanes) {
        const R xd = Ops::load(x + i);
        const R yd = Ops::load(y + i);
        const R ay = Ops::abs(yd);
        const typename Ops::Mask in =
            Ops::both(positive_finite<Ops>(xd),
                      Ops::both(Ops::less(Ops::set(0.0), ay), Ops::less(ay, Ops::set(0x1p128))));
        LanesExponent<Ops> e = lanes_pow_exponent<Ops>(Ops::select(in, xd, Ops::set(1.0)),
                                                       Ops::select(in, yd, Ops::set(1.0)));
        const typename Ops::Mask bounded =
            Ops::both(in, Ops::both(Ops::less_equal(e.hi, Ops::set(129.0)),
                                    Ops::less_equal(Ops::set(-152.0), e.hi)));
        e.hi = Ops::select(bounded, e.hi, Ops::set(0.0));
        e.lo = Ops::select(bounded, e.lo, Ops::set(0.0));
        const R value = lanes_pow_exp2<Ops>(e);
        const unsigned taken = Ops::lanes_of(Ops::both(bounded, lanes_decided<Ops>(value)));
        if (taken == all_lanes) [[likely]] {
            Ops::store(dst + i, value);
            continue;
        }
        float xs[lanes];
        float ys[lanes];
        float out[lanes];
        std::memcpy(xs, x + i, sizeof xs);
        std::memcpy(ys, y + i, sizeof ys);
        Ops::store(out, value);
        pow_rest<Ops>(out, xs, ys, taken);
        std::memcpy(dst + i, out, sizeof out);
    }
    for (; i < count; ++i) {
        dst[i] = pow(x[i], y[i]);
    }
}

}  // namespace detmath::mathf
