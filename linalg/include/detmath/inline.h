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
 *   both to the library: when a result has a NaN lane or the thread is not
 *   in the default mode, the inline form calls the library's function
 *   instead of storing its own result. The mode is asked of the
 *   floating-point unit itself, with one addition whose result is known in
 *   the default mode (detmath_mode_lanes): reading the mode register
 *   (stmxcsr) costs more than the whole transform on some processors. A mode
 *   other than the default turns a lane of the result into a NaN, so that
 *   one test for NaN lanes covers both. */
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

/* The value stays where it is, and the compiler forgets what it knew of it:
 * no fusing into the next operation, no reassociation across it, no folding
 * of a known zero. "x" and "w" are the vector registers of x86-64 and
 * AArch64. */
#if defined(DETMATH_TEST_UNPROTECTED_INLINE)
/* The tests' negative control only: the same arithmetic with nothing in the
 * way. */
#define DETMATH_BARRIER(value) ((void)(value))
#elif defined(__x86_64__)
#define DETMATH_BARRIER(value) __asm__("" : "+x"(value))
#else
#define DETMATH_BARRIER(value) __asm__("" : "+w"(value))
#endif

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

/* Lane k of v in all four lanes. Without AVX, shuffled as integers: pshufd
 * writes a register of its own, where shufps would need a copy first. */
#if defined(__x86_64__) && !defined(__AVX__)
#define DETMATH_LANE(v, k) \
    detmath_from_bits(__builtin_shufflevector(detmath_bits(v), detmath_bits(v), (k), (k), (k), (k)))
#else
#define DETMATH_LANE(v, k) __builtin_shufflevector((v), (v), (k), (k), (k), (k))
#endif

/* x, y and z of xyz with w of w_lane: two bitwise operations, where a
 * two-vector shuffle would cost SSE2 several. */
static inline detmath_f32x4 detmath_with_w(detmath_f32x4 xyz, detmath_f32x4 w_lane) {
    const detmath_u32x4 xyz_mask = {0xFFFFFFFFU, 0xFFFFFFFFU, 0xFFFFFFFFU, 0U};
    return detmath_from_bits((detmath_bits(xyz) & xyz_mask) | (detmath_bits(w_lane) & ~xyz_mask));
}

/* The correctly rounded square root and quotients, as instructions the
 * compiler cannot replace: under -ffast-math it may compute either from a
 * reciprocal estimate, which rounds differently. Operands are written for
 * both assembler dialects ({AT&T|Intel}), as -masm=intel needs. */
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
    __asm__("vdivps {%1, %0, %0|%0, %0, %1}" : "+x"(dividend) : "x"(divisor));
#elif defined(__x86_64__)
    __asm__("divps {%1, %0|%0, %1}" : "+x"(dividend) : "x"(divisor));
#else
    __asm__("fdiv %0.4s, %0.4s, %1.4s" : "+w"(dividend) : "w"(divisor));
#endif
    return dividend;
}

/* DETMATH_MODE_LANES(lanes, anchors...) sets `lanes` to +0 in every lane
 * when the calling thread is in the default floating-point mode (round to
 * nearest, subnormal operands and results kept), and to all ones, a NaN, in
 * each lane whose test below the mode fails. The anchors are asm input
 * operands, DETMATH_IN(vector) or "m"(object): the inputs of the
 * computation that the lanes vouch for, so that the compiler neither
 * computes the lanes before those inputs nor shares them between
 * computations of other inputs, which a change of the mode may separate.
 * One addition, in lanes:
 *   0: 2^-126 + 2^-149 is normal; an operand flushed to zero (DAZ, FZ)
 *      leaves 2^-126;
 *   1: (2^-126 + 2^-149) - 2^-126 is the subnormal 2^-149; flushing
 *      results (FTZ, FZ) gives 0;
 *   2: 1 + 2^-24, a tie, rounds to 1 to nearest even, up when rounding
 *      upward;
 *   3: 1 + 1.5 * 2^-24 rounds up to 1 + 2^-23, and to 1 when rounding
 *      toward zero or downward;
 * then a comparison with those results (lane 1 may compare as equal when
 * operands are flushed too, which lane 0 shows). Both are instructions in
 * the asm statement, which no compiler flag can fold or reorder. The
 * addition raises the inexact and underflow flags, as the arithmetic of
 * the operations does anyway; it cannot see the exception masks, which is
 * why a program that unmasks exceptions must do without the inline forms.
 * The library's entry points make the same addition with the same
 * constants (its mode test, linalg/src/platform/fp_mode.h). This one
 * differs in what it makes of the comparison, and why: here the failing
 * lanes become all ones, a NaN, so that the one test for NaN lanes in the
 * inline form's result covers the mode too; the library branches on the
 * comparison instead. The constants are literals here because a header
 * must not refer to the library's internal symbols. */
#define DETMATH_MODE_FIRST \
    { 0x00800000U, 0x00800001U, 0x3F800000U, 0x3F800000U }
#define DETMATH_MODE_SECOND \
    { 0x00000001U, 0x80800000U, 0x33800000U, 0x33C00000U }
