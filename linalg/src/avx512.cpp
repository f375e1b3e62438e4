// AVX-512F kernels: four Vectors per 512-bit register. Each 128-bit block
// of a register is computed exactly as the SSE2 kernels compute one
// register.
#include "cpu_x86.h"
#include "kernel_bodies.h"
#include "x86_ops.h"

#include <immintrin.h>

namespace detmath::avx512 {
namespace {

struct Tag;

// The masked forms below with every lane selected are the plain
// instructions; GCC 12's plain forms start from a deliberately undefined
// register and trip its own uninitialised-value warnings.
constexpr __mmask16 all_lanes = 0xFFFF;

struct Ops {
    using Reg = __m512;
    using One = x86::Lanes128<Tag>;
    static constexpr int vectors = 4;

    static Reg load(const float* p) { return _mm512_loadu_ps(p); }
    static void store(float* p, Reg r) { _mm512_storeu_ps(p, r); }
    // Needs a 64-byte aligned destination.
    static void stream(float* p, Reg r) { _mm512_stream_ps(p, r); }
    static void stream_fence() { _mm_sfence(); }
    static Reg zero() { return _mm512_setzero_ps(); }
    static Reg add(Reg lhs, Reg rhs) { return _mm512_add_ps(lhs, rhs); }
    static Reg sub(Reg lhs, Reg rhs) { return _mm512_sub_ps(lhs, rhs); }
    static Reg mul(Reg lhs, Reg rhs) { return _mm512_mul_ps(lhs, rhs); }
    template <int Lane>
    static Reg broadcast_lane(Reg v) {
        return _mm512_maskz_permute_ps(all_lanes, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
    }
    static Reg broadcast_group(const float* group) {
        return _mm512_maskz_broadcast_f32x4(all_lanes, _mm_loadu_ps(group));
    }
};

// The matrix products stay on 256-bit registers (two groups per register):
// measured on a core that executes 512-bit operations as two 256-bit
// halves, one whole product per 512-bit register, with its four group
// broadcasts, ran at 0.47 G products/s against 0.78 G/s for the 256-bit form.
using ProductOps = x86::Lanes256<Tag>;

constexpr KernelTable with_narrow_products(KernelTable table) {
    table.multiply = multiply<ProductOps>;
    table.multiply_by_n = multiply_by_n<ProductOps>;
    return table;
}

}  // namespace

extern constinit const KernelTable kernels =
    with_narrow_products(table_for<Ops>("avx512", cpu_has_avx512f));

}  // namespace detmath::avx512
