// SPDX-License-Identifier: MIT
// The sine, cosine, sincos and tangent for the baseline instruction set:
// their bodies (trig/scalar.h) compiled here, and the inputs those leave,
// out of line: below tiny, the infinities and NaN, from medium_end on (the
// exact reduction), and the results too close to a rounding boundary (the
// accurate path).
#include "platform/attributes.h"
#include "trig/accurate.h"
#include "trig/fast.h"
#include "trig/functions.h"
#include "trig/reduction.h"
#include "trig/rounding.h"
#include "trig/scalar.h"
#include "trig/tables.gen.h"

#include <cmath>
#include <cstdint>

namespace detmath::trig {
namespace {

// The fast path for |x| >= medium_end, finite: sin |x| and cos |x|.
FastSinCos<BaselineOps> fast_sincos_large(std::uint32_t abs_bits) {
    const Reduced reduced = reduce_large(abs_bits);
    const double r = reduced.f.hi * t::step_hi;
    return fast_at_step<BaselineOps>(r, t::sine_hi[reduced.k],
                                     t::sine_hi[(reduced.k + 64U) & 255U]);
}

// sin x (Sine) or cos x for the inputs that the bodies do not finish.
template <bool Sine>
float sin_or_cos_rest(float x) {
    const std::uint32_t abs_bits = bits_of(x) & 0x7FFFFFFFU;
    if (abs_bits < tiny_bits) {
        // sin x = x (1 - x^2/6 ...) rounds to x, zeros and subnormals too;
        // cos x = 1 - x^2/2 ... is within half an ulp below 1.
        return Sine ? x : 1.0F;
    }
    if (abs_bits >= 0x7F800000U) {
        return canonical_nan();
    }
    const double ax = std::fabs(static_cast<double>(x));
    const bool negative = Sine && x < 0.0F;
    if (abs_bits >= medium_end_bits) {
        const FastSinCos<BaselineOps> fast = fast_sincos_large(abs_bits);
        const double y = Sine ? fast.sin : fast.cos;
        if (scalar_decided<BaselineOps>(y, fast_slack<BaselineOps>(y))) {
            return with_sign(static_cast<float>(y), negative);
        }
    }
    const SinCosDD accurate = accurate_sincos(ax, abs_bits);
    return with_sign(round_to_float(Sine ? accurate.sin : accurate.cos), negative);
}

}  // namespace

DETMATH_NOINLINE float sin_rest(float x) { return sin_or_cos_rest<true>(x); }

DETMATH_NOINLINE float cos_rest(float x) { return sin_or_cos_rest<false>(x); }

DETMATH_NOINLINE void sincos_rest(float x, float* s, float* c) {
    const std::uint32_t abs_bits = bits_of(x) & 0x7FFFFFFFU;
    if (abs_bits < tiny_bits || abs_bits >= 0x7F800000U) {
        *s = sin_rest(x);
        *c = cos_rest(x);
        return;
    }
    const double ax = std::fabs(static_cast<double>(x));
    const bool negative = x < 0.0F;
    if (abs_bits >= medium_end_bits) {
        const FastSinCos<BaselineOps> fast = fast_sincos_large(abs_bits);
        if (scalar_decided<BaselineOps>(fast.sin, fast_slack<BaselineOps>(fast.sin)) &&
            scalar_decided<BaselineOps>(fast.cos, fast_slack<BaselineOps>(fast.cos))) {
            *s = with_sign(static_cast<float>(fast.sin), negative);
            *c = static_cast<float>(fast.cos);
            return;
        }
    }
    const SinCosDD accurate = accurate_sincos(ax, abs_bits);
    *s = with_sign(round_to_float(accurate.sin), negative);
    *c = round_to_float(accurate.cos);
}

DETMATH_NOINLINE float tan_rest(float x) {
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
        const FastSinCos<BaselineOps> fast = fast_sincos_large(abs_bits);
        const double y = fast.sin / fast.cos;
        if (scalar_decided<BaselineOps>(y, tan_slack<BaselineOps>(y))) {
            return with_sign(static_cast<float>(y), negative);
        }
    }
    const SinCosDD accurate = accurate_sincos(ax, abs_bits);
    return with_sign(round_to_float(div(accurate.sin, accurate.cos)), negative);
}

// The baseline forms of the scalar functions: the scalar table's entries,
// and those of every table without forms of its own.
DETMATH_TRIG_ALIGNED DETMATH_NOINLINE float sin(float x) { return sin_body<BaselineOps>(x); }

DETMATH_TRIG_ALIGNED DETMATH_NOINLINE float cos(float x) { return cos_body<BaselineOps>(x); }

DETMATH_TRIG_ALIGNED DETMATH_NOINLINE void sincos(float x, float* s, float* c) {
    sincos_body<BaselineOps>(x, s, c);
}

DETMATH_TRIG_ALIGNED DETMATH_NOINLINE float tan(float x) { return tan_body<BaselineOps>(x); }

}  // namespace detmath::trig