#define DETMATH_MODE_EXPECTED \
    { 0x00800001U, 0x00000001U, 0x3F800000U, 0x3F800001U }

#if defined(__x86_64__)
#define DETMATH_IN(vector) "x"(vector)
#else
#define DETMATH_IN(vector) "w"(vector)
#endif

/* The addition and the comparison; %0 the lanes, %1-%3 the constants. */
#if defined(__x86_64__) && defined(__AVX__)
#define DETMATH_MODE_TEST "vaddps {%2, %1, %0|%0, %1, %2}\n\tvcmpneqps {%3, %0, %0|%0, %0, %3}"
#define DETMATH_MODE_OUT "=&x"
#define DETMATH_MODE_FIRST_IN "x"
#define DETMATH_MODE_CONSTANT_IN "xm"
#elif defined(__x86_64__)
#define DETMATH_MODE_TEST \
    "movaps {%1, %0|%0, %1}\n\taddps {%2, %0|%0, %2}\n\tcmpneqps {%3, %0|%0, %3}"
#define DETMATH_MODE_OUT "=&x"
#define DETMATH_MODE_FIRST_IN "xm"
#define DETMATH_MODE_CONSTANT_IN "xm"
#else
#define DETMATH_MODE_TEST \
    "fadd %0.4s, %1.4s, %2.4s\n\tfcmeq %0.4s, %0.4s, %3.4s\n\tmvn %0.16b, %0.16b"
#define DETMATH_MODE_OUT "=&w"
#define DETMATH_MODE_FIRST_IN "w"
#define DETMATH_MODE_CONSTANT_IN "w"
#endif

#define DETMATH_MODE_LANES(lanes, ...)                                       \
    do {                                                                     \
        const detmath_u32x4 detmath_first_ = DETMATH_MODE_FIRST;             \
        const detmath_u32x4 detmath_second_ = DETMATH_MODE_SECOND;           \
        const detmath_u32x4 detmath_expected_ = DETMATH_MODE_EXPECTED;       \
        __asm__(DETMATH_MODE_TEST                                            \
                : DETMATH_MODE_OUT(lanes)                                    \
                : DETMATH_MODE_FIRST_IN(detmath_first_),                     \
                  DETMATH_MODE_CONSTANT_IN(detmath_second_),                 \
                  DETMATH_MODE_CONSTANT_IN(detmath_expected_), __VA_ARGS__); \
    } while (0)

/* All ones in each lane of v that is a NaN, else 0: an unordered
 * comparison as an instruction, which -ffinite-math-only cannot fold away. */
static inline detmath_f32x4 detmath_nan_lanes(detmath_f32x4 v) {
#if defined(__x86_64__) && defined(__AVX__)
    detmath_f32x4 unordered;
    __asm__("vcmpunordps {%1, %1, %0|%0, %1, %1}" : "=x"(unordered) : "x"(v));
    return unordered;
#elif defined(__x86_64__)
    __asm__("cmpunordps %0, %0" : "+x"(v));
    return v;
#else
    detmath_u32x4 ordered;
    __asm__("fcmeq %0.4s, %1.4s, %1.4s" : "=w"(ordered) : "w"(v));
    return detmath_from_bits(~ordered);
#endif
}

/* All ones in each lane where `mask` is all ones or v is a NaN: the
 * comparison writes over `mask`, which the caller no longer needs, so that
 * v itself need not be copied first. */
static inline detmath_f32x4 detmath_or_nan_lanes(detmath_f32x4 mask, detmath_f32x4 v) {
#if defined(__x86_64__) && defined(__AVX__)
    __asm__("vcmpunordps {%1, %0, %0|%0, %0, %1}" : "+x"(mask) : "x"(v));
    return mask;
#elif defined(__x86_64__)
    __asm__("cmpunordps {%1, %0|%0, %1}" : "+x"(mask) : "x"(v));
    return mask;
#else
    return detmath_from_bits(detmath_bits(mask) | detmath_bits(detmath_nan_lanes(v)));
#endif
}

/* Nonzero when any lane of `mask` (all ones or 0 in each lane) is set. */
static inline int detmath_any_lane(detmath_f32x4 mask) {
#if defined(__x86_64__)
    return __builtin_ia32_movmskps(mask) != 0;
#else
    uint32x4_t lanes;
    __builtin_memcpy(&lanes, &mask, sizeof lanes);
    return vmaxvq_u32(lanes) != 0;
#endif
}

/* Nonzero when the library must compute the result instead of the inline
 * form: a lane of `result` is NaN, or the calling thread's floating-point
 * mode is not the default one. Infinite lanes are the library's bits
 * already. The test of the mode depends on `result`, so it comes after the
 * arithmetic that made it. */
static inline int detmath_needs_library(detmath_f32x4 result) {
    detmath_f32x4 mode;
    DETMATH_MODE_LANES(mode, DETMATH_IN(result));
    return detmath_any_lane(detmath_or_nan_lanes(mode, result));
}

/* detmath_needs_library for a single result. */
static inline int detmath_needs_library1(float result) {
    const detmath_f32x4 lanes = {result, result, result, result};
    return detmath_needs_library(lanes);
}

#endif /* DETMATH_INLINE_ENABLED */

#endif
