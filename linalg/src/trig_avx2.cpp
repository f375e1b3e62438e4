// AVX2 operations for the sine and cosine arrays: four doubles per register,
// the table read with one gather. Compiled with -mavx2 only: no fused
// multiply-add.
#include "trig_simd.h"

#include <immintrin.h>

namespace detmath::trig {
namespace avx2 {
namespace {

struct Ops {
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

    static Real load(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    static void store(float* p, Real y) { _mm_storeu_ps(p, _mm256_cvtpd_ps(y)); }
    static unsigned in_range(Real ax) {
        const Real in = _mm256_and_pd(_mm256_cmp_pd(ax, set(tiny), _CMP_GE_OQ),
                                      _mm256_cmp_pd(ax, set(medium_end), _CMP_LT_OQ));
        return static_cast<unsigned>(_mm256_movemask_pd(in));
    }
    static unsigned decided(Real y, Real slack) {
        const __m128i low = _mm_castps_si128(_mm256_cvtpd_ps(_mm256_sub_pd(y, slack)));
        const __m128i high = _mm_castps_si128(_mm256_cvtpd_ps(_mm256_add_pd(y, slack)));
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(low, high))));
    }
};

}  // namespace
}  // namespace avx2

extern const TrigKernels trig_kernels_avx2;
const TrigKernels trig_kernels_avx2 = {
    .name = "avx2",
    .sin_n = sin_n<avx2::Ops>,
    .cos_n = cos_n<avx2::Ops>,
    .sincos_n = sincos_n<avx2::Ops>,
};

}  // namespace detmath::trig
