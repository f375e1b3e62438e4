// AVX-512F kernels: four Vectors per 512-bit register, all loads and stores
// unaligned, separate multiply and add. Each 128-bit block of a register is
// computed exactly as the SSE2 kernels compute one register.
//
// The matrix products stay on 256-bit registers (two groups per register):
// measured on a core that executes 512-bit operations as two 256-bit
// halves, one whole product per 512-bit register, with its four group
// broadcasts, ran at 0.47 G products/s against 0.78 G/s for the 256-bit form.
#include "cpu_x86.h"
#include "kernels.h"
#include "x86_avx.h"

#include <immintrin.h>

#include <cstdint>

namespace detmath {
namespace {

constexpr int vectors_per_register = 4;
constexpr int registers_per_step = 4;
constexpr int vectors_per_step = vectors_per_register * registers_per_step;
constexpr std::uintptr_t stream_alignment = 64;

__m512 load_vectors(const Vector* v) { return _mm512_loadu_ps(&v->x); }
void store_vectors(Vector* v, __m512 lanes) { _mm512_storeu_ps(&v->x, lanes); }
// Around the caches; needs a destination aligned to the register size.
void stream_vectors(Vector* v, __m512 lanes) { _mm512_stream_ps(&v->x, lanes); }

// The floats of the first `count` (0 to 3) vectors of a register.
__mmask16 vectors_mask(int count) {
    return static_cast<__mmask16>((1U << static_cast<unsigned>(count * 4)) - 1U);
}
__m512 load_vectors(const Vector* v, __mmask16 mask) { return _mm512_maskz_loadu_ps(mask, &v->x); }
void store_vectors(Vector* v, __mmask16 mask, __m512 lanes) {
    _mm512_mask_storeu_ps(&v->x, mask, lanes);
}

// The masked forms below with every lane selected are the plain
// instructions; GCC 12's plain forms start from a deliberately undefined
// register and trip its own uninitialised-value warnings.
constexpr __mmask16 all_lanes = 0xFFFF;

// Group i of a matrix in every 128-bit block.
__m512 broadcast_group(const Matrix* m, int i) {
    return _mm512_maskz_broadcast_f32x4(all_lanes, _mm_loadu_ps(m->m[i]));
}

// Lane `Lane` of each 128-bit block, across that block.
template <int Lane>
__m512 broadcast_lane(__m512 v) {
    return _mm512_maskz_permute_ps(all_lanes, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

struct Add {
    static __m512 apply(__m512 lhs, __m512 rhs) { return _mm512_add_ps(lhs, rhs); }
};

struct Sub {
    static __m512 apply(__m512 lhs, __m512 rhs) { return _mm512_sub_ps(lhs, rhs); }
};

// Whole steps of dst[i] = first[i] op second[i] from i on, each store done
// by Store; returns where the steps ended. Every element reads only its own
// index of each operand, so dst may be either operand.
template <typename Op, void (*Store)(Vector*, __m512)>
int elementwise_steps(Vector* dst, const Vector* first, const Vector* second, int i, int count) {
    for (; i + vectors_per_step <= count; i += vectors_per_step) {
        // All loads of a step before its stores: the core need not check
        // each load against the stores just before it.
        __m512 results[registers_per_step];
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
void elementwise_rest(Vector* dst, const Vector* first, const Vector* second, int i, int count) {
    for (; i + vectors_per_register <= count; i += vectors_per_register) {
        store_vectors(&dst[i], Op::apply(load_vectors(&first[i]), load_vectors(&second[i])));
    }
    if (i < count) {
        const __mmask16 mask = vectors_mask(count - i);
        store_vectors(&dst[i], mask,
                      Op::apply(load_vectors(&first[i], mask), load_vectors(&second[i], mask)));
    }
}

template <typename Op>
void elementwise(Vector* dst, const Vector* first, const Vector* second, int count) {
    elementwise_rest<Op>(dst, first, second,
                         elementwise_steps<Op, store_vectors>(dst, first, second, 0, count), count);
}

// The same arithmetic as elementwise(); a destination whose vectors are
// whole 16-byte blocks is written around the caches from its first 64-byte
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
    __m512 g0, g1, g2, g3;
};

__m512 transform_vectors(__m512 s, const Groups& m) {
    __m512 r = _mm512_setzero_ps();
    r = _mm512_add_ps(r, _mm512_mul_ps(broadcast_lane<0>(s), m.g0));
    r = _mm512_add_ps(r, _mm512_mul_ps(broadcast_lane<1>(s), m.g1));
    r = _mm512_add_ps(r, _mm512_mul_ps(broadcast_lane<2>(s), m.g2));
    r = _mm512_add_ps(r, _mm512_mul_ps(broadcast_lane<3>(s), m.g3));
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
        __m512 results[registers_per_step];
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
        const __mmask16 mask = vectors_mask(count - i);
        store_vectors(&vecs[i], mask, transform_vectors(load_vectors(&vecs[i], mask), groups));
    }
}

}  // namespace

extern const KernelTable kernels_avx512 = {
    "avx512", cpu_has_avx512f, add_n,       add3_n,        sub_n,
    sub3_n,   avx::transform,  transform_n, avx::multiply, avx::multiply_by_n,
};

}  // namespace detmath
