// SPDX-License-Identifier: MIT
// The scalar sine, cosine, sincos and tangent in the default floating-point
// mode, written once and compiled twice: in trig/sincos.cpp for the
// baseline instruction set, and in isa/avx2.cpp with the three-operand AVX encoding,
// which needs fewer register copies and constant loads for the same
// operations. Both run the same double-precision operations in the same
// order (separate multiplies and adds: nothing here may fuse), so they give
// the same bits; each kernel table (kernel/table.h) holds the forms its
// instruction set runs.
//
// Every function here is a template on the operations type (ScalarDoubles
// with a tag of the file that instantiates it), so that the two files'
// copies are distinct functions and the linker never gives one file's
// callers the other's code.
#pragma once

#include "platform/attributes.h"
#include "trig/fast.h"
#include "trig/reduction.h"
#include "trig/rounding.h"
#include "trig/tables.gen.h"

#include <bit>
#include <cmath>
#include <cstdint>

// The entry points of these functions start on a 64-byte boundary, so that
// each hot path takes the fewest fetch blocks and its place does not move
// with unrelated code: measured, sin and cos alone moved between 0.90 and
// 1.0 of the C library's speed with their placement (no result changes).
#if defined(__GNUC__)
#define DETMATH_TRIG_ALIGNED [[gnu::aligned(64)]]
#else
#define DETMATH_TRIG_ALIGNED
#endif

namespace detmath::trig {

// Plain double arithmetic as the operations type of the fast path.
template <class Tag>
struct ScalarDoubles {
    using Real = double;
    using Index = std::uint32_t;
    static double set(double value) { return value; }
    static double add(double a, double b) { return a + b; }
    static double sub(double a, double b) { return a - b; }
    static double mul(double a, double b) { return a * b; }
    static double abs(double a) { return std::fabs(a); }
    static Index step_index(double shifted) {
        return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(shifted));
    }
    static double sine(Index k, unsigned offset) {
        return trig_tables::sine_hi[(k + offset) & 255U];
    }
};

// The inputs that the bodies below do not finish themselves, and those
// whose fast result is too close to a rounding boundary (trig/sincos.cpp).
float sin_rest(float x);
float cos_rest(float x);
void sincos_rest(float x, float* s, float* c);
float tan_rest(float x);

// sin x (Sine) or cos x alone: the short range first, where nearly every
// argument of a caller lies.
template <class Ops, bool Sine>
DETMATH_ALWAYS_INLINE float sin_or_cos_body(float x) {
    const auto x_bits = std::bit_cast<std::uint32_t>(x);
    if (in_short_range(x_bits)) [[likely]] {
        const double y = Sine ? fast_sin_short<Ops>(static_cast<double>(x))
                              : fast_cos_short<Ops>(static_cast<double>(x));
        if (scalar_decided_by_bits<Ops>(y)) {
            return static_cast<float>(y);
        }
    } else if (in_medium_range(x_bits)) {
        const FastSinCos<Ops> fast = fast_sincos_medium<Ops>(static_cast<double>(x));
        const double y = Sine ? fast.sin : fast.cos;
        if (scalar_decided_by_bits<Ops>(y)) {
            return static_cast<float>(y);
        }
    }
    return Sine ? sin_rest(x) : cos_rest(x);
}

template <class Ops>
DETMATH_ALWAYS_INLINE float sin_body(float x) {
    return sin_or_cos_body<Ops, true>(x);
}

template <class Ops>
DETMATH_ALWAYS_INLINE float cos_body(float x) {
    return sin_or_cos_body<Ops, false>(x);
}

template <class Ops>
DETMATH_ALWAYS_INLINE void sincos_body(float x, float* s, float* c) {
    const auto x_bits = std::bit_cast<std::uint32_t>(x);
    if (in_short_range(x_bits) || in_medium_range(x_bits)) [[likely]] {
        const FastSinCos<Ops> fast = in_short_range(x_bits)
                                         ? fast_sincos_short<Ops>(static_cast<double>(x))
                                         : fast_sincos_medium<Ops>(static_cast<double>(x));
        if (scalar_decided_by_bits<Ops>(fast.sin) && scalar_decided_by_bits<Ops>(fast.cos)) {
            *s = static_cast<float>(fast.sin);
            *c = static_cast<float>(fast.cos);
            return;
        }
    }
    sincos_rest(x, s, c);
}

template <class Ops>
DETMATH_ALWAYS_INLINE float tan_body(float x) {
    if (in_medium_range(std::bit_cast<std::uint32_t>(x))) [[likely]] {
        const FastSinCos<Ops> fast = fast_sincos_medium<Ops>(static_cast<double>(x));
        const double y = fast.sin / fast.cos;
        if (scalar_decided<Ops>(y, tan_slack<Ops>(y))) {
            return static_cast<float>(y);
        }
    }
    return tan_rest(x);
}

}  // namespace detmath::trig
