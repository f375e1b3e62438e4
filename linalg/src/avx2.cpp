// AVX2 kernels: two Vectors or two matrix groups per 256-bit register, all
// loads and stores unaligned, separate multiply and add. Each 128-bit half
// of a register is computed exactly as the SSE2 kernels compute one
// register.
#include "cpu_x86.h"
#include "kernels.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace detmath {
namespace {

constexpr int vectors_per_register = 2;
constexpr int registers_per_step = 4;
constexpr int vectors_per_step = vectors_per_register * registers_per_step;
constexpr std::uintptr_t stream_alignment = 32;

__m256 load_vectors(const Vector* v) { return _mm256_loadu_ps(&v->x); }
void store_vectors(Vector* v, __m256 lanes) { _mm256_storeu_ps(&v->x, lanes); }
__m128 load_vector(const Vector* v) { return _mm_loadu_ps(&v->x); }
void store_vector(Vector* v, __m128 lanes) { _mm_storeu_ps(&v->x, lanes); }

// Group i of a matrix in both halves.
__m256 broadcast_group(const Matrix* m, int i) {
    const __m128 group = _mm_loadu_ps(m->m[i]);
    return _mm256_set_m128(group, group);
}

// Lane `Lane` of each 128-bit half, across that half.
template <int Lane>
__m256 broadcast_lane(__m256 v) {
    return _mm256_permute_ps(v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

template <int Lane>
__m128 broadcast_lane(__m128 v) {
    return _mm_permute_ps(v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

struct Add {
    static __m256 apply(__m256 lhs, __m256 rhs) { return _mm256_add_ps(lhs, rhs); }
    static __m128 apply(__m128 lhs, __m128 rhs) { return _mm_add_ps(lhs, rhs); }
};

struct Sub {
    static __m256 apply(__m256 lhs, __m256 rhs) { return _mm256_sub_ps(lhs, rhs); }
    static __m128 apply(__m128 lhs, __m128 rhs) { return _mm_sub_ps(lhs, rhs); }
};

// dst[i] = first[i] op second[i], from i to count. Every element reads only
// its own index of each operand, so dst may be either operand.
template <typename Op>
void elementwise_rest(Vector* dst, const Vector* first, const Vector* second, int i, int count) {
    for (; i + vectors_per_register <= count; i += vectors_per_register) {
        store_vectors(&dst[i], Op::apply(load_vectors(&first[i]), load_vectors(&second[i])));
    }
    if (i < count) {
        store_vector(&dst[i], Op::apply(load_vector(&first[i]), load_vector(&second[i])));
    }
}

template <typename Op>
void elementwise(Vector* dst, const Vector* first, const Vector* second, int count) {
    int i = 0;
    for (; i + vectors_per_step <= count; i += vectors_per_step) {
        for (int r = 0; r < registers_per_step; ++r) {
            const int at = i + r * vectors_per_register;
            store_vectors(&dst[at], Op::apply(load_vectors(&first[at]), load_vectors(&second[at])));
        }
    }
    elementwise_rest<Op>(dst, first, second, i, count);
}

// The same arithmetic as elementwise(); a destination whose vectors are
// whole 16-byte blocks is written around the caches from its first 32-byte
// boundary on.
template <typename Op>
void elementwise_streaming(Vector* dst, const Vector* first, const Vector* second, int count) {
    const auto address = reinterpret_cast<std::uintptr_t>(dst);
    if (count < streaming_min_count || address % sizeof(Vector) != 0) {
        elementwise<Op>(dst, first, second, count);
        return;
    }
    const int head = static_cast<int>((stream_alignment - address % stream_alignment) %
                                      stream_alignment / sizeof(Vector));
    elementwise_rest<Op>(dst, first, second, 0, head);
    int i = head;
    for (; i + vectors_per_step <= count; i += vectors_per_step) {
        for (int r = 0; r < registers_per_step; ++r) {
            const int at = i + r * vectors_per_register;
            _mm256_stream_ps(&dst[at].x,
                             Op::apply(load_vectors(&first[at]), load_vectors(&second[at])));
        }
    }
    elementwise_rest<Op>(dst, first, second, i, count);
    // Non-temporal stores are weakly ordered; the caller must see them before
    // any later store.
    _mm_sfence();
}

void add_n(Vector* dst, const Vector* src, int count) { elementwise<Add>(dst, src, dst, count); }

void add3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    elementwise_streaming<Add>(dst, b, a, count);
}

void sub_n(Vector* dst, const Vector* src, int count) { elementwise<Sub>(dst, src, dst, count); }

void sub3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    elementwise_streaming<Sub>(dst, b, a, count);
}

void transform(Vector* dst, const Vector* src, const Matrix* m) {
    // Broadcasts from memory need no shuffle; everything is read before dst
    // is written, so dst may be src.
    __m128 r = _mm_setzero_ps();
    r = _mm_add_ps(r, _mm_mul_ps(_mm_broadcast_ss(&src->x), _mm_loadu_ps(m->m[0])));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_broadcast_ss(&src->y), _mm_loadu_ps(m->m[1])));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_broadcast_ss(&src->z), _mm_loadu_ps(m->m[2])));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_broadcast_ss(&src->w), _mm_loadu_ps(m->m[3])));
    _mm_storeu_ps(&dst->x, r);
}

