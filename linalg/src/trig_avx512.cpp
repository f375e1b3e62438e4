// AVX-512F operations for the sine and cosine arrays: eight doubles per
// register, the table read with one gather. Only AVX-512F instructions (and
// the AVX2 ones it implies) are used; the bit operations go through the
// integer forms, since the double-precision ones need AVX-512DQ. Nothing
// fuses a multiply with an add.
#include "trig_simd.h"

#include <immintrin.h>

namespace detmath::trig {
namespace avx512 {
namespace {

__m512d and_bits(__m512d a, __m512d b) {
    return _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(a), _mm512_castpd_si512(b)));
}

struct Ops {
    using Real = __m512d;
    using Index = __m256i;
    static constexpr int lanes = 8;
    static constexpr __mmask8 all = 0xFF;

    static Real set(double value) { return _mm512_set1_pd(value); }
    static Real add(Real a, Real b) { return _mm512_add_pd(a, b); }
    static Real sub(Real a, Real b) { return _mm512_sub_pd(a, b); }
    static Real mul(Real a, Real b) { return _mm512_mul_pd(a, b); }
    static Real abs(Real a) {
        return and_bits(a, _mm512_castsi512_pd(_mm512_set1_epi64(0x7FFFFFFFFFFFFFFF)));
    }
    static Index step_index(Real shifted) {
        // The low 32 bits of each. (The masked forms of this and the other
        // conversions keep GCC 12 from warning about its own undefined register.)
        return _mm512_maskz_cvtepi64_epi32(all, _mm512_castpd_si512(shifted));
    }
    static Real sine(Index k, unsigned offset) {
        const Index index =
            _mm256_and_si256(_mm256_add_epi32(k, _mm256_set1_epi32(static_cast<int>(offset))),
                             _mm256_set1_epi32(255));
        return _mm512_mask_i32gather_pd(_mm512_setzero_pd(), all, index, trig_tables::sine_hi, 8);
    }

    static Real load(const float* p) { return _mm512_maskz_cvtps_pd(all, _mm256_loadu_ps(p)); }
    static void store(float* p, Real y) { _mm256_storeu_ps(p, _mm512_maskz_cvtpd_ps(all, y)); }
    static unsigned in_range(Real ax) {
        return static_cast<unsigned>(_mm512_cmp_pd_mask(ax, set(tiny), _CMP_GE_OQ) &
                                     _mm512_cmp_pd_mask(ax, set(medium_end), _CMP_LT_OQ));
    }
    static unsigned decided(Real y, Real slack) {
        const __m256i low =
            _mm256_castps_si256(_mm512_maskz_cvtpd_ps(all, _mm512_sub_pd(y, slack)));
        const __m256i high =
            _mm256_castps_si256(_mm512_maskz_cvtpd_ps(all, _mm512_add_pd(y, slack)));
        return static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(low, high))));
    }
};

}  // namespace
}  // namespace avx512

extern const TrigKernels trig_kernels_avx512;
const TrigKernels trig_kernels_avx512 = {
    .name = "avx512",
    .sin_n = sin_n<avx512::Ops>,
    .cos_n = cos_n<avx512::Ops>,
    .sincos_n = sincos_n<avx512::Ops>,
};

}  // namespace detmath::trig
