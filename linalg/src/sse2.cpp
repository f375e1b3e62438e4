// SSE2 kernels: one Vector or one matrix group per 128-bit register, all
// loads and stores unaligned, separate multiply and add.
#include "kernels.h"

#include <emmintrin.h>

namespace detmath {
namespace {

bool sse2_supported() { return true; }  // part of the x86-64 baseline

__m128 load_vector(const Vector* v) { return _mm_loadu_ps(&v->x); }
void store_vector(Vector* v, __m128 lanes) { _mm_storeu_ps(&v->x, lanes); }
__m128 load_group(const Matrix* m, int i) { return _mm_loadu_ps(m->m[i]); }
void store_group(Matrix* m, int i, __m128 lanes) { _mm_storeu_ps(m->m[i], lanes); }

template <int Lane>
__m128 broadcast_lane(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

void add_n(Vector* dst, const Vector* src, int count) {
    for (int i = 0; i < count; ++i) {
        store_vector(&dst[i], _mm_add_ps(load_vector(&src[i]), load_vector(&dst[i])));
    }
}

void add3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        store_vector(&dst[i], _mm_add_ps(load_vector(&b[i]), load_vector(&a[i])));
    }
}

void sub_n(Vector* dst, const Vector* src, int count) {
    for (int i = 0; i < count; ++i) {
        store_vector(&dst[i], _mm_sub_ps(load_vector(&src[i]), load_vector(&dst[i])));
    }
}

void sub3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        store_vector(&dst[i], _mm_sub_ps(load_vector(&b[i]), load_vector(&a[i])));
    }
}

struct Groups {
    __m128 g0, g1, g2, g3;
};

Groups load_groups(const Matrix* m) {
    return {load_group(m, 0), load_group(m, 1), load_group(m, 2), load_group(m, 3)};
}

__m128 transform_lanes(__m128 s, const Groups& m) {
    __m128 r = _mm_setzero_ps();
    r = _mm_add_ps(r, _mm_mul_ps(broadcast_lane<0>(s), m.g0));
    r = _mm_add_ps(r, _mm_mul_ps(broadcast_lane<1>(s), m.g1));
    r = _mm_add_ps(r, _mm_mul_ps(broadcast_lane<2>(s), m.g2));
    r = _mm_add_ps(r, _mm_mul_ps(broadcast_lane<3>(s), m.g3));
    return r;
}

void transform(Vector* dst, const Vector* src, const Matrix* m) {
    const Groups groups = load_groups(m);
    store_vector(dst, transform_lanes(load_vector(src), groups));
}

void transform_n(Vector* vecs, int count, const Matrix* m) {
    // Loaded before the loop: the array may overlap the matrix.
    const Groups groups = load_groups(m);
    for (int i = 0; i < count; ++i) {
        store_vector(&vecs[i], transform_lanes(load_vector(&vecs[i]), groups));
    }
}

// Group i of a*b. Group i of b is loaded before anything is stored, so the
// destination may be b.
__m128 product_group(const Matrix* a, const Matrix* b, int i) {
    const __m128 b_group = load_group(b, i);
    __m128 g = _mm_mul_ps(load_group(a, 0), broadcast_lane<0>(b_group));
    g = _mm_add_ps(g, _mm_mul_ps(load_group(a, 1), broadcast_lane<1>(b_group)));
    g = _mm_add_ps(g, _mm_mul_ps(load_group(a, 2), broadcast_lane<2>(b_group)));
    g = _mm_add_ps(g, _mm_mul_ps(load_group(a, 3), broadcast_lane<3>(b_group)));
    return g;
}

void multiply(Matrix* dst, const Matrix* a, const Matrix* b) {
    for (int i = 0; i < 4; ++i) {
        store_group(dst, i, product_group(a, b, i));
    }
}

void multiply_by_n(Matrix* ms, int count, const Matrix* n) {
    for (int i = 0; i < count; ++i) {
        // All four groups are computed before any is stored, which is what
        // the product through a temporary gives when n is ms[i] itself.
        const __m128 g0 = product_group(&ms[i], n, 0);
        const __m128 g1 = product_group(&ms[i], n, 1);
        const __m128 g2 = product_group(&ms[i], n, 2);
        const __m128 g3 = product_group(&ms[i], n, 3);
        store_group(&ms[i], 0, g0);
        store_group(&ms[i], 1, g1);
        store_group(&ms[i], 2, g2);
        store_group(&ms[i], 3, g3);
    }
}

}  // namespace

extern const KernelTable kernels_sse2 = {
    "sse2", sse2_supported, add_n,       add3_n,   sub_n,
    sub3_n, transform,      transform_n, multiply, multiply_by_n,
};

}  // namespace detmath
