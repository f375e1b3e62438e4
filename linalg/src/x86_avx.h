// What the instruction-set files built for AVX or wider share: the matrix
// products on 256-bit registers (two groups per register) and the single
// transform from broadcast loads. The functions are static so that each
// file gets its own copy, compiled for that file's instruction set.
#pragma once

#if !defined(__AVX__)
#error "x86_avx.h is for files compiled for AVX or wider"
#endif

#include "kernels.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace detmath::avx {

// r = (((+0 + s.x*m[0]) + s.y*m[1]) + s.z*m[2]) + s.w*m[3]. Broadcasts from
// memory need no shuffle; everything is read before dst is written, so dst
// may be src.
static inline void transform(Vector* dst, const Vector* src, const Matrix* m) {
    __m128 r = _mm_setzero_ps();
    r = _mm_add_ps(r, _mm_mul_ps(_mm_broadcast_ss(&src->x), _mm_loadu_ps(m->m[0])));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_broadcast_ss(&src->y), _mm_loadu_ps(m->m[1])));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_broadcast_ss(&src->z), _mm_loadu_ps(m->m[2])));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_broadcast_ss(&src->w), _mm_loadu_ps(m->m[3])));
    _mm_storeu_ps(&dst->x, r);
}

// Group i of a matrix in both halves.
static inline __m256 broadcast_group(const Matrix* m, int i) {
    const __m128 group = _mm_loadu_ps(m->m[i]);
    return _mm256_set_m128(group, group);
}

// Lane `Lane` of each 128-bit half, across that half.
template <int Lane>
static inline __m256 broadcast_lane(__m256 v) {
    return _mm256_permute_ps(v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

// Lane k of groups 0-1 (low) and 2-3 (high) of b, across each group's half.
struct ProductLanes {
    __m256 low_k0, low_k1, low_k2, low_k3;
    __m256 high_k0, high_k1, high_k2, high_k3;
};

static inline ProductLanes product_lanes(const Matrix* b) {
    const __m256 low = _mm256_loadu_ps(b->m[0]);
    const __m256 high = _mm256_loadu_ps(b->m[2]);
    return {broadcast_lane<0>(low),  broadcast_lane<1>(low),  broadcast_lane<2>(low),
            broadcast_lane<3>(low),  broadcast_lane<0>(high), broadcast_lane<1>(high),
            broadcast_lane<2>(high), broadcast_lane<3>(high)};
}

// dst = a*b, group i being ((a[0]*b[i][0] + a[1]*b[i][1]) + a[2]*b[i][2]) +
// a[3]*b[i][3]. Everything is read before anything is stored, as through a
// temporary, so dst may be a as well as b.
static inline void product(Matrix* dst, const Matrix* a, const ProductLanes& b) {
    const __m256 a0 = broadcast_group(a, 0);
    const __m256 a1 = broadcast_group(a, 1);
    const __m256 a2 = broadcast_group(a, 2);
    const __m256 a3 = broadcast_group(a, 3);
    __m256 low = _mm256_mul_ps(a0, b.low_k0);
    low = _mm256_add_ps(low, _mm256_mul_ps(a1, b.low_k1));
    low = _mm256_add_ps(low, _mm256_mul_ps(a2, b.low_k2));
    low = _mm256_add_ps(low, _mm256_mul_ps(a3, b.low_k3));
    __m256 high = _mm256_mul_ps(a0, b.high_k0);
    high = _mm256_add_ps(high, _mm256_mul_ps(a1, b.high_k1));
    high = _mm256_add_ps(high, _mm256_mul_ps(a2, b.high_k2));
    high = _mm256_add_ps(high, _mm256_mul_ps(a3, b.high_k3));
    _mm256_storeu_ps(dst->m[0], low);
    _mm256_storeu_ps(dst->m[2], high);
}

static inline void multiply(Matrix* dst, const Matrix* a, const Matrix* b) {
    product(dst, a, product_lanes(b));
}

static inline bool overlaps(const Matrix* ms, int count, const Matrix* n) {
    const auto first = reinterpret_cast<std::uintptr_t>(ms);
    const auto last = first + static_cast<std::size_t>(count) * sizeof(Matrix);
    const auto n_first = reinterpret_cast<std::uintptr_t>(n);
    return n_first < last && first < n_first + sizeof(Matrix);
}

static inline void multiply_by_n(Matrix* ms, int count, const Matrix* n) {
    if (count <= 0) {
        return;
    }
    // When n lies in the array it is read afresh for every element;
    // otherwise it cannot change and is read once.
    if (overlaps(ms, count, n)) {
        for (int i = 0; i < count; ++i) {
            product(&ms[i], &ms[i], product_lanes(n));
        }
        return;
    }
    const ProductLanes lanes = product_lanes(n);
    for (int i = 0; i < count; ++i) {
        product(&ms[i], &ms[i], lanes);
    }
}

}  // namespace detmath::avx
