/* SPDX-License-Identifier: MIT */
// The inverse of an array of matrices on 256-bit registers, for the AVX2
// table (and the AVX-512 one, which compiles the same code under its own
// flags): eight matrices at a time, transposed so that each register holds
// one element position of the eight, a[i][j] of matrix k in lane k. Every
// step of the header's cofactor method is then one lane-by-lane
// instruction, the same for the eight, in the header's order, so each
// matrix gets matrix_inverse's bits. Against one matrix at a time this
// needs no shuffles between the loads' transpose and the stores', and the
// sixteen divisions of eight matrices are sixteen instructions.
//
// A matrix whose determinant is 0, infinite or NaN is refused as
// matrix_inverse refuses it: its destination is not written. Its lanes are
// replaced by the identity's before the cofactors and the divisions (which
// matrix_inverse does not reach for it), and the lanes after the last
// matrix of an array are the identity's from the start: neither raises an
// exception that the documented arithmetic on the caller's matrices would
// not.
#pragma once

#include <detmath/linalg.h>

#include "isa/x86_inverse.h"
#include "isa/x86_ops.h"
#include "kernel/vector_bodies.h"

#include <immintrin.h>

#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__AVX2__)

namespace detmath::x86 {

// The sixteen element positions of eight matrices: e[i][j] holds a[i][j].
struct EightMatrices {
    __m256 e[4][4];
};

// The minors of the header, s over groups 0 and 1, c over groups 2 and 3.
struct EightMinors {
    __m256 s[6];
    __m256 c[6];
    __m256 det;
};

template <typename Tag>
DETMATH_ALWAYS_INLINE EightMatrices load_eight(const Matrix* src) {
    using Ops = Ops256<Tag>;
    EightMatrices in;
    for (int i = 0; i < 4; ++i) {
        // Group i of matrices k and k + 4 in register k, which the transpose
        // turns into its elements 0 to 3 across the eight matrices.
        __m256 rows[4];
        for (int k = 0; k < 4; ++k) {
            rows[k] = _mm256_set_m128(_mm_loadu_ps(src[k + 4].m[i]), _mm_loadu_ps(src[k].m[i]));
        }
        Ops::transpose(rows);
        for (int j = 0; j < 4; ++j) {
            in.e[i][j] = rows[j];
        }
    }
    return in;
}

// Matrix k of the eight into dst[k] where bit k of `stored` is set.
template <typename Tag>
DETMATH_ALWAYS_INLINE void store_eight(Matrix* dst, const EightMatrices& out, unsigned stored) {
    using Ops = Ops256<Tag>;
    for (int i = 0; i < 4; ++i) {
        __m256 rows[4] = {out.e[i][0], out.e[i][1], out.e[i][2], out.e[i][3]};
        Ops::transpose(rows);
        for (unsigned k = 0; k < 4; ++k) {
            if ((stored & (1U << k)) != 0) {
                _mm_storeu_ps(dst[k].m[i], _mm256_castps256_ps128(rows[k]));
            }
            if ((stored & (1U << (k + 4))) != 0) {
                _mm_storeu_ps(dst[k + 4].m[i], _mm256_extractf128_ps(rows[k], 1));
            }
        }
    }
}

DETMATH_ALWAYS_INLINE __m256 difference_of_products(__m256 a, __m256 b, __m256 c, __m256 d) {
    return _mm256_sub_ps(_mm256_mul_ps(a, b), _mm256_mul_ps(c, d));
}

DETMATH_ALWAYS_INLINE EightMinors minors_of(const EightMatrices& m) {
    const auto& a = m.e;
    // The pairs of elements (0,1), (0,2), (0,3), (1,2), (1,3), (2,3).
    constexpr int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    EightMinors k;
    for (int n = 0; n < 6; ++n) {
        const int p = pairs[n][0];
        const int q = pairs[n][1];
        k.s[n] = difference_of_products(a[0][p], a[1][q], a[1][p], a[0][q]);
        k.c[n] = difference_of_products(a[2][p], a[3][q], a[3][p], a[2][q]);
    }
    // ((((s0*c5 - s1*c4) + s2*c3) + s3*c2) - s4*c1) + s5*c0
    __m256 det = difference_of_products(k.s[0], k.c[5], k.s[1], k.c[4]);
    det = _mm256_add_ps(det, _mm256_mul_ps(k.s[2], k.c[3]));
    det = _mm256_add_ps(det, _mm256_mul_ps(k.s[3], k.c[2]));
    det = _mm256_sub_ps(det, _mm256_mul_ps(k.s[4], k.c[1]));
    k.det = _mm256_add_ps(det, _mm256_mul_ps(k.s[5], k.c[0]));
    return k;
}

// Bit k set where matrix k's determinant is neither 0 nor infinite nor NaN:
// integer comparisons of its magnitude's bits, which raise nothing.
DETMATH_ALWAYS_INLINE unsigned usable_lanes(__m256 det) {
    const __m256i magnitude =
        _mm256_and_si256(_mm256_castps_si256(det), _mm256_set1_epi32(magnitude_bits));
    const __m256i usable =
        _mm256_and_si256(_mm256_cmpgt_epi32(magnitude, _mm256_setzero_si256()),
                         _mm256_cmpgt_epi32(_mm256_set1_epi32(infinity_bits), magnitude));
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(usable)));
}

