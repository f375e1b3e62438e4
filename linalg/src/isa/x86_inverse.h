/* SPDX-License-Identifier: MIT */
// The inverse of one matrix on 256-bit registers, for the AVX2 table (and
// the AVX-512 one, which compiles the same code under its own flags). Every
// lane does what the header's cofactor method writes out, one rounded
// operation at a time, as the 128-bit body of kernel/geometry_bodies.h does.
//
// What bounds a loop of these calls on a Zen 3 core is the two floating-
// point pipes that do all the shuffles (and one of them the divisions), so
// this form is laid out for the fewest shuffles: the result is computed by
// columns, where one lane permutation of the rows serves as an operand of
// the minors and of the cofactor sums alike. With a[i][j] = m[i][j] and the
// s and c minors of the header, and the three lane patterns
//   A = (1, 0, 0, 0), B = (2, 2, 1, 1), C = (3, 3, 3, 2)
// (lane I of A, B and C are the elements other than I, in order):
//   rows20 = (a[2] | a[0]) and rows31 = (a[3] | a[1]), each permuted by A,
//       B and C: six shuffles in all;
//   m0 = B20*C31 - B31*C20 = (c5, c5, c4, c3 | s5, s5, s4, s3),
//   m1 = A20*C31 - A31*C20 = (c4, c2, c2, c1 | s4, s2, s2, s1),
//   m2 = A20*B31 - A31*B20 = (c3, c1, c0, c0 | s3, s1, s0, s0):
//       lane I of m_K is the minor that term K of cofactor group I uses;
//   with the halves of each m_K swapped (s | c), column j of the result
//   for the rows I = 0..3 is sum_K (element K of a[j^1] in lane I) times
//   m_K, so that x = (column 2 | column 0) takes the elements A31, B31,
//   C31 and y = (column 3 | column 1) the elements A20, B20, C20.
// The sign of each term (positive where I + j + K is even) is put into the
// swapped minors ((-x)*y is -(x*y) exactly): the same in both halves of x,
// and the opposite in y, whose first term takes a minor of its own sign and
// whose other two are subtracted ((-x) - y is the header's -x - y, and
// x - (-y) its x + y). The transpose of (x, y) into rows is four shuffles
// before the divisions, which are the last steps of the longest chain.
// The determinant's six products come from two shuffles of the minors and
// one product: (c5*s0, c4*s1, c2*s3, c1*s4 | s5*c0, s4*c1, s2*c3, s1*c4).
//
// Measured on a Zen 3 core, a loop of 4096 calls of this form took 29 to 30
// cycles a call where the previous 256-bit form (rows in pairs of groups,
// 36 shuffles against 21 here) took 33.
//
// x86 makes no NaN from finite operands except inf - inf, and that only in
// the cofactor sums: the determinant of a matrix with an infinite or NaN
// element, or with an infinite minor, is infinite or NaN and refused.
#pragma once

#include <detmath/linalg.h>

#include "isa/x86_ops.h"

#include <immintrin.h>

#include <bit>
#include <cstdint>

#if defined(__AVX2__)

