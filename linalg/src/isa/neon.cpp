// SPDX-License-Identifier: MIT
// AArch64 Advanced SIMD kernels: one Vector or one matrix group per 128-bit
// register.
//
// Only the multiply and add intrinsics below are used: vmlaq_f32 may be
// turned into a fused multiply-add on AArch64, and vfmaq_f32 always is, which
// would round once where the contract rounds twice. The 32-bit Advanced SIMD
// unit always flushes subnormals to zero, so 32-bit ARM builds keep the
// scalar kernels.
#include "kernel/make_table.h"
#include "kernel/trig.h"

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

namespace detmath::neon {
namespace {

// Two doubles per register for the sine and cosine arrays; the two table
// entries are loaded one by one. vfmaq_f64 would fuse, so it is not used.
struct Doubles {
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
        const uint64x2_t in =
            vandq_u64(vcgeq_f64(ax, set(trig::tiny)), vcltq_f64(ax, set(trig::medium_end)));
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

struct Ops {
    using Reg = float32x4_t;
    using One = Ops;
    using Doubles = neon::Doubles;
    static constexpr int vectors = 1;

    static Reg load(const float* p) { return vld1q_f32(p); }
    static void store(float* p, Reg r) { vst1q_f32(p, r); }
    static Reg zero() { return vdupq_n_f32(0.0F); }
    static Reg add(Reg lhs, Reg rhs) { return vaddq_f32(lhs, rhs); }
    static Reg sub(Reg lhs, Reg rhs) { return vsubq_f32(lhs, rhs); }
    static Reg mul(Reg lhs, Reg rhs) { return vmulq_f32(lhs, rhs); }
    // A lane equals itself unless it is a NaN.
    static Reg canonical(Reg r) {
        return vbslq_f32(vceqq_f32(r, r), r, vreinterpretq_f32_u32(vdupq_n_u32(canonical_nan)));
    }
    static bool any_nan(Reg a, Reg b) {
        return vminvq_u32(vandq_u32(vceqq_f32(a, a), vceqq_f32(b, b))) == 0;
    }
    template <int Lane>
    static Reg broadcast_lane(Reg v) {
        return vdupq_laneq_f32(v, Lane);
    }
    static Reg broadcast_group(const float* group) { return vld1q_f32(group); }
    static Reg broadcast_float(const float* p) { return vld1q_dup_f32(p); }

    // Lanes form: four vectors as one register per coordinate.
    static constexpr int lanes = 4;
    using Mask = uint32x4_t;
    static Reg splat(float f) { return vdupq_n_f32(f); }
    static Reg div(Reg lhs, Reg rhs) { return vdivq_f32(lhs, rhs); }
    static Reg sqrt(Reg r) { return vsqrtq_f32(r); }
    static Mask less(Reg lhs, Reg rhs) { return vcltq_f32(lhs, rhs); }
    static Mask both(Mask lhs, Mask rhs) { return vandq_u32(lhs, rhs); }
    static Reg select(Mask m, Reg if_set, Reg if_clear) { return vbslq_f32(m, if_set, if_clear); }
    // The de-interleaving load and the interleaving store transpose as they
    // go, in place of load_rows and transpose.
    static void load_lanes(const float* p, Reg (&r)[4]) {
        const float32x4x4_t coordinates = vld4q_f32(p);
        for (int k = 0; k < 4; ++k) {
            r[k] = coordinates.val[k];
        }
    }
    static void store_lanes(float* p, const Reg (&r)[4]) {
        const float32x4x4_t coordinates = {{r[0], r[1], r[2], r[3]}};
        vst4q_f32(p, coordinates);
    }
    static void load_rows(const float* p, Reg (&r)[4]) {
        for (std::ptrdiff_t k = 0; k < 4; ++k) {
            r[k] = vld1q_f32(p + 4 * k);
        }
    }
    static void store_rows(float* p, const Reg (&r)[4]) {
        for (std::ptrdiff_t k = 0; k < 4; ++k) {
            vst1q_f32(p + 4 * k, r[k]);
        }
    }
    // Rows become columns.
    static void transpose(Reg (&r)[4]) {
        const float32x4x2_t rows01 = vtrnq_f32(r[0], r[1]);
        const float32x4x2_t rows23 = vtrnq_f32(r[2], r[3]);
        r[0] = vcombine_f32(vget_low_f32(rows01.val[0]), vget_low_f32(rows23.val[0]));
        r[1] = vcombine_f32(vget_low_f32(rows01.val[1]), vget_low_f32(rows23.val[1]));
        r[2] = vcombine_f32(vget_high_f32(rows01.val[0]), vget_high_f32(rows23.val[0]));
        r[3] = vcombine_f32(vget_high_f32(rows01.val[1]), vget_high_f32(rows23.val[1]));
    }

    // For the inverse on one matrix.
    template <int A, int B, int C, int D>
    static Reg shuffle(Reg lo, Reg hi) {
        return __builtin_shufflevector(lo, hi, A, B, C + 4, D + 4);
    }
    template <int A, int B, int C, int D>
    static Reg negate(Reg r) {
        constexpr std::uint32_t sign = 0x80000000U;
        const uint32x4_t signs = {A != 0 ? sign : 0, B != 0 ? sign : 0, C != 0 ? sign : 0,
                                  D != 0 ? sign : 0};
        return vreinterpretq_f32_u32(veorq_u32(vreinterpretq_u32_f32(r), signs));
    }
    static float first(Reg r) { return vgetq_lane_f32(r, 0); }
};

bool supported() { return true; }  // part of the AArch64 baseline

}  // namespace

extern constinit const KernelTable kernels = table_for<Ops>("neon", supported);

}  // namespace detmath::neon
