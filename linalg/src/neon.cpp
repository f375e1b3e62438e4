// AArch64 Advanced SIMD kernels: one Vector or one matrix group per 128-bit
// register.
//
// Only the multiply and add intrinsics below are used: vmlaq_f32 may be
// turned into a fused multiply-add on AArch64, and vfmaq_f32 always is, which
// would round once where the contract rounds twice. The 32-bit Advanced SIMD
// unit always flushes subnormals to zero, so 32-bit ARM builds keep the
// scalar kernels.
#include "kernel_bodies.h"

#include <arm_neon.h>

namespace detmath::neon {
namespace {

struct Ops {
    using Reg = float32x4_t;
    using One = Ops;
    static constexpr int vectors = 1;

    static Reg load(const float* p) { return vld1q_f32(p); }
    static void store(float* p, Reg r) { vst1q_f32(p, r); }
    static Reg zero() { return vdupq_n_f32(0.0F); }
    static Reg add(Reg lhs, Reg rhs) { return vaddq_f32(lhs, rhs); }
    static Reg sub(Reg lhs, Reg rhs) { return vsubq_f32(lhs, rhs); }
    static Reg mul(Reg lhs, Reg rhs) { return vmulq_f32(lhs, rhs); }
    template <int Lane>
    static Reg broadcast_lane(Reg v) {
        return vdupq_laneq_f32(v, Lane);
    }
    static Reg broadcast_group(const float* group) { return vld1q_f32(group); }
    static Reg broadcast_float(const float* p) { return vld1q_dup_f32(p); }
};

bool supported() { return true; }  // part of the AArch64 baseline

}  // namespace

extern constinit const KernelTable kernels = table_for<Ops>("neon", supported);

}  // namespace detmath::neon