// Each cofactor of the header as three signed products summed left to
// right: t0 - t1 + t2 where the first is positive, and -t0 + t1 - t2,
// computed as (t1 - t0) - t2 (the same sum: x + y is y + x, and -t0 + t1 is
// t1 - t0, bit for bit), where it is negative. Element (i, j) of the
// inverse takes the elements of group j^1 other than i, with the minors c
// for j < 2 and s for j >= 2; it is positive when i + j is even.
// The minor over the two elements other than i and e, for each e != i.
inline constexpr int minor_without[4][4] = {
    {-1, 5, 4, 3},  // i = 0: e = 1 -> (2,3), e = 2 -> (1,3), e = 3 -> (1,2)
    {5, -1, 2, 1},  // i = 1: e = 0 -> (2,3), e = 2 -> (0,3), e = 3 -> (0,2)
    {4, 2, -1, 0},  // i = 2: e = 0 -> (1,3), e = 1 -> (0,3), e = 3 -> (0,1)
    {3, 1, 0, -1},  // i = 3: e = 0 -> (1,2), e = 1 -> (0,2), e = 2 -> (0,1)
};

// Term T (0, 1, 2) of element (I, J): the T-th element of group J^1 other
// than I, times its minor. Indices fixed at compile time, so that every
// operand stays a register.
template <int I, int J, int T>
DETMATH_ALWAYS_INLINE __m256 cofactor_term(const EightMatrices& m, const EightMinors& k) {
    constexpr int e = T < I ? T : T + 1;
    constexpr int minor = minor_without[I][e];
    if constexpr (J < 2) {
        return _mm256_mul_ps(m.e[J ^ 1][e], k.c[minor]);
    } else {
        return _mm256_mul_ps(m.e[J ^ 1][e], k.s[minor]);
    }
}

template <int I, int J>
DETMATH_ALWAYS_INLINE __m256 cofactor(const EightMatrices& m, const EightMinors& k) {
    const __m256 t0 = cofactor_term<I, J, 0>(m, k);
    const __m256 t1 = cofactor_term<I, J, 1>(m, k);
    const __m256 t2 = cofactor_term<I, J, 2>(m, k);
    if constexpr ((I + J) % 2 == 0) {
        return _mm256_add_ps(_mm256_sub_ps(t0, t1), t2);
    } else {
        return _mm256_sub_ps(_mm256_sub_ps(t1, t0), t2);
    }
}

// Element (I, J) of the inverse: the cofactor divided by det, and its NaN
// lanes noted.
template <int I, int J>
DETMATH_ALWAYS_INLINE void inverse_element(EightMatrices& out, __m256& nan_lanes,
                                           const EightMatrices& m, const EightMinors& k) {
    out.e[I][J] = _mm256_div_ps(cofactor<I, J>(m, k), k.det);
    nan_lanes = _mm256_or_ps(nan_lanes, _mm256_cmp_ps(out.e[I][J], out.e[I][J], _CMP_UNORD_Q));
}

