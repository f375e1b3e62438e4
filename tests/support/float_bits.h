// SPDX-License-Identifier: MIT
// What the tests of the correctly rounded functions share: floats as their
// bit patterns, the patterns the special-value tables name, and a one-
// argument function with its name for the tables' rows.
#pragma once

#include <bit>
#include <cstdint>

namespace float_bits {

inline std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }
inline float from_bits(std::uint32_t pattern) { return std::bit_cast<float>(pattern); }

inline constexpr std::uint32_t nan_bits = 0x7FC00000U;
inline constexpr std::uint32_t neg = 0x80000000U;
inline constexpr std::uint32_t inf = 0x7F800000U;

struct Unary {
    const char* name;
    float (*f)(float);
};

// A row of a table: the function, an input and the expected result, as bits.
struct UnaryCase {
    Unary function;
    std::uint32_t x;
    std::uint32_t expected;
};

}  // namespace float_bits
