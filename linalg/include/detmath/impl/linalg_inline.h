/* SPDX-License-Identifier: MIT */
/* The inline forms of <detmath/linalg.h>: what they compute is written
 * there, at each function and under "Inline forms"; this is how. Included
 * by <detmath/linalg.h> at its end, after the declarations it uses; not for
 * direct use, and nothing here is part of the interface. */
#ifndef DETMATH_IMPL_LINALG_INLINE_H
#define DETMATH_IMPL_LINALG_INLINE_H

#include <detmath/impl/inline_common.h>

#if defined(DETMATH_INLINE_ENABLED)

/* sum + group * lane, the product rounded, then the sum: one step of a
 * transform. */
static inline detmath_f32x4 detmath_add_product(detmath_f32x4 sum, detmath_f32x4 group,
                                                detmath_f32x4 lane) {
    detmath_f32x4 product = group * lane;
    DETMATH_BARRIER(product);
    sum = sum + product;
    DETMATH_BARRIER(sum);
    return sum;
}

/* The four groups of a matrix, as loaded once. */
typedef struct DetmathGroups {
    detmath_f32x4 g[4];
} DetmathGroups;

static inline DetmathGroups detmath_groups(const Matrix* m) {
    DetmathGroups groups;
    groups.g[0] = detmath_load4(m->m[0]);
    groups.g[1] = detmath_load4(m->m[1]);
    groups.g[2] = detmath_load4(m->m[2]);
    groups.g[3] = detmath_load4(m->m[3]);
    return groups;
}

/* The four lanes of a source, each in all four lanes of a register. With
 * AVX each is one load (vbroadcastss), which leaves the shuffle units to
 * the arithmetic; without, one load and four shuffles. */
typedef struct DetmathLanes {
    detmath_f32x4 l[4];
} DetmathLanes;

static inline DetmathLanes detmath_lanes_of(const Vector* src) {
    DetmathLanes lanes;
#if defined(__x86_64__) && defined(__AVX__)
    const detmath_f32x4 x = {src->x, src->x, src->x, src->x};
    const detmath_f32x4 y = {src->y, src->y, src->y, src->y};
    const detmath_f32x4 z = {src->z, src->z, src->z, src->z};
    const detmath_f32x4 w = {src->w, src->w, src->w, src->w};
    lanes.l[0] = x;
    lanes.l[1] = y;
    lanes.l[2] = z;
    lanes.l[3] = w;
#else
    const detmath_f32x4 s = detmath_load4(&src->x);
    lanes.l[0] = DETMATH_LANE(s, 0);
    lanes.l[1] = DETMATH_LANE(s, 1);
    lanes.l[2] = DETMATH_LANE(s, 2);
    lanes.l[3] = DETMATH_LANE(s, 3);
#endif
    return lanes;
}

/* The lanes of M * s, (((+0 + s.x*m[0]) + s.y*m[1]) + s.z*m[2]) + s.w*m[3],
 * computed as ((s.x*m[0] + s.y*m[1]) + s.z*m[2]) + (s.w*m[3] + start) with
 * start = +0: the same bits. Adding +0 changes only a -0, and the sums
 * from s.x*m[0] on differ from those from +0 only while they are -0; so
 * the two orders differ only where the last sum is -0, which needs
 * s.w*m[3] = -0, and there the +0 added to it makes the last sum +0 as
 * well. The +0 so added is off the chain of dependent sums; in
 * vector_transform `start` is DETMATH_MODE_LANES, which is +0 in the
 * default mode and turns a lane into a NaN in any other. */
static inline detmath_f32x4 detmath_transform_from(const DetmathLanes* s, const DetmathGroups* m,
                                                   detmath_f32x4 start) {
    detmath_f32x4 sum = m->g[0] * s->l[0];
    detmath_f32x4 last = m->g[3] * s->l[3];
    DETMATH_BARRIER(sum);
    DETMATH_BARRIER(last);
    last = last + start;
    DETMATH_BARRIER(last);
    sum = detmath_add_product(sum, m->g[1], s->l[1]);
    sum = detmath_add_product(sum, m->g[2], s->l[2]);
    sum = sum + last;
    DETMATH_BARRIER(sum);
    return sum;
}

