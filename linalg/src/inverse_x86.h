/* SPDX-License-Identifier: MIT */
// The inverse of one matrix on 256-bit registers, for the AVX2 table (and
// the AVX-512 one, which compiles the same code under its own flags). Every
// lane does what the header's cofactor method writes out, one rounded
// operation at a time, as the 128-bit body of geometry_bodies.h does; this
// form only arranges the lanes so that two result groups share a register:
// sixteen divisions in two instructions, and half the products, sums and
// NaN replacements of the 128-bit form.
//
// The pieces, with a[i][j] = m[i][j] and the s and c minors of the header:
//   P_x = (a2x, a0x), Q_x = (a3x, a1x) as 64-bit pairs, so that for the
//       minor k over the elements (p, q), P_p*Q_q - Q_p*P_q = (c_k, s_k);
//   minor registers z1, z2, z3: four such (c_k, s_k) pairs each, chosen so
//       that one in-lane permute makes every (c_k, c_k, s_k, s_k | c_l, c_l,
//       s_l, s_l) a cofactor term needs, and so that the determinant's
//       products s_k * c_(5-k) come from two multiplies;
//   element registers: sw_e = (a1e, -a0e, a3e, -a2e), the elements that
//       multiply the minors in lanes 0..3 of a result group, with the sign
//       of each lane's terms that alternates along the group moved into
//       the element ((-x)*y is -(x*y) exactly);
// what is left of each term's sign is the same in every lane of a group
// and the same for the groups 0 and 2 (and for 1 and 3), which therefore
// share a register:
//   groups 0, 2:   (t0 - t1) + t2       the header's  t0 - t1 + t2
//   groups 3, 1:   (t1 - t0) - t2       the header's -t0 + t1 - t2
// ((-x) + y is y - x exactly). x86 makes no NaN from finite operands
// except inf - inf, and that only in the cofactor sums: the determinant
// of a matrix with an infinite or NaN element, or with an infinite minor,
// is infinite or NaN and refused.
#pragma once

#include <detmath/linalg.h>

#include "x86_ops.h"

#include <immintrin.h>

#include <cmath>

#if defined(__AVX2__)

namespace detmath::x86 {

// The 64-bit pairs of r in the order Order names.
template <int Order>
inline __m256 pick_pairs(__m256 r) {
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(r), Order));
}

// P_p*Q_q - Q_p*P_q for the four (p, q) of the 64-bit slots, P and Q held
// as (P0, P1, P2, P3) and (Q0, Q1, Q2, Q3).
template <int P0, int P1, int P2, int P3, int Q0, int Q1, int Q2, int Q3>
inline __m256 minor_pairs(__m256 p, __m256 q) {
    constexpr int first = _MM_SHUFFLE(P3, P2, P1, P0);
    constexpr int second = _MM_SHUFFLE(Q3, Q2, Q1, Q0);
    return _mm256_sub_ps(_mm256_mul_ps(pick_pairs<first>(p), pick_pairs<second>(q)),
                         _mm256_mul_ps(pick_pairs<first>(q), pick_pairs<second>(p)));
}

