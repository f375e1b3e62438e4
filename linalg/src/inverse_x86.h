/* SPDX-License-Identifier: MIT */
// The inverse of one matrix on 256-bit registers, for the AVX2 table (and
// the AVX-512 one, which compiles the same code under its own flags). Every
// lane does what the header's cofactor method writes out, one rounded
// operation at a time, as the 128-bit body of geometry_bodies.h does; this
// form arranges the lanes so that two result groups share a register and
// nearly every move stays inside a 128-bit half: sixteen divisions in two
// instructions, half the products and sums of the 128-bit form, and a
// third fewer shuffles. Measured on a Zen 3 core, 4096 inverses through
// the table took 45 to 48 us, against 62 to 66 us for the 128-bit body.
// What bounds it is the longest chain of one call (loads, minors, the
// determinant's five ordered additions, the divisions) times the number of
// its instructions, which caps how many calls the core overlaps; the
// results are therefore put in order before the divisions, not after.
//
// With a[i][j] = m[i][j] and the s and c minors of the header:
//   rows20 = (a[2] | a[0]) and rows31 = (a[3] | a[1]) give the minors as
//       (c0, c1, c2, c3 | s0, s1, s2, s3) and (c4, c5, c4, c5 | s4, s5,
//       s4, s5), each lane one rounded product minus another;
//   a result register holds two groups g and h (0 and 2, or 1 and 3) as
//       (g[0], g[1], h[0], h[1] | g[2], g[3], h[2], h[3]): lanes 0 and 1 of
//       a group use the c minors and lanes 2 and 3 the s minors, so each
//       term of the cofactor sums is an element register times a minor
//       register (c_k, c_k, c_l, c_l | s_k, s_k, s_l, s_l);
//   the element registers hold (a1e, -a0e, a1f, -a0f | a3e, -a2e, a3f,
//       -a2f): the sign of each term that alternates along a group is
//       moved into the element ((-x)*y is -(x*y) exactly);
// what is left of each term's sign is then the same in every lane of a
// group, and the same for the groups 0 and 2 (and for 1 and 3):
//   groups 0, 2:   (t0 - t1) + t2       the header's  t0 - t1 + t2
//   groups 1, 3:   (t1 - t0) - t2       the header's -t0 + t1 - t2
// ((-x) + y is y - x exactly). x86 makes no NaN from finite operands
// except inf - inf, and that only in the cofactor sums: the determinant
// of a matrix with an infinite or NaN element, or with an infinite minor,
// is infinite or NaN and refused.
#pragma once

#include <detmath/linalg.h>

