/* SPDX-License-Identifier: MIT */
// The x86 operations types that more than one instruction-set file uses:
// 128-bit registers (the SSE2 kernels, and the single vectors of the wider
// sets) and 256-bit registers (the AVX2 kernels, and the AVX-512 products),
// each with its double-precision form for the sine and cosine arrays.
// Each file instantiates them with a tag of its own, so that every file has
// its own copy compiled for its own instruction set, named after it.
#pragma once

#include "kernel/table.h"
#include "kernel/trig.h"

#include <immintrin.h>

#include <cstddef>

namespace detmath::x86 {

// The quiet NaN every arithmetic NaN becomes, as an int for the intrinsics.
inline constexpr int canonical_nan_bits = static_cast<int>(canonical_nan);

// The sign bit of a float, as an int for the intrinsics.
inline constexpr int sign_bit = static_cast<int>(0x80000000U);

// The bits of +infinity; a float's bits without the sign above them are a
// NaN's.
inline constexpr int infinity_bits = 0x7F800000;
inline constexpr int magnitude_bits = 0x7FFFFFFF;

// All ones in each lane of `bits` (float patterns) whose magnitude is in
// [tiny, medium_end), the fast path's range, and 0 in the others: integer
// compares, which raise nothing (the magnitudes are below 2^31, so the
// signed compares order them).
inline __m128i fast_range_lanes(__m128i bits) {
    const __m128i magnitude = _mm_and_si128(bits, _mm_set1_epi32(magnitude_bits));
    return _mm_and_si128(
        _mm_cmpgt_epi32(magnitude, _mm_set1_epi32(static_cast<int>(trig::tiny_bits - 1U))),
        _mm_cmpgt_epi32(_mm_set1_epi32(static_cast<int>(trig::medium_end_bits)), magnitude));
}

// Two doubles per register, for the sine and cosine arrays (trig/array_bodies.h).
// The baseline has no gather; the two table entries are loaded one by one.
template <typename Tag>
struct Doubles128 {
    using Real = __m128d;
    using Index = __m128i;  // the two indices in lanes 0 and 1
    static constexpr int lanes = 2;

    static Real set(double value) { return _mm_set1_pd(value); }
    static Real add(Real a, Real b) { return _mm_add_pd(a, b); }
    static Real sub(Real a, Real b) { return _mm_sub_pd(a, b); }
    static Real mul(Real a, Real b) { return _mm_mul_pd(a, b); }
    static Real abs(Real a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
    static Index step_index(Real shifted) {
        return _mm_shuffle_epi32(_mm_castpd_si128(shifted), _MM_SHUFFLE(3, 3, 2, 0));
    }
    static Real sine(Index k, unsigned offset) {
        const Index index = _mm_and_si128(
            _mm_add_epi32(k, _mm_set1_epi32(static_cast<int>(offset))), _mm_set1_epi32(255));
        const int first = _mm_cvtsi128_si32(index);
        const int second = _mm_cvtsi128_si32(_mm_shuffle_epi32(index, _MM_SHUFFLE(1, 1, 1, 1)));
        return _mm_setr_pd(trig_tables::sine_hi[first], trig_tables::sine_hi[second]);
    }

    static Real load(const float* p) {
        const __m128i bits = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_and_si128(bits, fast_range_lanes(bits))));
    }
    static void store(float* p, Real y) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(y)));
    }
    static unsigned in_range(Real ax) {
        const Real in =
            _mm_and_pd(_mm_cmpge_pd(ax, set(trig::tiny)), _mm_cmplt_pd(ax, set(trig::medium_end)));
        return static_cast<unsigned>(_mm_movemask_pd(in));
    }
    static unsigned decided(Real y, Real slack) {
        const __m128i low = _mm_castps_si128(_mm_cvtpd_ps(_mm_sub_pd(y, slack)));
        const __m128i high = _mm_castps_si128(_mm_cvtpd_ps(_mm_add_pd(y, slack)));
        return static_cast<unsigned>(
                   _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(low, high)))) &
               3U;
    }
};

#if defined(__AVX2__)
// Four doubles per register, the table read with one gather.
template <typename Tag>
struct Doubles256 {
    using Real = __m256d;
    using Index = __m128i;
    static constexpr int lanes = 4;