/* The lanes of M * src, without the test of the mode. */
static inline detmath_f32x4 detmath_transform_lanes(const Vector* src, const Matrix* m) {
    const DetmathLanes lanes = detmath_lanes_of(src);
    const DetmathGroups groups = detmath_groups(m);
    detmath_f32x4 zero = {0.0F, 0.0F, 0.0F, 0.0F};
    DETMATH_BARRIER(zero);
    return detmath_transform_from(&lanes, &groups, zero);
}

/* The library's vector_transform on copies, the source as already loaded:
 * the caller's vectors keep their addresses to themselves, and so can stay
 * in registers. */
static __attribute__((noinline, cold, unused)) detmath_f32x4 detmath_transform_call(detmath_f32x4 s,
                                                                                    Matrix m) {
    Vector src;
    Vector out;
    detmath_store4(&src.x, s);
    (vector_transform)(&out, &src, &m);
    return detmath_load4(&out.x);
}

/* A NaN lane of the result, from the inputs or from a mode other than the
 * default, sends the transform to the library. */
/* dst = M * src by the groups of m as loaded; m itself only for the
 * library's call. */
static inline void detmath_transform_by(Vector* dst, const Vector* src, const DetmathGroups* groups,
                                        const Matrix* m) {
    const DetmathLanes lanes = detmath_lanes_of(src);
    detmath_f32x4 mode;
    detmath_f32x4 r;
    /* After src is read and after the last store to m; never shared with a
     * transform of another source, or of a matrix that a store or a call
     * may have changed since. */
    DETMATH_MODE_LANES(mode, DETMATH_IN(lanes.l[0]), DETMATH_IN(lanes.l[1]), DETMATH_IN(lanes.l[2]),
                       DETMATH_IN(lanes.l[3]), "m"(*m));
    r = detmath_transform_from(&lanes, groups, mode);
    /* A NaN of the mode's lanes is a NaN of r's already; testing both in
     * one comparison spares a copy of r. */
    if (__builtin_expect(detmath_any_lane(detmath_or_nan_lanes(mode, r)), 0)) {
        /* Nothing is stored yet: src and m are as they were. */
        r = detmath_transform_call(detmath_load4(&src->x), *m);
    }
    detmath_store4(&dst->x, r);
}

static inline void detmath_vector_transform(Vector* dst, const Vector* src, const Matrix* m) {
    const DetmathGroups groups = detmath_groups(m);
    detmath_transform_by(dst, src, &groups, m);
}

#define vector_transform(dst, src, m) detmath_vector_transform((dst), (src), (m))

/* Up to eight vectors are transformed inline, all read and all computed
 * before any is stored, so by the matrix as it was on entry, as the array
 * form does it; more go to the library, whose array kernels are faster
 * from there on. */
#define DETMATH_INLINE_TRANSFORMS 8

static inline void detmath_vector_transform_n(Vector* vecs, int count, const Matrix* m) {
    if (count >= 1 && count <= DETMATH_INLINE_TRANSFORMS) {
        const DetmathGroups groups = detmath_groups(m);
        detmath_f32x4 results[DETMATH_INLINE_TRANSFORMS];
        detmath_f32x4 zero = {0.0F, 0.0F, 0.0F, 0.0F};
        detmath_f32x4 nan_lanes = zero;
        detmath_f32x4 mode;
        int i;
        DETMATH_BARRIER(zero);
        for (i = 0; i < count; ++i) {
            const DetmathLanes lanes = detmath_lanes_of(&vecs[i]);
            results[i] = detmath_transform_from(&lanes, &groups, zero);
            nan_lanes = detmath_or_nan_lanes(nan_lanes, results[i]);
        }
        /* The mode, tested after all the arithmetic it vouches for. */
        DETMATH_MODE_LANES(mode, DETMATH_IN(nan_lanes), "m"(*m));
        if (__builtin_expect(
                detmath_any_lane(detmath_from_bits(detmath_bits(nan_lanes) | detmath_bits(mode))),
                0)) {
            (vector_transform_n)(vecs, count, m);
            return;
        }
        for (i = 0; i < count; ++i) {
            detmath_store4(&vecs[i].x, results[i]);
        }
    } else {
        (vector_transform_n)(vecs, count, m);
    }
}

