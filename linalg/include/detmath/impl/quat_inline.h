/* SPDX-License-Identifier: MIT */
/* The inline forms of <detmath/quat.h>, quat_rotate and quat_multiply, as
 * <detmath/impl/linalg_inline.h> has those of <detmath/linalg.h>. Included
 * by <detmath/quat.h> at its end; not for direct use. */
#ifndef DETMATH_IMPL_QUAT_INLINE_H
#define DETMATH_IMPL_QUAT_INLINE_H

#include <detmath/impl/linalg_inline.h>

#if defined(DETMATH_INLINE_ENABLED)

/* The lanes x, y, z of q v q* (w to be taken from v):
 *   t = 2 * cross(p, v), u = cross(p, t), (v + q.w * t) + u.
 * Lane w computes on +0 alone (v's w and the w lane of the q.w broadcast
 * made +0, bitwise; the cross products give +0 there), so that the w that
 * the result only copies raises nothing, and q.w is multiplied only where
 * the header multiplies it. */
static inline detmath_f32x4 detmath_rotate_lanes(detmath_f32x4 q, detmath_f32x4 v) {
    detmath_f32x4 twice = detmath_cross3_lanes(q, v) * 2.0F;
    detmath_f32x4 scaled;
    detmath_f32x4 sum;
    DETMATH_BARRIER(twice);
    scaled = detmath_without_w(DETMATH_LANE(q, 3)) * twice;
    DETMATH_BARRIER(scaled);
    sum = detmath_without_w(v) + scaled;
    DETMATH_BARRIER(sum);
    sum = sum + detmath_cross3_lanes(q, twice);
    DETMATH_BARRIER(sum);
    return sum;
}

/* The Hamilton product, lane by lane in the order of a's lanes w, x, y, z:
 * a.w * b, then a.x, a.y and a.z each times b's lanes in the order that lane
 * needs, with the sign the header writes (negating a product is exact). */
static inline detmath_f32x4 detmath_quat_product_lanes(detmath_f32x4 a, detmath_f32x4 b) {
    const detmath_u32x4 x_signs = {0U, 0x80000000U, 0U, 0x80000000U};
    const detmath_u32x4 y_signs = {0U, 0U, 0x80000000U, 0x80000000U};
    const detmath_u32x4 z_signs = {0x80000000U, 0U, 0U, 0x80000000U};
    detmath_f32x4 sum = DETMATH_LANE(a, 3) * b;
    detmath_f32x4 term = DETMATH_LANE(a, 0) * __builtin_shufflevector(b, b, 3, 2, 1, 0);
    DETMATH_BARRIER(sum);
    DETMATH_BARRIER(term);
    sum = sum + detmath_from_bits(detmath_bits(term) ^ x_signs);
    DETMATH_BARRIER(sum);
    term = DETMATH_LANE(a, 1) * __builtin_shufflevector(b, b, 2, 3, 0, 1);
    DETMATH_BARRIER(term);
    sum = sum + detmath_from_bits(detmath_bits(term) ^ y_signs);
    DETMATH_BARRIER(sum);
    term = DETMATH_LANE(a, 2) * __builtin_shufflevector(b, b, 1, 0, 3, 2);
    DETMATH_BARRIER(term);
    sum = sum + detmath_from_bits(detmath_bits(term) ^ z_signs);
    DETMATH_BARRIER(sum);
    return sum;
}

static __attribute__((noinline, cold, unused)) detmath_f32x4 detmath_quat_rotate_call(
    detmath_f32x4 q, detmath_f32x4 v) {
    Quat rotation;
    Vector copy;
    Vector out;
    detmath_store4(&rotation.x, q);
    detmath_store4(&copy.x, v);
    (quat_rotate)(&out, &rotation, &copy);
    return detmath_load4(&out.x);
}

static __attribute__((noinline, cold, unused)) detmath_f32x4 detmath_quat_multiply_call(
    detmath_f32x4 a, detmath_f32x4 b) {
    Quat left;
    Quat right;
    Quat out;
    detmath_store4(&left.x, a);
    detmath_store4(&right.x, b);
    (quat_multiply)(&out, &left, &right);
    return detmath_load4(&out.x);
}

/* w of the result is w of v, copied; only x, y and z are checked. */
static inline void detmath_quat_rotate(Vector* dst, const Quat* q, const Vector* v) {
    const detmath_f32x4 zero = {0.0F, 0.0F, 0.0F, 0.0F};
    const detmath_f32x4 rotation = detmath_load4(&q->x);
    const detmath_f32x4 lanes = detmath_load4(&v->x);
    const detmath_f32x4 sum = detmath_rotate_lanes(rotation, lanes);
    detmath_f32x4 rotated = detmath_with_w(sum, lanes);
    if (__builtin_expect(detmath_needs_library(detmath_with_w(sum, zero)), 0)) {
        rotated = detmath_quat_rotate_call(rotation, lanes);
    }
    detmath_store4(&dst->x, rotated);
}

static inline void detmath_quat_multiply(Quat* dst, const Quat* a, const Quat* b) {
    const detmath_f32x4 left = detmath_load4(&a->x);
    const detmath_f32x4 right = detmath_load4(&b->x);
    detmath_f32x4 product = detmath_quat_product_lanes(left, right);
    if (__builtin_expect(detmath_needs_library(product), 0)) {
        product = detmath_quat_multiply_call(left, right);
    }
    detmath_store4(&dst->x, product);
}

#define quat_rotate(dst, q, v) detmath_quat_rotate((dst), (q), (v))
#define quat_multiply(dst, a, b) detmath_quat_multiply((dst), (a), (b))

#endif /* DETMATH_INLINE_ENABLED */

#endif
