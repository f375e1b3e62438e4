/* SPDX-License-Identifier: MIT */
/* What the inline forms in <detmath/linalg.h> share. Not for direct use:
 * nothing here is part of the interface, and it may change at any time.
 *
 * An inline form is compiled in the caller's translation unit, with the
 * caller's flags, and must still give the library's bits. Two things stand in
 * the way, and each has one remedy here:
 *
 * - The caller's compiler may fuse a multiply into an add (-ffp-contract=fast,
 *   the GNU dialects' default wherever the target has fused multiply-add),
 *   reorder sums (-ffast-math) or drop an add of +0 (-fno-signed-zeros). Every
 *   rounded value passes through DETMATH_BARRIER: an empty asm statement that
 *   takes the value in a register and hands it back, so the compiler can no
 *   longer see where the value came from. It emits no instruction.
 * - The library gives every NaN result one canonical form and its documented
 *   bits whatever floating-point mode the calling thread is in; it switches
 *   to the default mode for the call when it has to. The inline forms leave
 *   both to the library: detmath_needs_library tells when a result has a NaN
 *   or infinite lane or the thread is not in the default mode, and then the
 *   inline form calls the library's function instead of storing its own
 *   result. That test asks the floating-point unit itself, with two additions
 *   whose results are known in the default mode: reading the mode register
 *   (stmxcsr) costs more than the whole transform on some processors. */
#ifndef DETMATH_INLINE_H
#define DETMATH_INLINE_H

/* The inline forms are used with GCC and Clang on x86-64 and on
 * little-endian AArch64 with Advanced SIMD, unless the caller defines
 * DETMATH_NO_INLINE. */
#if !defined(DETMATH_NO_INLINE) && (defined(__GNUC__) || defined(__clang__)) && \
    defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector) &&      \
    ((defined(__x86_64__) && defined(__SSE2__)) || \
     (defined(__aarch64__) && defined(__AARCH64EL__) && defined(__ARM_NEON)))
#define DETMATH_INLINE_ENABLED 1
#endif
#endif

#if defined(DETMATH_INLINE_ENABLED)

#if defined(__aarch64__)
#include <arm_neon.h>
#endif

typedef float detmath_f32x4 __attribute__((vector_size(16)));
typedef __UINT32_TYPE__ detmath_u32x4 __attribute__((vector_size(16)));
typedef __INT32_TYPE__ detmath_i32x4 __attribute__((vector_size(16)));

/* The value stays where it is, and the compiler forgets what it knew of it:
 * no fusing into the next operation, no reassociation across it, no folding
 * of a known zero. "x" and "w" are the vector registers of x86-64 and
 * AArch64. */
#if defined(DETMATH_TEST_UNPROTECTED_INLINE)
/* The tests' negative control only: the same code with nothing in the way. */
#define DETMATH_BARRIER(value) ((void)(value))
#elif defined(__x86_64__)
#define DETMATH_BARRIER(value) __asm__("" : "+x"(value))
#else
#define DETMATH_BARRIER(value) __asm__("" : "+w"(value))
#endif

/* Lane k of v in all four lanes. */
#define DETMATH_LANE(v, k) __builtin_shufflevector((v), (v), (k), (k), (k), (k))

/* Four floats at any float alignment. */
static inline detmath_f32x4 detmath_load4(const float* floats) {
    detmath_f32x4 lanes;
    __builtin_memcpy(&lanes, floats, sizeof lanes);
    return lanes;
}

static inline void detmath_store4(float* floats, detmath_f32x4 lanes) {
    __builtin_memcpy(floats, &lanes, sizeof lanes);
}

/* The same bits as another vector type (a cast would be an old-style cast
 * in C++, and no C++ cast converts between vector types). */
static inline detmath_f32x4 detmath_from_bits(detmath_u32x4 bits) {
    detmath_f32x4 lanes;
    __builtin_memcpy(&lanes, &bits, sizeof lanes);
    return lanes;
}

static inline detmath_u32x4 detmath_bits(detmath_f32x4 lanes) {
    detmath_u32x4 bits;
    __builtin_memcpy(&bits, &lanes, sizeof bits);
    return bits;
}

/* x, y and z of xyz with w of w_lane: two bitwise operations, where a
 * two-vector shuffle would cost SSE2 several. */