#define vector_transform_n(vecs, count, m) detmath_vector_transform_n((vecs), (count), (m))

/* (a.x*b.x + a.y*b.y) + a.z*b.z, from the lanes in memory (extracting them
 * from a vector register costs more). Each of the six operands passes a
 * barrier on its own: a compiler that sees six neighbouring loads may
 * otherwise multiply the two whole vectors in one instruction (clang does),
 * w by w too, and an ignored w of 3e38 or a signalling NaN then raises
 * overflow or invalid where the library's function raises nothing. */
static inline float detmath_dot3_sum(const Vector* a, const Vector* b) {
    float ax = a->x;
    float ay = a->y;
    float az = a->z;
    float bx = b->x;
    float by = b->y;
    float bz = b->z;
    float x;
    float y;
    float z;
    float sum;
    DETMATH_BARRIER(ax);
    DETMATH_BARRIER(ay);
    DETMATH_BARRIER(az);
    DETMATH_BARRIER(bx);
    DETMATH_BARRIER(by);
    DETMATH_BARRIER(bz);
    x = ax * bx;
    y = ay * by;
    z = az * bz;
    DETMATH_BARRIER(x);
    DETMATH_BARRIER(y);
    DETMATH_BARRIER(z);
    sum = x + y;
    DETMATH_BARRIER(sum);
    sum = sum + z;
    DETMATH_BARRIER(sum);
    return sum;
}

/* a x b with w = +0: a * b.yzx - a.yzx * b holds the z, x and y lanes, each
 * the same two products as the header writes them. The w of both is made +0
 * first (a bitwise and), so that their lane computes 0*0 - 0*0: whatever the
 * ignored w holds (3e38, an infinity, a signalling NaN) raises nothing, as
 * in the library's function. */
static inline detmath_f32x4 detmath_cross3_lanes(detmath_f32x4 a, detmath_f32x4 b) {
    const detmath_f32x4 zero = {0.0F, 0.0F, 0.0F, 0.0F};
    const detmath_f32x4 a_xyz = detmath_without_w(a);
    const detmath_f32x4 b_xyz = detmath_without_w(b);
    detmath_f32x4 left = a_xyz * __builtin_shufflevector(b_xyz, b_xyz, 1, 2, 0, 3);
    detmath_f32x4 right = __builtin_shufflevector(a_xyz, a_xyz, 1, 2, 0, 3) * b_xyz;
    detmath_f32x4 zxy;
    DETMATH_BARRIER(left);
    DETMATH_BARRIER(right);
    zxy = left - right;
    DETMATH_BARRIER(zxy);
    return detmath_with_w(__builtin_shufflevector(zxy, zxy, 1, 2, 0, 3), zero);
}

/* The library's functions on copies, for the results the inline forms leave
 * to it. */
static __attribute__((noinline, cold, unused)) float detmath_dot3_call(detmath_f32x4 a,
                                                                       detmath_f32x4 b) {
    Vector left;
    Vector right;
    detmath_store4(&left.x, a);
    detmath_store4(&right.x, b);
    return (vector_dot3)(&left, &right);
}

static __attribute__((noinline, cold, unused)) detmath_f32x4 detmath_cross3_call(detmath_f32x4 a,
                                                                                 detmath_f32x4 b) {
    Vector left;
    Vector right;
    Vector out;
    detmath_store4(&left.x, a);
    detmath_store4(&right.x, b);
    (vector_cross3)(&out, &left, &right);
    return detmath_load4(&out.x);
}

static __attribute__((noinline, cold, unused)) float detmath_length3_call(detmath_f32x4 v) {
    Vector copy;
    detmath_store4(&copy.x, v);
    return (vector_length3)(&copy);
}

