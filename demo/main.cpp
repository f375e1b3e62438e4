// SPDX-License-Identifier: MIT
// The demonstration: two vectors, a rotation matrix built from fixed sines
// and cosines, and one vector transformed by it.
#include "demo.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The sines and cosines of the single-precision angles 0.5, 0.9 and 0.1
// radians, as bit patterns so that no library's sin or cos is involved.
constexpr float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

constexpr float sin_x = from_bits(0x3EF57744U);
constexpr float sin_y = from_bits(0x3F48881DU);
constexpr float sin_z = from_bits(0x3DCC7577U);
constexpr float cos_x = from_bits(0x3F60A940U);
constexpr float cos_y = from_bits(0x3F1F21D5U);
constexpr float cos_z = from_bits(0x3F7EB898U);

}  // namespace

int main() {
    const Vector a = {-5.0F, 1.0F, 17.0F, 0.0F};
    Vector b = {1.0F, 2.0F, 0.5F, 0.0F};
    Matrix m;

    vector_print("a", &a);
    vector_print("b", &b);
    matrix_rotation(&m, sin_x, sin_y, sin_z, cos_x, cos_y, cos_z);
    matrix_print("m", &m);
    vector_transform(&b, &a, &m);
    vector_print("nb", &b);

    // Output that never arrived is a failure, not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fputs("demo: could not write standard output\n", stderr);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
