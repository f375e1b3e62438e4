// AVX-512F kernels: four Vectors or the four groups of one matrix per
// 512-bit register, all loads and stores unaligned, separate multiply and
// add. Each 128-bit block of a register is computed exactly as the SSE2
// kernels compute one register.
#include "cpu_x86.h"
#include "kernels.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace detmath {
namespace {

constexpr int vectors_per_register = 4;
constexpr int registers_per_step = 4;
constexpr int vectors_per_step = vectors_per_register * registers_per_step;
constexpr std::uintptr_t stream_alignment = 64;

__m512 load_vectors(const Vector* v) { return _mm512_loadu_ps(&v->x); }
void store_vectors(Vector* v, __m512 lanes) { _mm512_storeu_ps(&v->x, lanes); }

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

// dst[i] = first[i] op second[i]. Every element reads only its own index of
// each operand, so dst may be either operand.
template <typename Op>
int elementwise_steps(Vector* dst, const Vector* first, const Vector* second, int i, int count) {
    for (; i + vectors_per_step <= count; i += vectors_per_step) {
        for (int r = 0; r < registers_per_step; ++r) {
            const int at = i + r * vectors_per_register;
            store_vectors(&dst[at], Op::apply(load_vectors(&first[at]), load_vectors(&second[at])));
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
    elementwise_rest<Op>(dst, first, second, elementwise_steps<Op>(dst, first, second, 0, count),
                         count);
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
    int i = head;
    for (; i + vectors_per_step <= count; i += vectors_per_step) {
        for (int r = 0; r < registers_per_step; ++r) {
            const int at = i + r * vectors_per_register;
            _mm512_stream_ps(&dst[at].x,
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
        for (int r = 0; r < registers_per_step; ++r) {
            const int at = i + r * vectors_per_register;
            store_vectors(&vecs[at], transform_vectors(load_vectors(&vecs[at]), groups));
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

// Lane k of every group of b, across that group's block.
struct ProductLanes {
    __m512 k0, k1, k2, k3;
};

ProductLanes product_lanes(const Matrix* b) {
    const __m512 groups = _mm512_loadu_ps(b->m[0]);
    return {broadcast_lane<0>(groups), broadcast_lane<1>(groups), broadcast_lane<2>(groups),
            broadcast_lane<3>(groups)};
}

// All four groups of a*b at once: block i is
// ((a[0]*b[i][0] + a[1]*b[i][1]) + a[2]*b[i][2]) + a[3]*b[i][3].
__m512 product(const Matrix* a, const ProductLanes& b) {
    __m512 g = _mm512_mul_ps(broadcast_group(a, 0), b.k0);
    g = _mm512_add_ps(g, _mm512_mul_ps(broadcast_group(a, 1), b.k1));
    g = _mm512_add_ps(g, _mm512_mul_ps(broadcast_group(a, 2), b.k2));
    g = _mm512_add_ps(g, _mm512_mul_ps(broadcast_group(a, 3), b.k3));
    return g;
}

void multiply(Matrix* dst, const Matrix* a, const Matrix* b) {
    // b is read whole before dst is written, so dst may be b.
    _mm512_storeu_ps(dst->m[0], product(a, product_lanes(b)));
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
    // Each product is computed whole before it is stored, as through a
    // temporary. When n lies in the array it is read afresh for every
    // element; otherwise it cannot change and is read once.
    if (overlaps(ms, count, n)) {
        for (int i = 0; i < count; ++i) {
            _mm512_storeu_ps(ms[i].m[0], product(&ms[i], product_lanes(n)));
        }
        return;
    }
    const ProductLanes lanes = product_lanes(n);
    for (int i = 0; i < count; ++i) {
        _mm512_storeu_ps(ms[i].m[0], product(&ms[i], lanes));
    }
}

}  // namespace

extern const KernelTable kernels_avx512 = {
    "avx512", cpu_has_avx512f, add_n,       add3_n,   sub_n,
    sub3_n,   transform,       transform_n, multiply, multiply_by_n,
};

}  // namespace detmath
