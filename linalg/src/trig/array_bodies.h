// SPDX-License-Identifier: MIT
// The array forms of the sine and cosine, written once over an operations
// type of double-precision lanes: the `Doubles` member of each instruction
// set's operations type (isa/x86_ops.h, isa/avx512.cpp, isa/neon.cpp). See trig/fast.h
// for the arithmetic it provides; besides that it provides:
//   lanes                    how many doubles a Real holds
//   load(p), store(p, y)     `lanes` floats widened to doubles, and back
//   in_range(ax)             bit mask of the lanes with tiny <= ax < medium_end
//   decided(y, slack)        bit mask of the lanes where y - slack and
//                            y + slack round to the same float
// and it may provide
//   decided_by_bits(y)       the same for slack = fast_slack(y), as the
//                            test on y's bits (trig/fast.h), which is
//                            cheaper where 64-bit integer lanes compare
// Lanes outside the fast path's range, or that it leaves undecided, are
// computed by the scalar function, so every element gets the scalar bits.
// The instruction-set files' tables (kernel/make_table.h's table_for) hold
// these entries; the scalar table holds plain loops (scalar.cpp).
#pragma once

#include "platform/attributes.h"
#include "trig/fast.h"
#include "trig/functions.h"
#include "trig/rounding.h"

#include <cstring>

namespace detmath::trig {

#if defined(__GNUC__)
#define DETMATH_TRIG_COLD [[gnu::noinline, gnu::cold]]
#else
#define DETMATH_TRIG_COLD
#endif

// The lanes of one step that the fast path left undecided (their bits clear
// in fast_lanes), computed by the scalar functions into s and c, which hold
// the fast results of the others. Out of line: about one step in a million
// comes here, and the loop keeps its registers. A template over Ops, so
// that each instruction set's file has its own copy, compiled for it.
template <class Ops, bool want_sin, bool want_cos>
DETMATH_TRIG_COLD void undecided_lanes(float* s, float* c, const float* x, unsigned fast_lanes) {
    for (int lane = 0; lane < Ops::lanes; ++lane) {
        if ((fast_lanes & (1U << static_cast<unsigned>(lane))) != 0) {
            continue;
        }
        if constexpr (want_sin && want_cos) {
            sincos(x[lane], &s[lane], &c[lane]);
        } else if constexpr (want_sin) {
            s[lane] = sin(x[lane]);
        } else {
            c[lane] = cos(x[lane]);
        }
    }
}

// The lanes where the fast sine or cosine y decides the float.
template <class Ops>
DETMATH_ALWAYS_INLINE unsigned fast_decided(typename Ops::Real y) {
    if constexpr (requires { Ops::decided_by_bits(y); }) {
        return Ops::decided_by_bits(y);
    } else {
        return Ops::decided(y, fast_slack<Ops>(y));
    }
}

template <class Ops, bool want_sin, bool want_cos>
void sincos_array(float* s_out, float* c_out, const float* src, int count) {
    constexpr int lanes = Ops::lanes;
    constexpr unsigned all_lanes = (1U << static_cast<unsigned>(lanes)) - 1U;
    // Whole steps up to the last one that fits, one bound to compare with,
    // as the vector bodies' loops (kernel/vector_bodies.h); then one at a time.
    int i = 0;
    for (const int end = count / lanes * lanes; i < end; i += lanes) {
        // The step is read, and its undecided lanes computed from src,
        // before any of it is stored: s_out or c_out may be src.
        const typename Ops::Real xd = Ops::load(src + i);
        const FastSinCos<Ops> fast = fast_sincos_medium<Ops>(xd);
        unsigned fast_lanes = Ops::in_range(Ops::abs(xd));
        if constexpr (want_sin) {
            fast_lanes &= fast_decided<Ops>(fast.sin);
        }
        if constexpr (want_cos) {
            fast_lanes &= fast_decided<Ops>(fast.cos);
        }
        if (fast_lanes == all_lanes) [[likely]] {
            if constexpr (want_sin) {
                Ops::store(s_out + i, fast.sin);
            }
            if constexpr (want_cos) {
                Ops::store(c_out + i, fast.cos);
            }
            continue;
        }
        float x[lanes];
        float s[lanes];
        float c[lanes];
        std::memcpy(x, src + i, sizeof x);
        if constexpr (want_sin) {
            Ops::store(s, fast.sin);
        }
        if constexpr (want_cos) {
            Ops::store(c, fast.cos);
        }
        undecided_lanes<Ops, want_sin, want_cos>(s, c, x, fast_lanes);
        if constexpr (want_sin) {
            std::memcpy(s_out + i, s, sizeof s);
        }
        if constexpr (want_cos) {
            std::memcpy(c_out + i, c, sizeof c);
        }
    }
    for (; i < count; ++i) {
        const float x = src[i];
        if constexpr (want_sin && want_cos) {
            float s = 0.0F;
            float c = 0.0F;
            sincos(x, &s, &c);
            s_out[i] = s;
            c_out[i] = c;
        } else if constexpr (want_sin) {
            s_out[i] = sin(x);
        } else {
            c_out[i] = cos(x);
        }
    }
}

// The table entries of one instruction set.
template <class Ops>
void sin_n(float* dst, const float* src, int count) {
    sincos_array<Ops, true, false>(dst, nullptr, src, count);
}

template <class Ops>
void cos_n(float* dst, const float* src, int count) {
    sincos_array<Ops, false, true>(nullptr, dst, src, count);
}

template <class Ops>
void sincos_n(float* s, float* c, const float* src, int count) {
    sincos_array<Ops, true, true>(s, c, src, count);
}

}  // namespace detmath::trig