static __attribute__((noinline, cold, unused)) int detmath_normalize3_call(detmath_f32x4 v,
                                                                           detmath_f32x4* out) {
    Vector copy;
    Vector result;
    int normalized;
    detmath_store4(&copy.x, v);
    normalized = (vector_normalize3)(&result, &copy);
    *out = detmath_load4(&result.x);
    return normalized;
}

static inline float detmath_vector_dot3(const Vector* a, const Vector* b) {
    const float dot = detmath_dot3_sum(a, b);
    if (__builtin_expect(detmath_needs_library1(dot), 0)) {
        return detmath_dot3_call(detmath_load4(&a->x), detmath_load4(&b->x));
    }
    return dot;
}

static inline void detmath_vector_cross3(Vector* dst, const Vector* a, const Vector* b) {
    const detmath_f32x4 left = detmath_load4(&a->x);
    const detmath_f32x4 right = detmath_load4(&b->x);
    detmath_f32x4 cross = detmath_cross3_lanes(left, right);
    if (__builtin_expect(detmath_needs_library(cross), 0)) {
        cross = detmath_cross3_call(left, right);
    }
    detmath_store4(&dst->x, cross);
}

static inline float detmath_vector_length3(const Vector* v) {
    const float length = detmath_sqrt(detmath_dot3_sum(v, v));
    if (__builtin_expect(detmath_needs_library1(length), 0)) {
        return detmath_length3_call(detmath_load4(&v->x));
    }
    return length;
}

/* A length that is NaN goes to the library with the rest; 0 and infinity
 * are refused here, as the library refuses them. */
static inline int detmath_vector_normalize3(Vector* dst, const Vector* v) {
    const detmath_f32x4 lanes = detmath_load4(&v->x);
    const float length = detmath_sqrt(detmath_dot3_sum(v, v));
    const detmath_f32x4 divisor = {length, length, length, length};
    detmath_f32x4 quotients;
    __UINT32_TYPE__ length_bits;
    if (__builtin_expect(detmath_needs_library(divisor), 0)) {
        detmath_f32x4 result;
        if (detmath_normalize3_call(lanes, &result) == 0) {
            return 0;
        }
        detmath_store4(&dst->x, result);
        return 1;
    }
    __builtin_memcpy(&length_bits, &length, sizeof length_bits);
    /* 0 or infinite: it is not NaN here. */
    if (!(length > 0.0F) || (length_bits & 0x7F800000U) == 0x7F800000U) {
        return 0;
    }
    /* w is divided as +0 (0 / length raises nothing) and then taken from v. */
    quotients = detmath_divide(detmath_without_w(lanes), divisor);
    detmath_store4(&dst->x, detmath_with_w(quotients, lanes));
    return 1;
}

#define vector_dot3(a, b) detmath_vector_dot3((a), (b))
#define vector_cross3(dst, a, b) detmath_vector_cross3((dst), (a), (b))
#define vector_length3(v) detmath_vector_length3((v))
#define vector_normalize3(dst, v) detmath_vector_normalize3((dst), (v))

/* The conventional single-vector arithmetic: one rounded operation per lane
 * (two for vector_madd), the operands hidden from the caller's compiler
 * first, so that it folds nothing it knows of them (x + 0 is not x for
 * x = -0), and each result behind a barrier. NaN results and other modes go
 * to the library. */
static __attribute__((noinline, cold, unused)) detmath_f32x4 detmath_madd_call(detmath_f32x4 a,
                                                                               detmath_f32x4 b,
                                                                               float s) {
    Vector left;
    Vector right;
    Vector out;
    detmath_store4(&left.x, a);
    detmath_store4(&right.x, b);
    (vector_madd)(&out, &left, &right, s);
    return detmath_load4(&out.x);
}

/* The library's add, sub or scale on copies: 0 adds, 1 subtracts, 2 scales
 * a by b's first lane. */
