// AArch64 Advanced SIMD operations for the sine and cosine arrays: two
// doubles per register; the two table entries are loaded one by one. Only
// separate multiply and add intrinsics are used (vfmaq_f64 would fuse).
#include "trig_simd.h"

#include <arm_neon.h>

namespace detmath::trig {
namespace neon {
namespace {

struct Ops {
    using Real = float64x2_t;
    using Index = uint64x2_t;  // the low 32 bits of each lane count
    static constexpr int lanes = 2;

    static Real set(double value) { return vdupq_n_f64(value); }
    static Real add(Real a, Real b) { return vaddq_f64(a, b); }
    static Real sub(Real a, Real b) { return vsubq_f64(a, b); }
    static Real mul(Real a, Real b) { return vmulq_f64(a, b); }
    static Real abs(Real a) { return vabsq_f64(a); }
    static Index step_index(Real shifted) { return vreinterpretq_u64_f64(shifted); }
    static Real sine(Index k, unsigned offset) {
        const Index index = vandq_u64(vaddq_u64(k, vdupq_n_u64(offset)), vdupq_n_u64(255));
        const Real first = vdupq_n_f64(trig_tables::sine_hi[vgetq_lane_u64(index, 0)]);
        return vsetq_lane_f64(trig_tables::sine_hi[vgetq_lane_u64(index, 1)], first, 1);
    }

    static Real load(const float* p) { return vcvt_f64_f32(vld1_f32(p)); }
    static void store(float* p, Real y) { vst1_f32(p, vcvt_f32_f64(y)); }
    static unsigned in_range(Real ax) {
        const uint64x2_t in = vandq_u64(vcgeq_f64(ax, set(tiny)), vcltq_f64(ax, set(medium_end)));
        return static_cast<unsigned>((vgetq_lane_u64(in, 0) & 1U) |
                                     ((vgetq_lane_u64(in, 1) & 1U) << 1U));
    }
    static unsigned decided(Real y, Real slack) {
        const uint32x2_t low = vreinterpret_u32_f32(vcvt_f32_f64(vsubq_f64(y, slack)));
        const uint32x2_t high = vreinterpret_u32_f32(vcvt_f32_f64(vaddq_f64(y, slack)));
        const uint32x2_t same = vceq_u32(low, high);
        return (vget_lane_u32(same, 0) & 1U) | ((vget_lane_u32(same, 1) & 1U) << 1U);
    }
};

}  // namespace
}  // namespace neon

extern const TrigKernels trig_kernels_neon;
const TrigKernels trig_kernels_neon = {
    .name = "neon",
    .sin_n = sin_n<neon::Ops>,
    .cos_n = cos_n<neon::Ops>,
    .sincos_n = sincos_n<neon::Ops>,
};

}  // namespace detmath::trig
