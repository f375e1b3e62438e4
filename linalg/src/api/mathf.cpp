// SPDX-License-Identifier: MIT
// The public entry points of the correctly rounded exponentials, logarithms
// and powers (the functions themselves are in mathf/functions.cpp). Each
// computes in the default floating-point mode whatever the caller set, and
// leaves the caller's mode as it was (in_default_mode, platform/fp_mode.h):
// when the mode test shows the default already (the common case) the call
// to the function is the entry's last act, a jump. The arrays go through
// the installed table, which holds the forms its instruction set runs
// fastest.
#include <detmath/mathf.h>

#include "kernel/table.h"
#include "mathf/functions.h"
#include "platform/fp_mode.h"

using detmath::in_default_mode;
using detmath::installed;
using detmath::KernelTable;

extern "C" {

float mathf_exp(float x) { return in_default_mode<detmath::mathf::exp>(x); }

float mathf_exp2(float x) { return in_default_mode<detmath::mathf::exp2>(x); }

float mathf_exp10(float x) { return in_default_mode<detmath::mathf::exp10>(x); }

float mathf_log(float x) { return in_default_mode<detmath::mathf::log>(x); }

float mathf_log2(float x) { return in_default_mode<detmath::mathf::log2>(x); }

float mathf_log10(float x) { return in_default_mode<detmath::mathf::log10>(x); }

float mathf_pow(float x, float y) { return in_default_mode<detmath::mathf::pow>(x, y); }

float mathf_hypot(float x, float y) { return in_default_mode<detmath::mathf::hypot>(x, y); }

float mathf_cbrt(float x) { return in_default_mode<detmath::mathf::cbrt>(x); }

float mathf_expm1(float x) { return in_default_mode<detmath::mathf::expm1>(x); }

float mathf_tanh(float x) { return in_default_mode<detmath::mathf::tanh>(x); }

void mathf_exp_n(float* dst, const float* src, int count) {
    in_default_mode<installed<&KernelTable::mathf_exp_n>>(dst, src, count);
}

void mathf_exp2_n(float* dst, const float* src, int count) {
    in_default_mode<installed<&KernelTable::mathf_exp2_n>>(dst, src, count);
}

void mathf_log_n(float* dst, const float* src, int count) {
    in_default_mode<installed<&KernelTable::mathf_log_n>>(dst, src, count);
}

void mathf_log2_n(float* dst, const float* src, int count) {
    in_default_mode<installed<&KernelTable::mathf_log2_n>>(dst, src, count);
}

void mathf_tanh_n(float* dst, const float* src, int count) {
    in_default_mode<installed<&KernelTable::mathf_tanh_n>>(dst, src, count);
}

void mathf_pow_n(float* dst, const float* x, const float* y, int count) {
    in_default_mode<installed<&KernelTable::mathf_pow_n>>(dst, x, y, count);
}

}  // extern "C"