static __attribute__((noinline, cold, unused)) detmath_f32x4 detmath_lanewise_call(
    int operation, detmath_f32x4 a, detmath_f32x4 b) {
    Vector left;
    Vector right;
    Vector out;
    detmath_store4(&left.x, a);
    detmath_store4(&right.x, b);
    if (operation == 0) {
        (vector_add)(&out, &left, &right);
    } else if (operation == 1) {
        (vector_sub)(&out, &left, &right);
    } else {
        (vector_scale)(&out, &left, right.x);
    }
    return detmath_load4(&out.x);
}

static inline void detmath_vector_add(Vector* dst, const Vector* a, const Vector* b) {
    detmath_f32x4 left = detmath_load4(&a->x);
    detmath_f32x4 right = detmath_load4(&b->x);
    detmath_f32x4 sum;
    DETMATH_BARRIER(left);
    DETMATH_BARRIER(right);
    sum = left + right;
    DETMATH_BARRIER(sum);
    if (__builtin_expect(detmath_needs_library(sum), 0)) {
        sum = detmath_lanewise_call(0, left, right);
    }
    detmath_store4(&dst->x, sum);
}

static inline void detmath_vector_sub(Vector* dst, const Vector* a, const Vector* b) {
    detmath_f32x4 left = detmath_load4(&a->x);
    detmath_f32x4 right = detmath_load4(&b->x);
    detmath_f32x4 difference;
    DETMATH_BARRIER(left);
    DETMATH_BARRIER(right);
    difference = left - right;
    DETMATH_BARRIER(difference);
    if (__builtin_expect(detmath_needs_library(difference), 0)) {
        difference = detmath_lanewise_call(1, left, right);
    }
    detmath_store4(&dst->x, difference);
}

static inline void detmath_vector_scale(Vector* dst, const Vector* a, float s) {
    detmath_f32x4 left = detmath_load4(&a->x);
    detmath_f32x4 factor = {s, s, s, s};
    detmath_f32x4 product;
    DETMATH_BARRIER(left);
    DETMATH_BARRIER(factor);
    product = left * factor;
    DETMATH_BARRIER(product);
    if (__builtin_expect(detmath_needs_library(product), 0)) {
        product = detmath_lanewise_call(2, left, factor);
    }
    detmath_store4(&dst->x, product);
}

static inline void detmath_vector_madd(Vector* dst, const Vector* a, const Vector* b, float s) {
    detmath_f32x4 left = detmath_load4(&a->x);
    detmath_f32x4 right = detmath_load4(&b->x);
    detmath_f32x4 factor = {s, s, s, s};
    detmath_f32x4 sum;
    DETMATH_BARRIER(left);
    DETMATH_BARRIER(right);
    DETMATH_BARRIER(factor);
    sum = detmath_add_product(left, right, factor);
    if (__builtin_expect(detmath_needs_library(sum), 0)) {
        sum = detmath_madd_call(left, right, s);
    }
    detmath_store4(&dst->x, sum);
}

/* vector_min and vector_max by the header's rule in integer operations,
 * which no floating-point flag or mode changes: each lane's bits, with the
 * magnitude flipped where the sign is set, order as signed integers the way
 * the floats order, -0 below +0; a NaN lane (magnitude above infinity's)
 * gives the canonical NaN. Nothing goes to the library. */
typedef __INT32_TYPE__ detmath_i32x4 __attribute__((vector_size(16)));

static inline detmath_i32x4 detmath_signed_bits(detmath_f32x4 lanes) {
    detmath_i32x4 bits;
    __builtin_memcpy(&bits, &lanes, sizeof bits);
    return bits;
}

static inline detmath_i32x4 detmath_order_key(detmath_i32x4 bits) {
    return bits ^ ((bits >> 31) & 0x7FFFFFFF);
}