struct Groups {
    __m256 g0, g1, g2, g3;
};

__m256 transform_vectors(__m256 s, const Groups& m) {
    __m256 r = _mm256_setzero_ps();
    r = _mm256_add_ps(r, _mm256_mul_ps(broadcast_lane<0>(s), m.g0));
    r = _mm256_add_ps(r, _mm256_mul_ps(broadcast_lane<1>(s), m.g1));
    r = _mm256_add_ps(r, _mm256_mul_ps(broadcast_lane<2>(s), m.g2));
    r = _mm256_add_ps(r, _mm256_mul_ps(broadcast_lane<3>(s), m.g3));
    return r;
}

__m128 transform_vector(__m128 s, const Groups& m) {
    __m128 r = _mm_setzero_ps();
    r = _mm_add_ps(r, _mm_mul_ps(broadcast_lane<0>(s), _mm256_castps256_ps128(m.g0)));
    r = _mm_add_ps(r, _mm_mul_ps(broadcast_lane<1>(s), _mm256_castps256_ps128(m.g1)));
    r = _mm_add_ps(r, _mm_mul_ps(broadcast_lane<2>(s), _mm256_castps256_ps128(m.g2)));
    r = _mm_add_ps(r, _mm_mul_ps(broadcast_lane<3>(s), _mm256_castps256_ps128(m.g3)));
    return r;
}

void transform_n(Vector* vecs, int count, const Matrix* m) {
    // Loaded before the loop: the array may overlap the matrix.
    const Groups groups = {broadcast_group(m, 0), broadcast_group(m, 1), broadcast_group(m, 2),
                           broadcast_group(m, 3)};
    int i = 0;
    for (; i + vectors_per_step <= count; i += vectors_per_step) {
        for (int r = 0; r < registers_per_step; ++r) {
            const int at = i + r * vectors_per_register;
            store_vectors(&vecs[at], transform_vectors(load_vectors(&vecs[at]), groups));
        }
    }
    for (; i + vectors_per_register <= count; i += vectors_per_register) {
        store_vectors(&vecs[i], transform_vectors(load_vectors(&vecs[i]), groups));
    }
    if (i < count) {
        store_vector(&vecs[i], transform_vector(load_vector(&vecs[i]), groups));
    }
}

// Lane k of groups 0-1 (low) and 2-3 (high) of b, across each group's half.
struct ProductLanes {
    __m256 low_k0, low_k1, low_k2, low_k3;
    __m256 high_k0, high_k1, high_k2, high_k3;
};

ProductLanes product_lanes(const Matrix* b) {
    const __m256 low = _mm256_loadu_ps(b->m[0]);
    const __m256 high = _mm256_loadu_ps(b->m[2]);
    return {broadcast_lane<0>(low),  broadcast_lane<1>(low),  broadcast_lane<2>(low),
            broadcast_lane<3>(low),  broadcast_lane<0>(high), broadcast_lane<1>(high),
            broadcast_lane<2>(high), broadcast_lane<3>(high)};
}

// Groups 0-1 and 2-3 of a*b: group i is
// ((a[0]*b[i][0] + a[1]*b[i][1]) + a[2]*b[i][2]) + a[3]*b[i][3]. Everything
// is read before the caller stores, as through a temporary.
void product(Matrix* dst, const Matrix* a, const ProductLanes& b) {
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

void multiply(Matrix* dst, const Matrix* a, const Matrix* b) {
    // b is read whole before dst is written, so dst may be b.
    product(dst, a, product_lanes(b));
}

bool overlaps(const Matrix* ms, int count, const Matrix* n) {
    const auto first = reinterpret_cast<std::uintptr_t>(ms);
    const auto last = first + static_cast<std::size_t>(count) * sizeof(Matrix);
    const auto n_first = reinterpret_cast<std::uintptr_t>(n);
    return n_first < last && first < n_first + sizeof(Matrix);
}

void multiply_by_n(Matrix* ms, int count, const Matrix* n) {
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

}  // namespace

extern const KernelTable kernels_avx2 = {
    "avx2", cpu_has_avx2, add_n,       add3_n,   sub_n,
    sub3_n, transform,    transform_n, multiply, multiply_by_n,
};

}  // namespace detmath