    static Real set(double value) { return _mm256_set1_pd(value); }
    static Real add(Real a, Real b) { return _mm256_add_pd(a, b); }
    static Real sub(Real a, Real b) { return _mm256_sub_pd(a, b); }
    static Real mul(Real a, Real b) { return _mm256_mul_pd(a, b); }
    static Real abs(Real a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    static Index step_index(Real shifted) {
        const __m256i low_words = _mm256_permutevar8x32_epi32(
            _mm256_castpd_si256(shifted), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
        return _mm256_castsi256_si128(low_words);
    }
    static Real sine(Index k, unsigned offset) {
        const Index index = _mm_and_si128(
            _mm_add_epi32(k, _mm_set1_epi32(static_cast<int>(offset))), _mm_set1_epi32(255));
        // The masked form with a defined source: GCC 12 warns about the
        // undefined register of the plain one.
        const Real every_lane = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
        return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), trig_tables::sine_hi, index,
                                        every_lane, 8);
    }

    static Real load(const float* p) {
        const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm256_cvtps_pd(_mm_castsi128_ps(_mm_and_si128(bits, fast_range_lanes(bits))));
    }
    static void store(float* p, Real y) { _mm_storeu_ps(p, _mm256_cvtpd_ps(y)); }
    static unsigned in_range(Real ax) {
        const Real in = _mm256_and_pd(_mm256_cmp_pd(ax, set(trig::tiny), _CMP_GE_OQ),
                                      _mm256_cmp_pd(ax, set(trig::medium_end), _CMP_LT_OQ));
        return static_cast<unsigned>(_mm256_movemask_pd(in));
    }
    static unsigned decided(Real y, Real slack) {
        const __m128i low = _mm_castps_si128(_mm256_cvtpd_ps(_mm256_sub_pd(y, slack)));
        const __m128i high = _mm_castps_si128(_mm256_cvtpd_ps(_mm256_add_pd(y, slack)));
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(low, high))));
    }
    // The test on y's bits: integer operations only, no conversions.
    static unsigned decided_by_bits(Real y) {
        const __m256i from_below = _mm256_and_si256(
            _mm256_sub_epi64(_mm256_castpd_si256(y), wide(trig::midpoint_window_low)),
            wide(trig::low_29_bits));
        const __m256i outside = _mm256_cmpgt_epi64(from_below, wide(trig::midpoint_window));
        return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(outside)));
    }
    static __m256i wide(std::uint64_t value) {
        return _mm256_set1_epi64x(static_cast<long long>(value));
    }
};
#endif

template <typename Tag>
struct Ops128 {
    using Reg = __m128;
    using One = Ops128;
    using Doubles = Doubles128<Tag>;
    static constexpr int vectors = 1;