/* a where take_a is all ones, else b; the canonical NaN over NaN lanes. */
static inline detmath_f32x4 detmath_chosen(detmath_i32x4 a, detmath_i32x4 b, detmath_i32x4 take_a) {
    const detmath_i32x4 infinity = {0x7F800000, 0x7F800000, 0x7F800000, 0x7F800000};
    const detmath_i32x4 canonical = {0x7FC00000, 0x7FC00000, 0x7FC00000, 0x7FC00000};
    const detmath_i32x4 nan = ((a & 0x7FFFFFFF) > infinity) | ((b & 0x7FFFFFFF) > infinity);
    const detmath_i32x4 pick = (take_a & a) | (~take_a & b);
    const detmath_i32x4 bits = (nan & canonical) | (~nan & pick);
    detmath_f32x4 lanes;
    __builtin_memcpy(&lanes, &bits, sizeof lanes);
    return lanes;
}

static inline void detmath_vector_min(Vector* dst, const Vector* a, const Vector* b) {
    const detmath_i32x4 left = detmath_signed_bits(detmath_load4(&a->x));
    const detmath_i32x4 right = detmath_signed_bits(detmath_load4(&b->x));
    detmath_store4(&dst->x,
                   detmath_chosen(left, right, detmath_order_key(left) < detmath_order_key(right)));
}

static inline void detmath_vector_max(Vector* dst, const Vector* a, const Vector* b) {
    const detmath_i32x4 left = detmath_signed_bits(detmath_load4(&a->x));
    const detmath_i32x4 right = detmath_signed_bits(detmath_load4(&b->x));
    detmath_store4(&dst->x,
                   detmath_chosen(left, right, detmath_order_key(left) > detmath_order_key(right)));
}

#define vector_add(dst, a, b) detmath_vector_add((dst), (a), (b))
#define vector_sub(dst, a, b) detmath_vector_sub((dst), (a), (b))
#define vector_scale(dst, a, s) detmath_vector_scale((dst), (a), (s))
#define vector_madd(dst, a, b, s) detmath_vector_madd((dst), (a), (b), (s))
#define vector_min(dst, a, b) detmath_vector_min((dst), (a), (b))
#define vector_max(dst, a, b) detmath_vector_max((dst), (a), (b))

#if defined(__x86_64__) && defined(__AVX__)
/* matrix_multiply inline where the caller compiles for AVX: two groups of
 * the result to a 256-bit register, as the library's AVX kernels compute
 * them. Without AVX the inline product is slower than the call. */
typedef float detmath_f32x8 __attribute__((vector_size(32)));

/* Nonzero when dst overlaps a, or b without being b: the library defines
 * those cases, group by group. */
static inline __UINTPTR_TYPE__ detmath_address(const Matrix* m) {
    __UINTPTR_TYPE__ address;
    __builtin_memcpy(&address, &m, sizeof address);
    return address;
}

static inline int detmath_product_overlaps(const Matrix* dst, const Matrix* a, const Matrix* b) {
    const __UINTPTR_TYPE__ to = detmath_address(dst);
    const __UINTPTR_TYPE__ from_a = to - detmath_address(a) + (sizeof(Matrix) - 1);
    const __UINTPTR_TYPE__ from_b = to - detmath_address(b) + (sizeof(Matrix) - 1);
    return from_a < 2 * sizeof(Matrix) - 1 ||
           (from_b < 2 * sizeof(Matrix) - 1 && from_b != sizeof(Matrix) - 1);
}

/* g + group * lanes, the product rounded, then the sum: one step of the
 * product on two groups of the result at once. */
static inline detmath_f32x8 detmath_add_product8(detmath_f32x8 g, detmath_f32x8 group,
                                                 detmath_f32x8 lanes) {
    detmath_f32x8 product = group * lanes;
    DETMATH_BARRIER(product);
    g = g + product;
    DETMATH_BARRIER(g);
    return g;
}

/* All ones in each lane of low or high that is a NaN, folded into four
 * lanes: unordered compares, which are quiet (an infinite lane raises
 * nothing, where x - x would be invalid). */
