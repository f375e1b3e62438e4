// AVX2 kernels: two Vectors or two matrix groups per 256-bit register, all
// loads and stores unaligned, separate multiply and add. Each 128-bit half
// of a register is computed exactly as the SSE2 kernels compute one
// register.
#include "cpu_x86.h"
#include "kernels.h"
#include "x86_avx.h"

#include <immintrin.h>

#include <cstdint>

namespace detmath {
namespace {

constexpr int vectors_per_register = 2;
constexpr int registers_per_step = 4;
constexpr int vectors_per_step = vectors_per_register * registers_per_step;
constexpr std::uintptr_t stream_alignment = 32;

__m256 load_vectors(const Vector* v) { return _mm256_loadu_ps(&v->x); }
void store_vectors(Vector* v, __m256 lanes) { _mm256_storeu_ps(&v->x, lanes); }
// Around the caches; needs a destination aligned to the register size.
void stream_vectors(Vector* v, __m256 lanes) { _mm256_stream_ps(&v->x, lanes); }
__m128 load_vector(const Vector* v) { return _mm_loadu_ps(&v->x); }
void store_vector(Vector* v, __m128 lanes) { _mm_storeu_ps(&v->x, lanes); }

// Lane `Lane` of each 128-bit half, across that half.
using avx::broadcast_group;
using avx::broadcast_lane;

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

// Whole steps of dst[i] = first[i] op second[i] from i on, each store done
// by Store; returns where the steps ended.
template <typename Op, void (*Store)(Vector*, __m256)>
int elementwise_steps(Vector* dst, const Vector* first, const Vector* second, int i, int count) {
    for (; i + vectors_per_step <= count; i += vectors_per_step) {
        // All loads of a step before its stores: the core need not check
        // each load against the stores just before it.
        __m256 results[registers_per_step];
        for (int r = 0; r < registers_per_step; ++r) {
            const int at = i + r * vectors_per_register;
            results[r] = Op::apply(load_vectors(&first[at]), load_vectors(&second[at]));
        }
        for (int r = 0; r < registers_per_step; ++r) {
            Store(&dst[i + r * vectors_per_register], results[r]);
        }
    }
    return i;
}

template <typename Op>
void elementwise(Vector* dst, const Vector* first, const Vector* second, int count) {
    elementwise_rest<Op>(dst, first, second,
                         elementwise_steps<Op, store_vectors>(dst, first, second, 0, count), count);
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
    elementwise_rest<Op>(dst, first, second,
                         elementwise_steps<Op, stream_vectors>(dst, first, second, head, count),
                         count);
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
        // All loads of a step before its stores: the core need not check
        // each load against the stores just before it.
        __m256 results[registers_per_step];
        for (int r = 0; r < registers_per_step; ++r) {
            const int at = i + r * vectors_per_register;
            results[r] = transform_vectors(load_vectors(&vecs[at]), groups);
        }
        for (int r = 0; r < registers_per_step; ++r) {
            store_vectors(&vecs[i + r * vectors_per_register], results[r]);
        }
    }
    for (; i + vectors_per_register <= count; i += vectors_per_register) {
        store_vectors(&vecs[i], transform_vectors(load_vectors(&vecs[i]), groups));
    }
    if (i < count) {
        store_vector(&vecs[i], transform_vector(load_vector(&vecs[i]), groups));
    }
}

}  // namespace

extern const KernelTable kernels_avx2 = {
    "avx2", cpu_has_avx2,   add_n,       add3_n,        sub_n,
    sub3_n, avx::transform, transform_n, avx::multiply, avx::multiply_by_n,
};

}  // namespace detmath