static inline detmath_f32x4 detmath_with_w(detmath_f32x4 xyz, detmath_f32x4 w_lane) {
    const detmath_u32x4 xyz_mask = {0xFFFFFFFFU, 0xFFFFFFFFU, 0xFFFFFFFFU, 0U};
    return detmath_from_bits((detmath_bits(xyz) & xyz_mask) | (detmath_bits(w_lane) & ~xyz_mask));
}

/* Nonzero when every lane of a comparison's result is set. */
static inline int detmath_all_lanes(detmath_i32x4 mask) {
#if defined(__x86_64__)
    detmath_f32x4 lanes;
    __builtin_memcpy(&lanes, &mask, sizeof lanes);
    return __builtin_ia32_movmskps(lanes) == 0xF;
#else
    uint32x4_t lanes;
    __builtin_memcpy(&lanes, &mask, sizeof lanes);
    return vminvq_u32(lanes) != 0;
#endif
}

/* The correctly rounded square root and quotients, as instructions the
 * compiler cannot replace: under -ffast-math it may compute either from a
 * reciprocal estimate, which rounds differently. */
static inline float detmath_sqrt(float value) {
#if defined(__x86_64__) && defined(__AVX__)
    __asm__("vsqrtss %0, %0, %0" : "+x"(value));
#elif defined(__x86_64__)
    __asm__("sqrtss %0, %0" : "+x"(value));
#else
    __asm__("fsqrt %s0, %s0" : "+w"(value));
#endif
    return value;
}

static inline detmath_f32x4 detmath_divide(detmath_f32x4 dividend, detmath_f32x4 divisor) {
#if defined(__x86_64__) && defined(__AVX__)
    __asm__("vdivps %1, %0, %0" : "+x"(dividend) : "x"(divisor));
#elif defined(__x86_64__)
    __asm__("divps %1, %0" : "+x"(dividend) : "x"(divisor));
#else
    __asm__("fdiv %0.4s, %0.4s, %1.4s" : "+w"(dividend) : "w"(divisor));
#endif
    return dividend;
}

/* Nonzero when the library must compute the result instead of the inline
 * form: a lane of `result` is NaN or infinite, or the calling thread's
 * floating-point mode is not the default one (round to nearest, subnormal
 * operands and results kept).
 *
 * result - copy is +0 in every finite lane (-0 when rounding downward) and
 * NaN in the others. Adding the first constants gives them back exactly, and
 * the second addition is then the test of the mode:
 *   lane 0: 3 + 1 in units of the smallest subnormal is 4 units; flushing
 *           subnormal operands or results to zero gives 0;
 *   lane 1: 1 + 2^-24, a tie, rounds to 1 when rounding to nearest even and
 *           to the next float up when rounding upward;
 *   lane 2: -1 - 2^-24 rounds to -1, and to the next float down when
 *           rounding downward;
 *   lane 3: 1 + 1.5 * 2^-24 rounds up to 1 + 2^-23, and to 1 when rounding
 *           toward zero (or downward).
 * Any NaN lane, and any mode other than the default, leaves some lane
 * different from its expected bits. The test depends on `result`, so the
 * compiler cannot share one test between two calls that a change of the
 * mode separates, nor move it out of a loop. It raises the inexact and
 * underflow flags, as the arithmetic of the operations does anyway; it
 * cannot see the exception masks, which is why a program that unmasks
 * exceptions must do without the inline forms. */
static inline int detmath_needs_library(detmath_f32x4 result) {
    const detmath_u32x4 first = {0x00000003U, 0x3F800000U, 0xBF800000U, 0x3F800000U};
    const detmath_u32x4 second = {0x00000001U, 0x33800000U, 0xB3800000U, 0x33C00000U};
    const detmath_u32x4 expected = {0x00000004U, 0x3F800000U, 0xBF800000U, 0x3F800001U};
    detmath_f32x4 copy = result;
    detmath_f32x4 probe;
    DETMATH_BARRIER(copy);
    probe = result - copy;
    DETMATH_BARRIER(probe);
    probe = probe + detmath_from_bits(first);
    DETMATH_BARRIER(probe);
    probe = probe + detmath_from_bits(second);
    DETMATH_BARRIER(probe);
    return !detmath_all_lanes(detmath_bits(probe) == expected);
}

/* detmath_needs_library for a single result. */
static inline int detmath_needs_library1(float result) {
    const detmath_f32x4 lanes = {result, result, result, result};
    return detmath_needs_library(lanes);
}

#endif /* DETMATH_INLINE_ENABLED */

#endif
