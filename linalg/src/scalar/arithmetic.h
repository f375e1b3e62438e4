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
// signalling NaN.
inline float min_lane(float a, float b) {
    if (is_nan(a) || is_nan(b)) {
        return std::bit_cast<float>(canonical_nan);
    }
    return order_key(b) < order_key(a) ? b : a;
}

inline float max_lane(float a, float b) {
    if (is_nan(a) || is_nan(b)) {
        return std::bit_cast<float>(canonical_nan);
    }
    return order_key(b) > order_key(a) ? b : a;
}

inline Vector min(const Vector& a, const Vector& b) {
    return {min_lane(a.x, b.x), min_lane(a.y, b.y), min_lane(a.z, b.z), min_lane(a.w, b.w)};
}

inline Vector max(const Vector& a, const Vector& b) {
    return {max_lane(a.x, b.x), max_lane(a.y, b.y), max_lane(a.z, b.z), max_lane(a.w, b.w)};
}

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
