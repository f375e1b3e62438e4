// What the array kernels of the sines and cosines share with the scalar
// functions: the scalar functions themselves (for the lanes the fast path
// leaves undecided) and the table of kernels each instruction set fills.
#pragma once

#include <cstdint>
#include <span>

namespace detmath::trig {

// The correctly rounded functions, computed in the default floating-point
// mode (the caller has set it).
float sin(float x);
float cos(float x);
void sincos(float x, float* s, float* c);

struct TrigKernels {
    // Named like the vector kernel set it belongs with.
    const char* name;
    void (*sin_n)(float* dst, const float* src, int count);
    void (*cos_n)(float* dst, const float* src, int count);
    void (*sincos_n)(float* s, float* c, const float* src, int count);
};

// Every trig kernel table compiled into this build, scalar first.
std::span<const TrigKernels* const> trig_kernel_tables();

// The table of the vector kernel set in use.
const TrigKernels& active_trig_kernels();

// The quiet NaN every NaN result is.
inline constexpr std::uint32_t canonical_nan_bits = 0x7FC00000U;

}  // namespace detmath::trig
