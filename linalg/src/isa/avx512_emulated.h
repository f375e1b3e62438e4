/* SPDX-License-Identifier: MIT */
// The AVX-512F intrinsics of the emulated build (DETMATH_EMULATE_AVX512):
// SIMDe's portable forms under the intrinsics' own names, on top of the
// compiler's <immintrin.h>, and below them the ones SIMDe 0.7.4 does not
// have. Those are written here from the instructions' documented operation,
// each as two 256-bit halves of AVX2, and tested one by one against a
// scalar model of that operation (tests/linalg/avx512_emulated_test.cpp).
// Nothing here executes an AVX-512 instruction: the AVX2 machine running
// the test suite can run the AVX-512 kernel set.
//
// Lanes a mask leaves out are neither computed nor read: a masked-off
// float cannot raise a floating-point exception here, nor a masked-off
// gather lane read memory, as on the hardware.
#pragma once

#include <immintrin.h>

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

#include <cstdint>

namespace detmath::emulated {

// The 32-bit lanes of a 256-bit register whose bits are set in mask, as
// all ones, the others as zeros.
inline __m256i lanes32_of(unsigned mask) {
    const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(
        _mm256_and_si256(_mm256_set1_epi32(static_cast<int>(mask & 0xFFU)), bits), bits);
}

// The same for the four 64-bit lanes of a 256-bit register.
inline __m256i lanes64_of(unsigned mask) {
    const __m256i bits = _mm256_setr_epi64x(1, 2, 4, 8);
    return _mm256_cmpeq_epi64(
        _mm256_and_si256(_mm256_set1_epi64x(static_cast<long long>(mask & 0xFU)), bits), bits);
}

inline __m256 low_half(__m512 a) { return _mm512_castps512_ps256(a); }
inline __m256 high_half(__m512 a) {
    return _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(a), 1));
}
inline __m512 from_halves(__m256 low, __m256 high) {
    return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(low)),
                                               _mm256_castps_pd(high), 1));
}
inline __m256d low_half(__m512d a) { return _mm512_castpd512_pd256(a); }
inline __m256d high_half(__m512d a) { return _mm512_extractf64x4_pd(a, 1); }
inline __m512d from_halves(__m256d low, __m256d high) {
    return _mm512_insertf64x4(_mm512_castpd256_pd512(low), high, 1);
}
inline __m256i low_half(__m512i a) { return _mm512_castsi512_si256(a); }
inline __m256i high_half(__m512i a) { return _mm512_extracti64x4_epi64(a, 1); }

// KORW: the bitwise or of two masks.
inline __mmask16 kor(__mmask16 a, __mmask16 b) { return static_cast<__mmask16>(a | b); }

// VPERMILPS with an immediate, zero-masked: each lane takes the lane of its
// own 128-bit block that its two bits of the immediate select; lanes whose
// mask bit is clear are zero.
template <int Imm>
__m512 maskz_permute_ps(__mmask16 mask, __m512 a) {
    const __m256 low =
        _mm256_and_ps(_mm256_permute_ps(low_half(a), Imm), _mm256_castsi256_ps(lanes32_of(mask)));
    const __m256 high =
        _mm256_and_ps(_mm256_permute_ps(high_half(a), Imm),
                      _mm256_castsi256_ps(lanes32_of(static_cast<unsigned>(mask) >> 8U)));
    return from_halves(low, high);
}

// VPMOVQD, zero-masked: the low 32 bits of each 64-bit lane.
inline __m256i maskz_cvtepi64_epi32(__mmask8 mask, __m512i a) {
    const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m128i low = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(low_half(a), evens));
    const __m128i high = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(high_half(a), evens));
    return _mm256_and_si256(_mm256_set_m128i(high, low), lanes32_of(mask));
}

