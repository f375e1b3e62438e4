/* SPDX-License-Identifier: MIT */
// What the running x86-64 CPU and operating system can execute beyond the
// SSE2 baseline. Compiled for the baseline only, so that it is safe to call
// on any x86-64 CPU before a wider kernel is chosen.
#pragma once

namespace detmath {

// AVX2, with the operating system saving the 256-bit registers.
bool cpu_has_avx2();

// AVX-512F (and the AVX2 and FMA it implies for the compiler), with the
// operating system saving the mask and 512-bit registers.
bool cpu_has_avx512f();

}  // namespace detmath