    static Reg load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, Reg r) { _mm_storeu_ps(p, r); }
    static Reg zero() { return _mm_setzero_ps(); }
    static Reg add(Reg lhs, Reg rhs) { return _mm_add_ps(lhs, rhs); }
    static Reg sub(Reg lhs, Reg rhs) { return _mm_sub_ps(lhs, rhs); }
    static Reg mul(Reg lhs, Reg rhs) { return _mm_mul_ps(lhs, rhs); }
    // SSE2 has no blend: the NaN lanes' mask selects the canonical pattern,
    // four instructions a register, so short arrays keep the NaN watch
    // (measured at 16 vectors: 16-24% slower without it).
    static constexpr bool canonical_is_costly = true;
    static Reg canonical(Reg r) {
        const Reg nan_lanes = _mm_cmpunord_ps(r, r);
        return _mm_or_ps(
            _mm_andnot_ps(nan_lanes, r),
            _mm_and_ps(nan_lanes, _mm_castsi128_ps(_mm_set1_epi32(canonical_nan_bits))));
    }
    static bool any_nan(Reg a, Reg b) { return _mm_movemask_ps(_mm_cmpunord_ps(a, b)) != 0; }
    using NanLanes = Reg;
    static NanLanes nan_lanes(Reg a, Reg b) { return _mm_cmpunord_ps(a, b); }
    static NanLanes either(NanLanes m, NanLanes n) { return _mm_or_ps(m, n); }
    static bool any_lane(NanLanes m) { return _mm_movemask_ps(m) != 0; }
    template <int Lane>
    static Reg broadcast_lane(Reg v) {
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
    }
    static Reg broadcast_group(const float* group) { return _mm_loadu_ps(group); }
    static Reg broadcast_float(const float* p) { return _mm_set1_ps(*p); }

    // Lanes form: four vectors as one register per coordinate, the four
    // rows of a group transposed.
    static constexpr int lanes = 4;
    using Mask = __m128;
    static Reg splat(float f) { return _mm_set1_ps(f); }
    static Reg div(Reg lhs, Reg rhs) { return _mm_div_ps(lhs, rhs); }
    static Reg sqrt(Reg r) { return _mm_sqrt_ps(r); }
    // Signed: the patterns above +0 and below +infinity. (SSE2's cmpltps
    // would signal invalid for a quiet NaN.)
    static Mask positive_finite(Reg r) {
        const __m128i bits = _mm_castps_si128(r);
        return _mm_castsi128_ps(
            _mm_and_si128(_mm_cmpgt_epi32(bits, _mm_setzero_si128()),
                          _mm_cmpgt_epi32(_mm_set1_epi32(infinity_bits), bits)));
    }
    static Reg without_w(Reg r) {
        return _mm_and_ps(r, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
    }
    // SSE2 has no blend.
    static Reg select(Mask m, Reg if_set, Reg if_clear) {
        return _mm_or_ps(_mm_and_ps(m, if_set), _mm_andnot_ps(m, if_clear));
    }

    // The rule of vector_min and vector_max in integer instructions: the
    // bits with the magnitude flipped where the sign is set order as signed
    // integers the way the floats order, -0 below +0.
    static __m128i order_key(__m128i bits) {
        return _mm_xor_si128(bits, _mm_srli_epi32(_mm_srai_epi32(bits, 31), 1));
    }
    static __m128i nan_lanes_of(__m128i a, __m128i b) {
        const __m128i magnitude = _mm_set1_epi32(magnitude_bits);
        const __m128i infinity = _mm_set1_epi32(infinity_bits);
        return _mm_or_si128(_mm_cmpgt_epi32(_mm_and_si128(a, magnitude), infinity),
                            _mm_cmpgt_epi32(_mm_and_si128(b, magnitude), infinity));
    }
    // `take_a` where a is chosen, then the canonical NaN over NaN lanes.
    static Reg chosen(__m128i a, __m128i b, __m128i take_a) {
        const __m128i nan = nan_lanes_of(a, b);
        const __m128i pick = _mm_or_si128(_mm_and_si128(take_a, a), _mm_andnot_si128(take_a, b));
        return _mm_castsi128_ps(_mm_or_si128(
            _mm_andnot_si128(nan, pick), _mm_and_si128(nan, _mm_set1_epi32(canonical_nan_bits))));
    }
    static Reg min(Reg lhs, Reg rhs) {
        const __m128i a = _mm_castps_si128(lhs);
        const __m128i b = _mm_castps_si128(rhs);
        return chosen(a, b, _mm_cmpgt_epi32(order_key(b), order_key(a)));
    }
    static Reg max(Reg lhs, Reg rhs) {
        const __m128i a = _mm_castps_si128(lhs);
        const __m128i b = _mm_castps_si128(rhs);
        return chosen(a, b, _mm_cmpgt_epi32(order_key(a), order_key(b)));
    }
    static void load_rows(const float* p, Reg (&r)[4]) {
        r[0] = _mm_loadu_ps(p);
        r[1] = _mm_loadu_ps(p + 4);
        r[2] = _mm_loadu_ps(p + 8);
        r[3] = _mm_loadu_ps(p + 12);
    }
    static void store_rows(float* p, const Reg (&r)[4]) {
        _mm_storeu_ps(p, r[0]);
        _mm_storeu_ps(p + 4, r[1]);
        _mm_storeu_ps(p + 8, r[2]);
        _mm_storeu_ps(p + 12, r[3]);
    }
    // Rows become columns; its own inverse.
    static void transpose(Reg (&r)[4]) {
        const Reg xy01 = _mm_unpacklo_ps(r[0], r[1]);
        const Reg xy23 = _mm_unpacklo_ps(r[2], r[3]);
        const Reg zw01 = _mm_unpackhi_ps(r[0], r[1]);
        const Reg zw23 = _mm_unpackhi_ps(r[2], r[3]);
        r[0] = _mm_movelh_ps(xy01, xy23);
        r[1] = _mm_movehl_ps(xy23, xy01);
        r[2] = _mm_movelh_ps(zw01, zw23);
        r[3] = _mm_movehl_ps(zw23, zw01);
    }

    // For the inverse on one matrix.
    template <int A, int B, int C, int D>
    static Reg shuffle(Reg lo, Reg hi) {
        return _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(D, C, B, A));
    }
    template <int A, int B, int C, int D>
    static Reg negate(Reg r) {
        const Reg signs =
            _mm_castsi128_ps(_mm_setr_epi32(A != 0 ? sign_bit : 0, B != 0 ? sign_bit : 0,
                                            C != 0 ? sign_bit : 0, D != 0 ? sign_bit : 0));
        return _mm_xor_ps(r, signs);
    }
    static float first(Reg r) { return _mm_cvtss_f32(r); }
};

