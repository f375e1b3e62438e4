// The x86 operations types that more than one instruction-set file uses:
// 128-bit registers (the SSE2 kernels, and the single vectors of the wider
// sets) and 256-bit registers (the AVX2 kernels, and the AVX-512 products).
// Each file instantiates them with a tag of its own, so that every file has
// its own copy compiled for its own instruction set, named after it.
#pragma once

#include "kernels.h"

#include <immintrin.h>

namespace detmath::x86 {

// The quiet NaN every arithmetic NaN becomes, as an int for the intrinsics.
inline constexpr int canonical_nan_bits = static_cast<int>(canonical_nan);

template <typename Tag>
struct Lanes128 {
    using Reg = __m128;
    using One = Lanes128;
    static constexpr int vectors = 1;

    static Reg load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, Reg r) { _mm_storeu_ps(p, r); }
    static Reg zero() { return _mm_setzero_ps(); }
    static Reg add(Reg lhs, Reg rhs) { return _mm_add_ps(lhs, rhs); }
    static Reg sub(Reg lhs, Reg rhs) { return _mm_sub_ps(lhs, rhs); }
    static Reg mul(Reg lhs, Reg rhs) { return _mm_mul_ps(lhs, rhs); }
    // SSE2 has no blend: the NaN lanes' mask selects the canonical pattern.
    static Reg canonical(Reg r) {
        const Reg nan_lanes = _mm_cmpunord_ps(r, r);
        return _mm_or_ps(
            _mm_andnot_ps(nan_lanes, r),
            _mm_and_ps(nan_lanes, _mm_castsi128_ps(_mm_set1_epi32(canonical_nan_bits))));
    }
    static bool any_nan(Reg a, Reg b) { return _mm_movemask_ps(_mm_cmpunord_ps(a, b)) != 0; }
    template <int Lane>
    static Reg broadcast_lane(Reg v) {
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
    }
    static Reg broadcast_group(const float* group) { return _mm_loadu_ps(group); }
    static Reg broadcast_float(const float* p) { return _mm_set1_ps(*p); }
};

#if defined(__AVX__)
template <typename Tag>
struct Lanes256 {
    using Reg = __m256;
    using One = Lanes128<Tag>;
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
    template <int Lane>
    static Reg broadcast_lane(Reg v) {
        return _mm256_permute_ps(v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
    }
    static Reg broadcast_group(const float* group) {
        const __m128 lanes = _mm_loadu_ps(group);
        return _mm256_set_m128(lanes, lanes);
    }
};
#endif

}  // namespace detmath::x86
