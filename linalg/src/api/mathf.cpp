// SPDX-License-Identifier: MIT
// The public entry points of the correctly rounded exponentials, logarithms
// and powers (the functions themselves are in mathf/functions.cpp). Each
// computes in the default floating-point mode whatever the caller set and
// leaves the caller's mode as it was: when the cheap mode test shows the
// default already (the common case) the function runs at once; otherwise a
// DefaultFpMode switches around the call, which the compiler cannot look
// into (another file's function), with the values passing through
// fp_ordered so that none of the arithmetic moves outside the guard.
#include <detmath/mathf.h>

#include "kernel/table.h"
#include "mathf/functions.h"
#include "platform/fp_mode.h"

using detmath::already_default_mode;
using detmath::DefaultFpMode;
using detmath::fp_ordered;
using detmath::installed_kernels;

extern "C" {

float mathf_exp(float x) {
    if (already_default_mode()) [[likely]] {
        return detmath::mathf::exp(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::mathf::exp(fp_ordered(x)));
}

float mathf_exp2(float x) {
    if (already_default_mode()) [[likely]] {
        return detmath::mathf::exp2(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::mathf::exp2(fp_ordered(x)));
}

float mathf_exp10(float x) {
    if (already_default_mode()) [[likely]] {
        return detmath::mathf::exp10(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::mathf::exp10(fp_ordered(x)));
}

float mathf_log(float x) {
    if (already_default_mode()) [[likely]] {
        return detmath::mathf::log(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::mathf::log(fp_ordered(x)));
}

float mathf_log2(float x) {
    if (already_default_mode()) [[likely]] {
        return detmath::mathf::log2(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::mathf::log2(fp_ordered(x)));
}

float mathf_log10(float x) {
    if (already_default_mode()) [[likely]] {
        return detmath::mathf::log10(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::mathf::log10(fp_ordered(x)));
}

float mathf_pow(float x, float y) {
    if (already_default_mode()) [[likely]] {
        return detmath::mathf::pow(x, y);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::mathf::pow(fp_ordered(x), fp_ordered(y)));
}

float mathf_hypot(float x, float y) {
    if (already_default_mode()) [[likely]] {
        return detmath::mathf::hypot(x, y);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::mathf::hypot(fp_ordered(x), fp_ordered(y)));
}

float mathf_cbrt(float x) {
    if (already_default_mode()) [[likely]] {
        return detmath::mathf::cbrt(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::mathf::cbrt(fp_ordered(x)));
}

float mathf_expm1(float x) {
    if (already_default_mode()) [[likely]] {
        return detmath::mathf::expm1(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::mathf::expm1(fp_ordered(x)));
}

float mathf_tanh(float x) {
    if (already_default_mode()) [[likely]] {
        return detmath::mathf::tanh(x);
    }
    const DefaultFpMode mode;
    return fp_ordered(detmath::mathf::tanh(fp_ordered(x)));
}

void mathf_exp_n(float* dst, const float* src, int count) {
    detmath::in_default_fp_mode([=] { installed_kernels().mathf_exp_n(dst, src, count); });
}

void mathf_exp2_n(float* dst, const float* src, int count) {
    detmath::in_default_fp_mode([=] { installed_kernels().mathf_exp2_n(dst, src, count); });
}

void mathf_log_n(float* dst, const float* src, int count) {
    detmath::in_default_fp_mode([=] { installed_kernels().mathf_log_n(dst, src, count); });
}

void mathf_log2_n(float* dst, const float* src, int count) {
    detmath::in_default_fp_mode([=] { installed_kernels().mathf_log2_n(dst, src, count); });
}

void mathf_tanh_n(float* dst, const float* src, int count) {
    detmath::in_default_fp_mode([=] { installed_kernels().mathf_tanh_n(dst, src, count); });
}

void mathf_pow_n(float* dst, const float* x, const float* y, int count) {
    detmath::in_default_fp_mode([=] { installed_kernels().mathf_pow_n(dst, x, y, count); });
}

}  // extern "C"