#if defined(__AVX2__)
template <typename Tag>
struct Ops256 {
    using Reg = __m256;
    using One = Ops128<Tag>;
    using Doubles = Doubles256<Tag>;
    static constexpr int vectors = 2;

    static Reg load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, Reg r) { _mm256_storeu_ps(p, r); }
    // Needs a 32-byte aligned destination.
    static void stream(float* p, Reg r) { _mm256_stream_ps(p, r); }
    static void stream_fence() { _mm_sfence(); }
    static Reg zero() { return _mm256_setzero_ps(); }
    static Reg add(Reg lhs, Reg rhs) { return _mm256_add_ps(lhs, rhs); }
    static Reg sub(Reg lhs, Reg rhs) { return _mm256_sub_ps(lhs, rhs); }
    static Reg mul(Reg lhs, Reg rhs) { return _mm256_mul_ps(lhs, rhs); }
    static Reg canonical(Reg r) {
        return _mm256_blendv_ps(r, _mm256_castsi256_ps(_mm256_set1_epi32(canonical_nan_bits)),
                                _mm256_cmp_ps(r, r, _CMP_UNORD_Q));
    }
    static bool any_nan(Reg a, Reg b) {
        return _mm256_movemask_ps(_mm256_cmp_ps(a, b, _CMP_UNORD_Q)) != 0;
    }
    using NanLanes = Reg;
    static NanLanes nan_lanes(Reg a, Reg b) { return _mm256_cmp_ps(a, b, _CMP_UNORD_Q); }
    static NanLanes either(NanLanes m, NanLanes n) { return _mm256_or_ps(m, n); }
    static bool any_lane(NanLanes m) { return _mm256_movemask_ps(m) != 0; }
    template <int Lane>
    static Reg broadcast_lane(Reg v) {
        return _mm256_permute_ps(v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
    }
    static Reg broadcast_group(const float* group) {
        const __m128 one_group = _mm_loadu_ps(group);
        return _mm256_set_m128(one_group, one_group);
    }

    // Lanes form: eight vectors as one register per coordinate, vectors
    // 0-3 in the low half and 4-7 in the high half, in order.
    static constexpr int lanes = 8;
    using Mask = __m256;
    static Reg splat(float f) { return _mm256_set1_ps(f); }
    static Reg div(Reg lhs, Reg rhs) { return _mm256_div_ps(lhs, rhs); }
    static Reg sqrt(Reg r) { return _mm256_sqrt_ps(r); }
    // Quiet compares (_OQ), which stay in the floating-point domain.
    static Mask positive_finite(Reg r) {
        return _mm256_and_ps(
            _mm256_cmp_ps(_mm256_setzero_ps(), r, _CMP_LT_OQ),
            _mm256_cmp_ps(r, _mm256_castsi256_ps(_mm256_set1_epi32(infinity_bits)), _CMP_LT_OQ));
    }
    static Reg without_w(Reg r) {
        return _mm256_and_ps(r,
                             _mm256_castsi256_ps(_mm256_setr_epi32(-1, -1, -1, 0, -1, -1, -1, 0)));
    }
    // For the dot products: rows of two neighbouring vectors, each one
    // 256-bit load that the and making w +0 takes as its operand (where
    // load_rows needs two loads and an insert a row). The transpose then
    // holds vectors 0, 2, 4, 6 in the low half and 1, 3, 5, 7 in the high,
    // which store_dots puts back in order.
    static void load_dot_rows(const float* p, Reg (&r)[4]) {
        for (std::ptrdiff_t k = 0; k < 4; ++k) {
            r[k] = without_w(_mm256_loadu_ps(p + 8 * k));
        }
    }
    static void store_dots(float* p, Reg dots) {
        _mm256_storeu_ps(p,
                         _mm256_permutevar8x32_ps(dots, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
    }
    static Reg select(Mask m, Reg if_set, Reg if_clear) {
        return _mm256_blendv_ps(if_clear, if_set, m);
    }

    // As Ops128's, eight lanes at a time.
    static __m256i order_key(__m256i bits) {
        return _mm256_xor_si256(bits, _mm256_srli_epi32(_mm256_srai_epi32(bits, 31), 1));
    }
    static Reg chosen(__m256i a, __m256i b, __m256i take_a) {
        const __m256i magnitude = _mm256_set1_epi32(magnitude_bits);
        const __m256i infinity = _mm256_set1_epi32(infinity_bits);
        const __m256i nan =
            _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_and_si256(a, magnitude), infinity),
                            _mm256_cmpgt_epi32(_mm256_and_si256(b, magnitude), infinity));
        const __m256i pick = _mm256_blendv_epi8(b, a, take_a);
        return _mm256_castsi256_ps(
            _mm256_blendv_epi8(pick, _mm256_set1_epi32(canonical_nan_bits), nan));
    }
    static Reg min(Reg lhs, Reg rhs) {
        const __m256i a = _mm256_castps_si256(lhs);
        const __m256i b = _mm256_castps_si256(rhs);
        return chosen(a, b, _mm256_cmpgt_epi32(order_key(b), order_key(a)));
    }
    static Reg max(Reg lhs, Reg rhs) {
        const __m256i a = _mm256_castps_si256(lhs);
        const __m256i b = _mm256_castps_si256(rhs);
        return chosen(a, b, _mm256_cmpgt_epi32(order_key(a), order_key(b)));
    }
    // Rows: vectors k and k + 4 in r[k], which the transpose turns into
    // lanes.
    static void load_rows(const float* p, Reg (&r)[4]) {
        for (std::ptrdiff_t k = 0; k < 4; ++k) {
            r[k] = _mm256_set_m128(_mm_loadu_ps(p + 16 + 4 * k), _mm_loadu_ps(p + 4 * k));
        }
    }
    static void store_rows(float* p, const Reg (&r)[4]) {
        for (std::ptrdiff_t k = 0; k < 4; ++k) {
            _mm_storeu_ps(p + 4 * k, _mm256_castps256_ps128(r[k]));
            _mm_storeu_ps(p + 16 + 4 * k, _mm256_extractf128_ps(r[k], 1));
        }
    }
    // Each 128-bit half transposed as Ops128 does; its own inverse.
    static void transpose(Reg (&r)[4]) {
        const Reg xy01 = _mm256_unpacklo_ps(r[0], r[1]);
        const Reg xy23 = _mm256_unpacklo_ps(r[2], r[3]);
        const Reg zw01 = _mm256_unpackhi_ps(r[0], r[1]);
        const Reg zw23 = _mm256_unpackhi_ps(r[2], r[3]);
        r[0] = _mm256_shuffle_ps(xy01, xy23, _MM_SHUFFLE(1, 0, 1, 0));
        r[1] = _mm256_shuffle_ps(xy01, xy23, _MM_SHUFFLE(3, 2, 3, 2));
        r[2] = _mm256_shuffle_ps(zw01, zw23, _MM_SHUFFLE(1, 0, 1, 0));
        r[3] = _mm256_shuffle_ps(zw01, zw23, _MM_SHUFFLE(3, 2, 3, 2));
    }
};
#endif

}  // namespace detmath::x86