static inline detmath_f32x4 detmath_nan_lanes8(detmath_f32x8 low, detmath_f32x8 high) {
    detmath_f32x8 nan_low;
    detmath_f32x8 nan_high;
    detmath_u32x4 halves[4];
    __asm__("vcmpunordps {%1, %1, %0|%0, %1, %1}" : "=x"(nan_low) : "x"(low));
    __asm__("vcmpunordps {%1, %1, %0|%0, %1, %1}" : "=x"(nan_high) : "x"(high));
    __builtin_memcpy(&halves[0], &nan_low, sizeof nan_low);
    __builtin_memcpy(&halves[2], &nan_high, sizeof nan_high);
    return detmath_from_bits(halves[0] | halves[1] | halves[2] | halves[3]);
}

/* Group i of a*b: ((a[0]*b[i][0] + a[1]*b[i][1]) + a[2]*b[i][2]) +
 * a[3]*b[i][3], for i = 0, 1 in one register and 2, 3 in the other; then
 * the checks on all sixteen lanes at once. Everything is read before
 * anything is stored. */
static inline void detmath_matrix_multiply(Matrix* dst, const Matrix* a, const Matrix* b) {
    const detmath_f32x4 a0 = detmath_load4(a->m[0]);
    const detmath_f32x4 a1 = detmath_load4(a->m[1]);
    const detmath_f32x4 a2 = detmath_load4(a->m[2]);
    const detmath_f32x4 a3 = detmath_load4(a->m[3]);
    const detmath_f32x8 a0s = __builtin_shufflevector(a0, a0, 0, 1, 2, 3, 0, 1, 2, 3);
    const detmath_f32x8 a1s = __builtin_shufflevector(a1, a1, 0, 1, 2, 3, 0, 1, 2, 3);
    const detmath_f32x8 a2s = __builtin_shufflevector(a2, a2, 0, 1, 2, 3, 0, 1, 2, 3);
    const detmath_f32x8 a3s = __builtin_shufflevector(a3, a3, 0, 1, 2, 3, 0, 1, 2, 3);
    detmath_f32x8 low;
    detmath_f32x8 high;
    detmath_f32x8 g_low;
    detmath_f32x8 g_high;
    __builtin_memcpy(&low, b->m[0], sizeof low);
    __builtin_memcpy(&high, b->m[2], sizeof high);
    g_low = a0s * __builtin_shufflevector(low, low, 0, 0, 0, 0, 4, 4, 4, 4);
    g_high = a0s * __builtin_shufflevector(high, high, 0, 0, 0, 0, 4, 4, 4, 4);
    DETMATH_BARRIER(g_low);
    DETMATH_BARRIER(g_high);
    g_low =
        detmath_add_product8(g_low, a1s, __builtin_shufflevector(low, low, 1, 1, 1, 1, 5, 5, 5, 5));
    g_high = detmath_add_product8(g_high, a1s,
                                  __builtin_shufflevector(high, high, 1, 1, 1, 1, 5, 5, 5, 5));
    g_low =
        detmath_add_product8(g_low, a2s, __builtin_shufflevector(low, low, 2, 2, 2, 2, 6, 6, 6, 6));
    g_high = detmath_add_product8(g_high, a2s,
                                  __builtin_shufflevector(high, high, 2, 2, 2, 2, 6, 6, 6, 6));
    g_low =
        detmath_add_product8(g_low, a3s, __builtin_shufflevector(low, low, 3, 3, 3, 3, 7, 7, 7, 7));
    g_high = detmath_add_product8(g_high, a3s,
                                  __builtin_shufflevector(high, high, 3, 3, 3, 3, 7, 7, 7, 7));
    if (__builtin_expect(detmath_needs_library(detmath_nan_lanes8(g_low, g_high)) |
                             detmath_product_overlaps(dst, a, b),
                         0)) {
        (matrix_multiply)(dst, a, b);
        return;
    }
    __builtin_memcpy(dst->m[0], &g_low, sizeof g_low);
    __builtin_memcpy(dst->m[2], &g_high, sizeof g_high);
}

#define matrix_multiply(dst, a, b) detmath_matrix_multiply((dst), (a), (b))
#endif

#endif /* DETMATH_INLINE_ENABLED */

#endif