template <int... N>
DETMATH_ALWAYS_INLINE void inverse_elements(EightMatrices& out, __m256& nan_lanes,
                                            const EightMatrices& m, const EightMinors& k,
                                            std::integer_sequence<int, N...> /*elements*/) {
    (inverse_element<N / 4, N % 4>(out, nan_lanes, m, k), ...);
}

// The inverses of the eight matrices at src into dst, where each can be
// inverted; the mask of those that were. dst may be src.
template <typename Tag>
DETMATH_ALWAYS_INLINE unsigned inverse_eight(Matrix* dst, const Matrix* src) {
    EightMatrices m = load_eight<Tag>(src);
    EightMinors k = minors_of(m);
    const unsigned usable = usable_lanes(k.det);
    if (usable != 0xFFU) [[unlikely]] {
        if (usable == 0) {
            return 0;
        }
        // The refused matrices' lanes become the identity's.
        const __m256 keep = _mm256_castsi256_ps(
            _mm256_cmpgt_epi32(_mm256_and_si256(_mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128),
                                                _mm256_set1_epi32(static_cast<int>(usable))),
                               _mm256_setzero_si256()));
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                m.e[i][j] = _mm256_blendv_ps(_mm256_set1_ps(i == j ? 1.0F : 0.0F), m.e[i][j], keep);
            }
        }
        k = minors_of(m);
    }
    EightMatrices out;
    __m256 nan_lanes = _mm256_setzero_ps();
    inverse_elements(out, nan_lanes, m, k, std::make_integer_sequence<int, 16>{});
    // inf - inf in a cofactor sum is the one way to a NaN: rare.
    if (_mm256_testz_ps(nan_lanes, nan_lanes) == 0) [[unlikely]] {
        for (auto& group : out.e) {
            for (__m256& element : group) {
                element = Ops256<Tag>::canonical(element);
            }
        }
    }
    store_eight<Tag>(dst, out, usable);
    return usable;
}

template <typename Tag>
int inverse_n256(Matrix* dst, const Matrix* src, int count, unsigned char* ok) {
    constexpr int block = 8;
    if (count <= 0) {
        return 0;
    }
    int inverted = 0;
    const auto note = [&](int at, unsigned usable, int matrices) {
        for (int k = 0; k < matrices; ++k) {
            const int done = static_cast<int>((usable >> static_cast<unsigned>(k)) & 1U);
            if (ok != nullptr) {
                ok[at + k] = static_cast<unsigned char>(done);
            }
            inverted += done;
        }
    };
    const std::size_t bytes = body::bytes_of(count, sizeof(Matrix));
    // A destination that overlaps the source without being it goes one
    // matrix at a time, in turn.
    if (dst != src && body::overlap(dst, bytes, src, bytes)) [[unlikely]] {
        for (int i = 0; i < count; ++i) {
            note(i, static_cast<unsigned>(inverse256<Tag>(&dst[i], &src[i])), 1);
        }
        return inverted;
    }
    int i = 0;
    for (const int end = body::end_of_blocks(0, count, block); i < end; i += block) {
        note(i, inverse_eight<Tag>(&dst[i], &src[i]), block);
    }
    if (i < count) {
        // The rest among identities on the stack, which invert to
        // themselves and raise nothing; only the rest is copied out.
        const int left = count - i;
        Matrix in[block];
        for (Matrix& m : in) {
            m = Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        }
        std::memcpy(in, &src[i], sizeof(Matrix) * static_cast<std::size_t>(left));
        Matrix out[block] = {};
        const unsigned usable = inverse_eight<Tag>(out, in);
        for (int k = 0; k < left; ++k) {
            if ((usable >> static_cast<unsigned>(k) & 1U) != 0) {
                std::memcpy(&dst[i + k], &out[k], sizeof(Matrix));
            }
        }
        note(i, usable, left);
    }
    return inverted;
}

}  // namespace detmath::x86

#endif
