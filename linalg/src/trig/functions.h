// SPDX-License-Identifier: MIT
// What the array kernels of the sines and cosines share with the scalar
// functions: the scalar functions themselves, for the lanes the fast path
// leaves undecided. The kernels are entries of each instruction set's
// KernelTable (kernel/table.h).
#pragma once

namespace detmath::trig {

// The correctly rounded functions, computed in the default floating-point
// mode (the caller has set it).
float sin(float x);
float cos(float x);
void sincos(float x, float* s, float* c);
float tan(float x);

}  // namespace detmath::trig

// The same four in the AVX encoding (isa/avx2.cpp), which the AVX-512 table
// uses too.
namespace detmath::avx2 {

float scalar_sin(float x);
float scalar_cos(float x);
void scalar_sincos(float x, float* s, float* c);
float scalar_tan(float x);

}  // namespace detmath::avx2
