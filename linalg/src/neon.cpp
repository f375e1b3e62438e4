// AArch64 Advanced SIMD kernels: one Vector or one matrix group per 128-bit
// register, all loads and stores unaligned, separate multiply and add.
//
// Only the multiply and add intrinsics below are used: vmlaq_f32 may be
// turned into a fused multiply-add on AArch64, and vfmaq_f32 always is, which
// would round once where the contract rounds twice. The 32-bit Advanced SIMD
// unit always flushes subnormals to zero, so 32-bit ARM builds keep the
// scalar kernels.
#include "kernels.h"

#include <arm_neon.h>

namespace detmath {
namespace {

bool neon_supported() { return true; }  // part of the AArch64 baseline

float32x4_t load_vector(const Vector* v) { return vld1q_f32(&v->x); }
void store_vector(Vector* v, float32x4_t lanes) { vst1q_f32(&v->x, lanes); }
float32x4_t load_group(const Matrix* m, int i) { return vld1q_f32(m->m[i]); }
void store_group(Matrix* m, int i, float32x4_t lanes) { vst1q_f32(m->m[i], lanes); }

template <int Lane>
float32x4_t broadcast_lane(float32x4_t v) {
    return vdupq_laneq_f32(v, Lane);
}

void add_n(Vector* dst, const Vector* src, int count) {
    for (int i = 0; i < count; ++i) {
        store_vector(&dst[i], vaddq_f32(load_vector(&src[i]), load_vector(&dst[i])));
    }
}

void add3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        store_vector(&dst[i], vaddq_f32(load_vector(&b[i]), load_vector(&a[i])));
    }
}

void sub_n(Vector* dst, const Vector* src, int count) {
    for (int i = 0; i < count; ++i) {
        store_vector(&dst[i], vsubq_f32(load_vector(&src[i]), load_vector(&dst[i])));
    }
}

void sub3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        store_vector(&dst[i], vsubq_f32(load_vector(&b[i]), load_vector(&a[i])));
    }
}

struct Groups {
    float32x4_t g0, g1, g2, g3;
};

Groups load_groups(const Matrix* m) {
    return {load_group(m, 0), load_group(m, 1), load_group(m, 2), load_group(m, 3)};
}

float32x4_t transform_lanes(float32x4_t s, const Groups& m) {
    float32x4_t r = vdupq_n_f32(0.0F);
    r = vaddq_f32(r, vmulq_f32(broadcast_lane<0>(s), m.g0));
    r = vaddq_f32(r, vmulq_f32(broadcast_lane<1>(s), m.g1));
    r = vaddq_f32(r, vmulq_f32(broadcast_lane<2>(s), m.g2));
    r = vaddq_f32(r, vmulq_f32(broadcast_lane<3>(s), m.g3));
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
float32x4_t product_group(const Matrix* a, const Matrix* b, int i) {
    const float32x4_t b_group = load_group(b, i);
    float32x4_t g = vmulq_f32(load_group(a, 0), broadcast_lane<0>(b_group));
    g = vaddq_f32(g, vmulq_f32(load_group(a, 1), broadcast_lane<1>(b_group)));
    g = vaddq_f32(g, vmulq_f32(load_group(a, 2), broadcast_lane<2>(b_group)));
    g = vaddq_f32(g, vmulq_f32(load_group(a, 3), broadcast_lane<3>(b_group)));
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
        const float32x4_t g0 = product_group(&ms[i], n, 0);
        const float32x4_t g1 = product_group(&ms[i], n, 1);
        const float32x4_t g2 = product_group(&ms[i], n, 2);
        const float32x4_t g3 = product_group(&ms[i], n, 3);
        store_group(&ms[i], 0, g0);
        store_group(&ms[i], 1, g1);
        store_group(&ms[i], 2, g2);
        store_group(&ms[i], 3, g3);
    }
}

}  // namespace

extern const KernelTable kernels_neon = {
    "neon", neon_supported, add_n,       add3_n,   sub_n,
    sub3_n, transform,      transform_n, multiply, multiply_by_n,
};

}  // namespace detmath