#include "x86_ops.h"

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
    using Ops = Lanes256<Tag>;
    const float* a = &m->m[0][0];
    const __m256 rows20 = _mm256_loadu2_m128(a, a + 8);
    const __m256 rows31 = _mm256_loadu2_m128(a + 4, a + 12);
    const __m256 rows02 = _mm256_loadu2_m128(a + 8, a);
    const __m256 rows13 = _mm256_loadu2_m128(a + 12, a + 4);

    // (c0, c1, c2, c3 | s0, s1, s2, s3) and (c4, c5, c4, c5 | s4, s5, s4, s5).
    const __m256 low =
        _mm256_sub_ps(_mm256_mul_ps(lanes<0, 0, 0, 1>(rows20), lanes<1, 2, 3, 2>(rows31)),
                      _mm256_mul_ps(lanes<0, 0, 0, 1>(rows31), lanes<1, 2, 3, 2>(rows20)));
    const __m256 high =
        _mm256_sub_ps(_mm256_mul_ps(lanes<1, 2, 1, 2>(rows20), lanes<3, 3, 3, 3>(rows31)),
                      _mm256_mul_ps(lanes<1, 2, 1, 2>(rows31), lanes<3, 3, 3, 3>(rows20)));

    // p_k = s_k * c_(5-k): (p0, p1, p2, p3 | p5, p4, p3, p2).
    const __m256 products = _mm256_mul_ps(_mm256_permute2f128_ps(low, low, 0x01),
                                          _mm256_shuffle_ps(high, low, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m128 first4 = _mm256_castps256_ps128(products);
    const __m128 last2 = _mm256_extractf128_ps(products, 1);
    const float p0 = _mm_cvtss_f32(first4);
    const float p1 = _mm_cvtss_f32(_mm_movehdup_ps(first4));
    const float p2 = _mm_cvtss_f32(_mm_movehl_ps(first4, first4));
    const float p3 = _mm_cvtss_f32(_mm_shuffle_ps(first4, first4, _MM_SHUFFLE(3, 3, 3, 3)));
    const float p4 = _mm_cvtss_f32(_mm_movehdup_ps(last2));
    const float p5 = _mm_cvtss_f32(last2);
    const float det = ((((p0 - p1) + p2) + p3) - p4) + p5;
    // Zero, infinite or NaN, in integer instructions: the magnitude's bits
    // minus one are then 0x7F7FFFFF or more (zero wraps around).
    const std::uint32_t magnitude = std::bit_cast<std::uint32_t>(det) & 0x7FFFFFFFU;
    if (magnitude - 1U >= 0x7F7FFFFFU) {
        return 0;
    }

    // The elements of e and f: (a1e, -a0e, a1f, -a0f | a3e, -a2e, a3f, -a2f).
    const __m256 negated02 =
        _mm256_xor_ps(rows02, _mm256_castsi256_ps(_mm256_set1_epi32(sign_bit)));
    const __m256d e01 = _mm256_castps_pd(_mm256_unpacklo_ps(rows13, negated02));
    const __m256d e23 = _mm256_castps_pd(_mm256_unpackhi_ps(rows13, negated02));
    const auto as_ps = [](__m256d r) { return _mm256_castpd_ps(r); };
    const __m256 e10 = as_ps(_mm256_permute_pd(e01, 0x5));
    const __m256 e21 = as_ps(_mm256_shuffle_pd(e23, e01, 0xA));
    const __m256 e33 = as_ps(_mm256_permute_pd(e23, 0xF));
    const __m256 e00 = as_ps(_mm256_permute_pd(e01, 0x0));
    const __m256 e32 = as_ps(_mm256_permute_pd(e23, 0x5));

    // The minors k and l: (c_k, c_k, c_l, c_l | s_k, s_k, s_l, s_l).
    const __m256 m54 = lanes<1, 1, 0, 0>(high);
    const __m256 m42 = _mm256_shuffle_ps(high, low, _MM_SHUFFLE(2, 2, 0, 0));
    const __m256 m30 = lanes<3, 3, 0, 0>(low);
    const __m256 m53 = _mm256_shuffle_ps(high, low, _MM_SHUFFLE(3, 3, 1, 1));
    const __m256 m21 = lanes<2, 2, 1, 1>(low);
    const __m256 m10 = lanes<1, 1, 0, 0>(low);

    // Groups 0 and 2, then 1 and 3, as (g[0], g[1], h[0], h[1] | g[2], g[3],
    // h[2], h[3]).
    const __m256 even = _mm256_add_ps(
        _mm256_sub_ps(_mm256_mul_ps(e10, m54), _mm256_mul_ps(e21, m42)), _mm256_mul_ps(e33, m30));
    const __m256 odd = _mm256_sub_ps(
        _mm256_sub_ps(_mm256_mul_ps(e21, m21), _mm256_mul_ps(e00, m53)), _mm256_mul_ps(e32, m10));

    // Into the order of the groups before the divisions, which are the last
    // steps of the longest chain.
    constexpr int in_order = _MM_SHUFFLE(3, 1, 2, 0);
    const __m256d even_pairs = _mm256_castps_pd(even);
    const __m256d odd_pairs = _mm256_castps_pd(odd);
    const __m256 groups01 =
        as_ps(_mm256_permute4x64_pd(_mm256_shuffle_pd(even_pairs, odd_pairs, 0x0), in_order));
    const __m256 groups23 =
        as_ps(_mm256_permute4x64_pd(_mm256_shuffle_pd(even_pairs, odd_pairs, 0xF), in_order));
    const __m256 divisor = _mm256_set1_ps(det);
    __m256 first = _mm256_div_ps(groups01, divisor);
    __m256 second = _mm256_div_ps(groups23, divisor);
    // A NaN lane is rare (inf - inf in a cofactor sum): one test for both.
    const __m256 nan_lanes = _mm256_cmp_ps(first, second, _CMP_UNORD_Q);
    if (_mm256_testz_ps(nan_lanes, nan_lanes) == 0) [[unlikely]] {
        first = Ops::canonical(first);
        second = Ops::canonical(second);
    }
    float* out = &dst->m[0][0];
    Ops::store(out, first);
    Ops::store(out + 8, second);
    return 1;
}

}  // namespace detmath::x86

#endif
