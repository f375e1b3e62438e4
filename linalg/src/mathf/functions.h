// SPDX-License-Identifier: MIT
// The correctly rounded exponentials, logarithms and powers, computed in the
// default floating-point mode (the caller has set it): what the public entry
// points (api/mathf.cpp) and the array kernels share.
#pragma once

namespace detmath::mathf {

float exp(float x);
float exp2(float x);
float exp10(float x);
float log(float x);
float log2(float x);
float log10(float x);
float pow(float x, float y);
float hypot(float x, float y);
float cbrt(float x);
float expm1(float x);
float tanh(float x);

// The arrays, the scalar function element by element (kernel/operations.h,
// family mathf_array): compiled once, for the baseline instruction set.
void mathf_exp_n(float* dst, const float* src, int count);
void mathf_exp2_n(float* dst, const float* src, int count);
void mathf_log_n(float* dst, const float* src, int count);
void mathf_log2_n(float* dst, const float* src, int count);
void mathf_tanh_n(float* dst, const float* src, int count);
void mathf_pow_n(float* dst, const float* x, const float* y, int count);

}  // namespace detmath::mathf

// The arrays in AVX2's lanes (isa/avx2.cpp), which the AVX-512 table uses
// too.
namespace detmath::avx2 {

void mathf_exp_n(float* dst, const float* src, int count);
void mathf_exp2_n(float* dst, const float* src, int count);
void mathf_log_n(float* dst, const float* src, int count);
void mathf_log2_n(float* dst, const float* src, int count);
void mathf_pow_n(float* dst, const float* x, const float* y, int count);

}  // namespace detmath::avx2
