// SPDX-License-Identifier: MIT
#include "plain_c_check.h"

#include "plain_c.h"

#include <detmath/linalg.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace bench {
namespace {

// The same inputs on every run: the high half of a 64-bit linear
// congruential generator's state (the one bench::Values uses).
class Bits {
  public:
    std::uint64_t next() {
        // Unsigned arithmetic wraps modulo 2 to the 64th, which is the generator's modulus.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator have short periods (bit 0 simply alternates), so only
        // the upper 32 are handed out.
        return state_ >> 32U;
    }

    // Mostly ordinary magnitudes, so that sums do not all overflow; one in
    // eight any bit pattern at all.
    float next_float() {
        const auto bits = static_cast<std::uint32_t>(next());
        // A second draw supplies the arbitrary pattern, since the first is known to end in three
        // zero bits here.
        if ((bits & 7U) == 0) {
            return std::bit_cast<float>(static_cast<std::uint32_t>(next()));
        }
        // The biased exponent falls in 100 to 155, so magnitudes run from 2^-27 to just under
        // 2^29. The shift leaves out the three bits already tested above.
        const std::uint32_t exponent = 100U + (bits >> 3U) % 56U;
        // The mask keeps the sign and the 23 fraction bits and clears the exponent field, which
        // the new exponent then fills.
        return std::bit_cast<float>((bits & 0x807FFFFFU) | exponent << 23U);
    }

  private:
    std::uint64_t state_ = 0x243F6A8885A308D3ULL;
};

// 4099 is 4096 + 3, so steps of 4, 8 or 16 elements leave three over.
constexpr int count = 4099;  // every kernel's whole steps and a tail

std::vector<Vector> vectors(Bits& bits) {
    std::vector<Vector> v(count);
    for (Vector& item : v) {
        // Initializers in braces are evaluated left to right, so the draws land in x, y, z, w in a
        // fixed order; ordinary function arguments would not promise that.
        item = Vector{bits.next_float(), bits.next_float(), bits.next_float(), bits.next_float()};
    }
    return v;
}

std::vector<Matrix> matrices(Bits& bits) {
    std::vector<Matrix> ms(count);
    for (Matrix& m : ms) {
        for (auto& group : m.m) {
            for (float& element : group) {
                element = bits.next_float();
            }
        }
    }
    return ms;
}

bool same_lanes(std::FILE* log, const char* what, const float* ours, const float* plain,
                std::size_t lanes) {
    for (std::size_t k = 0; k < lanes; ++k) {
        const bool ours_nan = std::isnan(ours[k]);
        // A NaN from the library asks only for some NaN from plain C. Otherwise the bits are
        // compared, not the values, so +0 against -0 counts as a difference, and so does a NaN
        // from plain C alone.
        if (ours_nan
                ? !std::isnan(plain[k])
                : std::bit_cast<std::uint32_t>(ours[k]) != std::bit_cast<std::uint32_t>(plain[k])) {
            std::fprintf(
                log, "plain C %s differs from the library at float %zu: %08x against %08x\n", what,
                k, std::bit_cast<std::uint32_t>(plain[k]), std::bit_cast<std::uint32_t>(ours[k]));
            return false;
        }
    }
    return true;
}

// Views the whole array as floats, four per vector. The vector must not be empty, which count
// ensures.
const float* floats(const std::vector<Vector>& v) { return &v[0].x; }
const float* floats(const std::vector<Matrix>& ms) { return &ms[0].m[0][0]; }

}  // namespace

bool plain_c_matches_library(std::FILE* log) {
    Bits bits;
    // The draws come from one generator, so the order of these three lines fixes the inputs;
    // swapping them changes what is tested.
    const std::vector<Vector> a = vectors(bits);
    const std::vector<Vector> b = vectors(bits);
    const std::vector<Matrix> ms = matrices(bits);
    const Matrix n = ms[count / 2];
    const std::size_t vector_lanes = 4 * static_cast<std::size_t>(count);
    bool same = true;

    // For operations that overwrite an operand: both sides start from their own copy of b, so
    // neither sees the other's result.
    const auto in_place = [&](const char* what, auto ours_op, auto plain_op) {
        std::vector<Vector> ours = b;
        std::vector<Vector> plain = b;
        ours_op(ours.data(), a.data(), count);
        plain_op(plain.data(), a.data(), count);
        // Once same is false the && skips same_lanes, so the log gets one difference at most,
        // while later operations still run.
        same = same && same_lanes(log, what, floats(ours), floats(plain), vector_lanes);
    };
    in_place("add_n", vector_add_n, plain_add_n);
    in_place("sub_n", vector_sub_n, plain_sub_n);

    // For operations with two sources and a destination of their own; a and b are shared because
    // both sides only read them.
    const auto apart = [&](const char* what, auto ours_op, auto plain_op) {
        std::vector<Vector> ours(count);
        std::vector<Vector> plain(count);
        ours_op(ours.data(), a.data(), b.data(), count);
        plain_op(plain.data(), a.data(), b.data(), count);
        same = same && same_lanes(log, what, floats(ours), floats(plain), vector_lanes);
    };
    apart("add3_n", vector_add3_n, plain_add3_n);
    apart("sub3_n", vector_sub3_n, plain_sub3_n);

    std::vector<Vector> ours_vecs = a;
    std::vector<Vector> plain_vecs = a;
    vector_transform_n(ours_vecs.data(), count, &ms[0]);
    plain_transform_n(plain_vecs.data(), count, &ms[0]);
    same =
        same && same_lanes(log, "transform_n", floats(ours_vecs), floats(plain_vecs), vector_lanes);

    std::vector<Matrix> ours_ms = ms;
    std::vector<Matrix> plain_ms = ms;
    matrix_multiply_by_n(ours_ms.data(), count, &n);
    plain_multiply_by_n(plain_ms.data(), count, &n);
    // Sixteen floats per matrix, 65584 in all.
    same = same && same_lanes(log, "multiply_by_n", floats(ours_ms), floats(plain_ms),
                              16 * static_cast<std::size_t>(count));

    std::vector<float> ours_dots(count);
    std::vector<float> plain_dots(count);
    vector_dot3_n(ours_dots.data(), a.data(), b.data(), count);
    plain_dot3_n(plain_dots.data(), a.data(), b.data(), count);
    // One float per pair of vectors, so the lane count is count itself.
    same = same && same_lanes(log, "dot3_n", ours_dots.data(), plain_dots.data(),
                              static_cast<std::size_t>(count));
    return same;
}

}  // namespace bench
