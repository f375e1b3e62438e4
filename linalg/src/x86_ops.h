// The x86 operations types that more than one instruction-set file uses:
// 128-bit registers (the SSE2 kernels, and the single vectors of the wider
// sets) and 256-bit registers (the AVX2 kernels, and the AVX-512 products).
// Each file instantiates them with a tag of its own, so that every file has
// its own copy compiled for its own instruction set, named after it.
#pragma once

#include <immintrin.h>

namespace detmath::x86 {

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
