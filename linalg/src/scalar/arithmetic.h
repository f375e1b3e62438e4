// SPDX-License-Identifier: MIT
// The readable definitions of the conventional single-vector arithmetic and
// of the minimum and maximum, which both the single entry points and the
// scalar array kernels use: plain float arithmetic, one rounding per
// operation, in the order <detmath/linalg.h> documents, and every NaN the
// canonical one.
#pragma once

#include <detmath/linalg.h>

#include "kernel/table.h"

#include <bit>
#include <cstdint>

namespace detmath::arithmetic {

inline bool is_nan(float f) {
    return (std::bit_cast<std::uint32_t>(f) & 0x7FFFFFFFU) > 0x7F800000U;
}

// The bits of a float as an unsigned key that orders as the floats do, -0
// below +0: negative floats with every bit flipped (a larger magnitude is
// then a smaller key), the others with the sign bit set.
inline std::uint32_t order_key(float f) {
    const auto bits = std::bit_cast<std::uint32_t>(f);
    return (bits >> 31U) != 0 ? ~bits : bits | 0x80000000U;
}

// The rule of vector_min and vector_max, by integer comparisons only: no
// floating-point comparison, so nothing is raised, not even for a
// signalling NaN. The smaller of a and b, or the larger where `larger`.
// Chosen by masks, not branches: which lane wins is data, and a branch on
// it would be mispredicted half the time.
inline float extreme_lane(float a, float b, bool larger) {
    const auto a_bits = std::bit_cast<std::uint32_t>(a);
    const auto b_bits = std::bit_cast<std::uint32_t>(b);
    const std::uint32_t key_a = order_key(a);
    const std::uint32_t key_b = order_key(b);
    const bool take_b = larger ? key_a < key_b : key_b < key_a;
    const std::uint32_t b_mask = 0U - static_cast<std::uint32_t>(take_b);
    const std::uint32_t nan_mask = 0U - static_cast<std::uint32_t>(is_nan(a) || is_nan(b));
    const std::uint32_t chosen = (b_bits & b_mask) | (a_bits & ~b_mask);
    return std::bit_cast<float>((canonical_nan & nan_mask) | (chosen & ~nan_mask));
}

// Each lane by extreme_lane. Defined once, in scalar/scalar.cpp, for the
// scalar kernels and the single entry points alike: one copy of the
// branches, which WebAssembly pays for in the module's size.
Vector extreme(const Vector& a, const Vector& b, bool larger);

inline Vector min(const Vector& a, const Vector& b) { return extreme(a, b, false); }
inline Vector max(const Vector& a, const Vector& b) { return extreme(a, b, true); }

inline Vector add(const Vector& a, const Vector& b) {
    return {canonical(a.x + b.x), canonical(a.y + b.y), canonical(a.z + b.z), canonical(a.w + b.w)};
}

inline Vector sub(const Vector& a, const Vector& b) {
    return {canonical(a.x - b.x), canonical(a.y - b.y), canonical(a.z - b.z), canonical(a.w - b.w)};
}

inline Vector scale(const Vector& a, float s) {
    return {canonical(a.x * s), canonical(a.y * s), canonical(a.z * s), canonical(a.w * s)};
}

// a + (b * s): the product rounded on its own (the library is never built
// with contraction), then the sum.
inline Vector madd(const Vector& a, const Vector& b, float s) {
    const float x = b.x * s;
    const float y = b.y * s;
    const float z = b.z * s;
    const float w = b.w * s;
    return {canonical(a.x + x), canonical(a.y + y), canonical(a.z + z), canonical(a.w + w)};
}

}  // namespace detmath::arithmetic