namespace detmath::x86 {

template <int A, int B, int C, int D>
inline __m256 lanes(__m256 r) {
    return _mm256_permute_ps(r, _MM_SHUFFLE(D, C, B, A));
}

// dst may be m: everything is read before anything is stored.
template <typename Tag>
int inverse256(Matrix* dst, const Matrix* m) {
    using Ops = Ops256<Tag>;
    const float* a = &m->m[0][0];
    // Each row in both halves is a load that no shuffle pipe sees; the
    // blends that pair them run on any pipe.
    const auto both_halves = [](const float* row) {
        const __m128 r = _mm_loadu_ps(row);
        return _mm256_set_m128(r, r);
    };
    const __m256 rows20 = _mm256_blend_ps(both_halves(a + 8), both_halves(a), 0xF0);
    const __m256 rows31 = _mm256_blend_ps(both_halves(a + 12), both_halves(a + 4), 0xF0);

    const __m256 a20 = lanes<1, 0, 0, 0>(rows20);
    const __m256 b20 = lanes<2, 2, 1, 1>(rows20);
    const __m256 c20 = lanes<3, 3, 3, 2>(rows20);
    const __m256 a31 = lanes<1, 0, 0, 0>(rows31);
    const __m256 b31 = lanes<2, 2, 1, 1>(rows31);
    const __m256 c31 = lanes<3, 3, 3, 2>(rows31);
    const __m256 m0 = _mm256_sub_ps(_mm256_mul_ps(b20, c31), _mm256_mul_ps(b31, c20));
    const __m256 m1 = _mm256_sub_ps(_mm256_mul_ps(a20, c31), _mm256_mul_ps(a31, c20));
    const __m256 m2 = _mm256_sub_ps(_mm256_mul_ps(a20, b31), _mm256_mul_ps(a31, b20));
    const auto swap_halves = [](__m256 r) { return _mm256_permute2f128_ps(r, r, 0x01); };
    const __m256 swapped0 = swap_halves(m0);
    const __m256 swapped1 = swap_halves(m1);
    const __m256 swapped2 = swap_halves(m2);

    // (c5, c4, c2, c1 | s5, s4, s2, s1) times (s0, s1, s3, s4 | c0, c1, c3,
    // c4): p_k = s_k * c_(5-k) as (p0, p1, p3, p4 | p5, p4, p2, p1).
    const __m256 products =
        _mm256_mul_ps(_mm256_shuffle_ps(m0, m1, _MM_SHUFFLE(3, 1, 2, 0)),
                      _mm256_shuffle_ps(swapped2, swapped0, _MM_SHUFFLE(2, 3, 1, 2)));
    const __m128 low = _mm256_castps256_ps128(products);
    const __m128 high = _mm256_extractf128_ps(products, 1);
    const float p0 = _mm_cvtss_f32(low);
    const float p1 = _mm_cvtss_f32(_mm_movehdup_ps(low));
    const float p2 = _mm_cvtss_f32(_mm_movehl_ps(high, high));
    const float p3 = _mm_cvtss_f32(_mm_movehl_ps(low, low));
    const float p4 = _mm_cvtss_f32(_mm_movehdup_ps(high));
    const float p5 = _mm_cvtss_f32(high);
    const float det = ((((p0 - p1) + p2) + p3) - p4) + p5;
    // Zero, infinite or NaN, in integer instructions: the magnitude's bits
    // minus one are then 0x7F7FFFFF or more (zero wraps around).
    const std::uint32_t magnitude = std::bit_cast<std::uint32_t>(det) & 0x7FFFFFFFU;
    if (magnitude - 1U >= 0x7F7FFFFFU) {
        return 0;
    }

    // The signs of the terms: lanes 1 and 3, or 0 and 2, negated.
    const __m256 odd_lanes =
        _mm256_castsi256_ps(_mm256_setr_epi32(0, sign_bit, 0, sign_bit, 0, sign_bit, 0, sign_bit));
    const __m256 even_lanes =
        _mm256_castsi256_ps(_mm256_setr_epi32(sign_bit, 0, sign_bit, 0, sign_bit, 0, sign_bit, 0));
    const __m256 first_x = _mm256_xor_ps(swapped0, odd_lanes);
    const __m256 first_y = _mm256_xor_ps(swapped0, even_lanes);
    const __m256 second = _mm256_xor_ps(swapped1, even_lanes);
    const __m256 third = _mm256_xor_ps(swapped2, odd_lanes);
    // x = (column 2 | column 0) and y = (column 3 | column 1), lane I of
    // each half in row I.
    const __m256 x =
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a31, first_x), _mm256_mul_ps(b31, second)),
                      _mm256_mul_ps(c31, third));
    const __m256 y =
        _mm256_sub_ps(_mm256_sub_ps(_mm256_mul_ps(a20, first_y), _mm256_mul_ps(b20, second)),
                      _mm256_mul_ps(c20, third));

    // With r the result, unpacklo(x, y) holds the pairs (r[0][2] r[0][3],
    // r[1][2] r[1][3] | r[0][0] r[0][1], r[1][0] r[1][1]) and unpackhi the
    // same of rows 2 and 3; one lane-crossing permutation puts each in order.
    constexpr int in_order = _MM_SHUFFLE(1, 3, 0, 2);
    const auto as_ps = [](__m256d r) { return _mm256_castpd_ps(r); };
    const __m256 rows01 =
        as_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_unpacklo_ps(x, y)), in_order));
    const __m256 rows23 =
        as_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_unpackhi_ps(x, y)), in_order));
    const __m256 divisor = _mm256_set1_ps(det);
    __m256 first = _mm256_div_ps(rows01, divisor);
    __m256 last = _mm256_div_ps(rows23, divisor);
    // A NaN lane is rare (inf - inf in a cofactor sum): one test for both.
    const __m256 nan_lanes = _mm256_cmp_ps(first, last, _CMP_UNORD_Q);
    if (_mm256_testz_ps(nan_lanes, nan_lanes) == 0) [[unlikely]] {
        first = Ops::canonical(first);
        last = Ops::canonical(last);
    }
    float* out = &dst->m[0][0];
    Ops::store(out, first);
    Ops::store(out + 8, last);
    return 1;
}

}  // namespace detmath::x86

#endif
