// SSE2 operations for the sine and cosine arrays: two doubles per register.
// The baseline has no gather; the two table entries are loaded one by one.
#include "trig_simd.h"

#include <emmintrin.h>

namespace detmath::trig {
namespace sse2 {
namespace {

// Runs the shared sine and cosine loop two floats at a time, widened to doubles, and publishes the
// resulting functions as a table. The range and rounding tests each return a mask with bit 0 for
// the first float; sincos_lanes ands them and stores the pair directly only when the result is 3.
struct Ops {
    using Real = __m128d;
    using Index = __m128i;  // the two indices in lanes 0 and 1
    static constexpr int lanes = 2;

    static Real set(double value) { return _mm_set1_pd(value); }
    static Real add(Real a, Real b) { return _mm_add_pd(a, b); }
    static Real sub(Real a, Real b) { return _mm_sub_pd(a, b); }
    static Real mul(Real a, Real b) { return _mm_mul_pd(a, b); }
    static Real abs(Real a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
    static Index step_index(Real shifted) {
        // Packs the low halves, 32-bit lanes 0 and 2, into lanes 0 and 1, where sine reads them.
        return _mm_shuffle_epi32(_mm_castpd_si128(shifted), _MM_SHUFFLE(3, 3, 2, 0));
    }
    static Real sine(Index k, unsigned offset) {
        // The mask wraps the sum: k = 200 with offset 64 gives 264, so entry 8.
        const Index index = _mm_and_si128(
            _mm_add_epi32(k, _mm_set1_epi32(static_cast<int>(offset))), _mm_set1_epi32(255));
        const int first = _mm_cvtsi128_si32(index);
        const int second = _mm_cvtsi128_si32(_mm_shuffle_epi32(index, _MM_SHUFFLE(1, 1, 1, 1)));
        return _mm_setr_pd(trig_tables::sine_hi[first], trig_tables::sine_hi[second]);
    }

    static Real load(const float* p) {
        // Reads just eight bytes, so the last pair never reads past src.
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
    static void store(float* p, Real y) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(y)));
    }
    static unsigned in_range(Real ax) {
        // A NaN fails both compares, so its lane goes to the scalar function.
        const Real in = _mm_and_pd(_mm_cmpge_pd(ax, set(tiny)), _mm_cmplt_pd(ax, set(medium_end)));
        return static_cast<unsigned>(_mm_movemask_pd(in));
    }
    static unsigned decided(Real y, Real slack) {
        const __m128i low = _mm_castps_si128(_mm_cvtpd_ps(_mm_sub_pd(y, slack)));
        const __m128i high = _mm_castps_si128(_mm_cvtpd_ps(_mm_add_pd(y, slack)));
        // The conversions zero the upper two floats, which therefore compare equal; without the 3
        // the mask could never equal all_lanes.
        return static_cast<unsigned>(
                   _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(low, high)))) &
               3U;
    }
};

}  // namespace
}  // namespace sse2

extern const TrigKernels trig_kernels_sse2;
// choose() matches the name against the active vector kernels' name.
const TrigKernels trig_kernels_sse2 = {
    .name = "sse2",
    .sin_n = sin_n<sse2::Ops>,
    .cos_n = cos_n<sse2::Ops>,
    .sincos_n = sincos_n<sse2::Ops>,
};

}  // namespace detmath::trig
