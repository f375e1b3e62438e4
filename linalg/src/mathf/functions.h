// SPDX-License-Identifier: MIT
// The correctly rounded exponentials, logarithms and powers, computed in the
// default floating-point mode (the caller has set it): what the public entry
// points (api/mathf.cpp) and the array kernels share.
#pragma once

namespace detmath::mathf {

float exp(float x);
float exp2(float x);
float log(float x);
float log2(float x);
float pow(float x, float y);

}  // namespace detmath::mathf