// VCVTPS2PD, zero-masked: each float widened exactly (a signalling NaN
// made quiet, its payload kept). Masked-off lanes convert a zero.
inline __m512d maskz_cvtps_pd(__mmask8 mask, __m256 a) {
    const __m256 kept = _mm256_and_ps(a, _mm256_castsi256_ps(lanes32_of(mask)));
    return from_halves(_mm256_cvtps_pd(_mm256_castps256_ps128(kept)),
                       _mm256_cvtps_pd(_mm256_extractf128_ps(kept, 1)));
}

// VCVTPD2PS, zero-masked: each double rounded to float in the current
// rounding mode (a NaN made quiet, the top of its payload kept).
// Masked-off lanes convert a zero.
inline __m256 maskz_cvtpd_ps(__mmask8 mask, __m512d a) {
    const __m256d low = _mm256_and_pd(low_half(a), _mm256_castsi256_pd(lanes64_of(mask)));
    const __m256d high = _mm256_and_pd(
        high_half(a), _mm256_castsi256_pd(lanes64_of(static_cast<unsigned>(mask) >> 4U)));
    return _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
}

// VGATHERDPD, merge-masked: lane i whose mask bit is set loads the double
// at base + index[i] * Scale bytes, the index sign-extended; the other
// lanes keep src and read nothing.
template <int Scale>
__m512d mask_i32gather_pd(__m512d src, __mmask8 mask, __m256i index, const void* base) {
    const auto* table = static_cast<const double*>(base);
    const __m256d low =
        _mm256_mask_i32gather_pd(low_half(src), table, _mm256_castsi256_si128(index),
                                 _mm256_castsi256_pd(lanes64_of(mask)), Scale);
    const __m256d high = _mm256_mask_i32gather_pd(
        high_half(src), table, _mm256_extracti128_si256(index, 1),
        _mm256_castsi256_pd(lanes64_of(static_cast<unsigned>(mask) >> 4U)), Scale);
    return from_halves(low, high);
}

// VMOVNTPS: a non-temporal store of sixteen floats to a 64-byte aligned
// address. The instruction faults on any other address; so does this,
// before it writes anything, so that an alignment slip shows in the tests
// of the emulated build as it would on the hardware.
inline void stream_ps(void* address, __m512 a) {
    if ((reinterpret_cast<std::uintptr_t>(address) & 63U) != 0) {
        __builtin_trap();
    }
    auto* floats = static_cast<float*>(address);
    _mm256_stream_ps(floats, low_half(a));
    _mm256_stream_ps(floats + 8, high_half(a));
}

}  // namespace detmath::emulated

// The compiler's own forms need AVX-512F; the names stand for these.
// NOLINTBEGIN(cppcoreguidelines-macro-usage,bugprone-macro-parentheses,bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
#undef _mm512_kor
#undef _mm512_maskz_permute_ps
#undef _mm512_maskz_cvtepi64_epi32
#undef _mm512_maskz_cvtps_pd
#undef _mm512_maskz_cvtpd_ps
#undef _mm512_mask_i32gather_pd
#undef _mm512_stream_ps
#define _mm512_kor(a, b) detmath::emulated::kor((a), (b))
#define _mm512_maskz_permute_ps(mask, a, imm) \
    detmath::emulated::maskz_permute_ps<(imm)>((mask), (a))
#define _mm512_maskz_cvtepi64_epi32(mask, a) detmath::emulated::maskz_cvtepi64_epi32((mask), (a))
#define _mm512_maskz_cvtps_pd(mask, a) detmath::emulated::maskz_cvtps_pd((mask), (a))
#define _mm512_maskz_cvtpd_ps(mask, a) detmath::emulated::maskz_cvtpd_ps((mask), (a))
#define _mm512_mask_i32gather_pd(src, mask, index, base, scale) \
    detmath::emulated::mask_i32gather_pd<(scale)>((src), (mask), (index), (base))
#define _mm512_stream_ps(address, a) detmath::emulated::stream_ps((address), (a))
// NOLINTEND(cppcoreguidelines-macro-usage,bugprone-macro-parentheses,bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
