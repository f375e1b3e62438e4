// SPDX-License-Identifier: MIT
// The correctly rounded trig functions' public entry points: each result
// is the float nearest the exact value (ties to even), so it is the same
// on every machine (trig/ holds the method, docs/design/trig.md its error
// analysis). Each entry computes in the default floating-point mode
// whatever the caller set, and leaves the caller's mode as it was
// (in_default_mode, platform/fp_mode.h). The sine, cosine and tangent go
// through the installed table, which holds the forms its instruction set
// runs fastest; the inverse functions' bodies run inline in the entry when
// the caller is in the default mode already (the common case): a call
// costs as much as a third of a sine.
#include <detmath/trig.h>

#include "kernel/table.h"
#include "platform/fp_mode.h"
#include "trig/inverse.h"
#include "trig/scalar.h"

using detmath::in_default_mode;
using detmath::installed;
using detmath::KernelTable;

extern "C" {

DETMATH_TRIG_ALIGNED float trig_sin(float x) {
    return in_default_mode<installed<&KernelTable::sin>>(x);
}

DETMATH_TRIG_ALIGNED float trig_cos(float x) {
    return in_default_mode<installed<&KernelTable::cos>>(x);
}

DETMATH_TRIG_ALIGNED void trig_sincos(float x, float* s, float* c) {
    in_default_mode<installed<&KernelTable::sincos>>(x, s, c);
}

DETMATH_TRIG_ALIGNED float trig_tan(float x) {
    return in_default_mode<installed<&KernelTable::tan>>(x);
}

float trig_asin(float x) { return in_default_mode<detmath::trig::asin_body>(x); }

float trig_acos(float x) { return in_default_mode<detmath::trig::acos_body>(x); }

float trig_atan(float x) { return in_default_mode<detmath::trig::atan_body>(x); }

float trig_atan2(float y, float x) { return in_default_mode<detmath::trig::atan2_body>(y, x); }

void trig_sin_n(float* dst, const float* src, int count) {
    in_default_mode<installed<&KernelTable::sin_n>>(dst, src, count);
}

void trig_cos_n(float* dst, const float* src, int count) {
    in_default_mode<installed<&KernelTable::cos_n>>(dst, src, count);
}

void trig_sincos_n(float* s, float* c, const float* src, int count) {
    in_default_mode<installed<&KernelTable::sincos_n>>(s, c, src, count);
}

}  // extern "C"
