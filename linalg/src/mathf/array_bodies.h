// SPDX-License-Identifier: MIT
// The array forms of the exponentials, logarithms and powers, as kernel
// table entries (kernel/table.h). Each gives exactly the scalar function's
// bits: an instruction set with a body of its own computes the fast path in
// its lanes and hands the lanes it leaves undecided to the scalar
// function; the element-by-element loops here are every other set's
// entries. Each x[i] (and y[i]) is read before dst[i] is written, so dst may
// be an input.
#pragma once

#include "mathf/functions.h"

namespace detmath::mathf {

template <float (*Function)(float)>
void unary_n(float* dst, const float* src, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = Function(src[i]);
    }
}

inline void pow_loop_n(float* dst, const float* x, const float* y, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = pow(x[i], y[i]);
    }
}

}  // namespace detmath::mathf