// dst may be m: everything is read before anything is stored.
template <typename Tag>
int inverse256(Matrix* dst, const Matrix* m) {
    using Ops = Lanes256<Tag>;
    const float* a = &m->m[0][0];
    const __m256 rows02 =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(a)), _mm_loadu_ps(a + 8), 1);
    const __m256 rows13 =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(a + 4)), _mm_loadu_ps(a + 12), 1);

    // (P0, P1, P2, P3) and (Q0, Q1, Q2, Q3).
    const __m256i interleave = _mm256_setr_epi32(4, 0, 5, 1, 6, 2, 7, 3);
    const __m256 p = _mm256_permutevar8x32_ps(rows02, interleave);
    const __m256 q = _mm256_permutevar8x32_ps(rows13, interleave);

    // The (p, q) of minor k: 0 (0,1), 1 (0,2), 2 (0,3), 3 (1,2), 4 (1,3),
    // 5 (2,3). Minors by slot: z1 (0, 5 | 1, 4), z2 (4, 3 | 2, 0),
    // z3 (3, 1 | 5, 2).
    const __m256 z1 = minor_pairs<0, 2, 0, 1, 1, 3, 2, 3>(p, q);
    const __m256 z2 = minor_pairs<1, 1, 0, 0, 3, 2, 3, 1>(p, q);
    const __m256 z3 = minor_pairs<1, 0, 2, 0, 2, 2, 3, 3>(p, q);

    // Each half's pairs against their partners: z1 gives
    // (p5, p0, p0, p5 | p4, p1, p1, p4) and z2 p2, p3 in lanes 2 and 3,
    // with p_k = s_k * c_(5-k).
    const __m256 d1 = _mm256_mul_ps(z1, _mm256_permute_ps(z1, _MM_SHUFFLE(0, 1, 2, 3)));
    const __m256 d2 = _mm256_mul_ps(
        z2, _mm256_permutevar8x32_ps(z2, _mm256_setr_epi32(0, 1, 5, 4, 4, 5, 6, 7)));
    const __m128 low1 = _mm256_castps256_ps128(d1);
    const __m128 high1 = _mm256_extractf128_ps(d1, 1);
    const __m128 low2 = _mm256_castps256_ps128(d2);
    const float p0 = _mm_cvtss_f32(_mm_movehdup_ps(low1));
    const float p1 = _mm_cvtss_f32(_mm_movehdup_ps(high1));
    const float p2 = _mm_cvtss_f32(_mm_movehl_ps(low2, low2));
    const float p3 = _mm_cvtss_f32(_mm_shuffle_ps(low2, low2, _MM_SHUFFLE(3, 3, 3, 3)));
    const float p4 = _mm_cvtss_f32(high1);
    const float p5 = _mm_cvtss_f32(low1);
    const float det = ((((p0 - p1) + p2) + p3) - p4) + p5;
    if (det == 0.0F || !std::isfinite(det)) {
        return 0;
    }

    // (sw0 | sw1) and (sw2 | sw3).
    const __m256 negated02 = _mm256_xor_ps(rows02, _mm256_castsi256_ps(_mm256_set1_epi32(sign_bit)));
    constexpr int columns = _MM_SHUFFLE(3, 1, 2, 0);
    const __m256 sw01 = pick_pairs<columns>(_mm256_unpacklo_ps(rows13, negated02));
    const __m256 sw23 = pick_pairs<columns>(_mm256_unpackhi_ps(rows13, negated02));

    // Groups 0 | 2: elements sw1 | sw0, sw2 | sw1, sw3 | sw3 against the
    // minors 5 | 4, 4 | 2, 3 | 0.
    const __m256 even0 = _mm256_mul_ps(_mm256_permute2f128_ps(sw01, sw01, 0x01),
                                       _mm256_permute_ps(z1, _MM_SHUFFLE(3, 3, 2, 2)));
    const __m256 even1 = _mm256_mul_ps(_mm256_blend_ps(sw23, sw01, 0xF0),
                                       _mm256_permute_ps(z2, _MM_SHUFFLE(1, 1, 0, 0)));
    const __m256 even2 = _mm256_mul_ps(_mm256_permute2f128_ps(sw23, sw23, 0x11),
                                       _mm256_permute_ps(z2, _MM_SHUFFLE(3, 3, 2, 2)));
    const __m256 even = _mm256_add_ps(_mm256_sub_ps(even0, even1), even2);
    // Groups 3 | 1: sw0 | sw0, sw1 | sw2, sw2 | sw3 against 3 | 5, 1 | 2,
    // 0 | 1.
    const __m256 odd0 = _mm256_mul_ps(_mm256_permute2f128_ps(sw01, sw01, 0x00),
                                      _mm256_permute_ps(z3, _MM_SHUFFLE(1, 1, 0, 0)));
    const __m256 odd1 = _mm256_mul_ps(_mm256_permute2f128_ps(sw01, sw23, 0x21),
                                      _mm256_permute_ps(z3, _MM_SHUFFLE(3, 3, 2, 2)));
    const __m256 odd2 = _mm256_mul_ps(sw23, _mm256_permute_ps(z1, _MM_SHUFFLE(1, 1, 0, 0)));
    const __m256 odd = _mm256_sub_ps(_mm256_sub_ps(odd1, odd0), odd2);

    const __m256 divisor = _mm256_set1_ps(det);
    const __m256 groups01 = _mm256_blend_ps(even, odd, 0xF0);
    const __m256 groups23 = _mm256_permute2f128_ps(even, odd, 0x21);
    float* out = &dst->m[0][0];
    Ops::store(out, Ops::canonical(_mm256_div_ps(groups01, divisor)));
    Ops::store(out + 8, Ops::canonical(_mm256_div_ps(groups23, divisor)));
    return 1;
}

}  // namespace detmath::x86

#endif
