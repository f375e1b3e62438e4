// SPDX-License-Identifier: MIT
// AVX-512F kernels: four Vectors per 512-bit register. Each 128-bit block
// of a register is computed exactly as the SSE2 kernels compute one
// register.
#include "isa/x86_cpu.h"
#include "isa/x86_inverse.h"
#include "isa/x86_inverse_n.h"
#include "isa/x86_ops.h"
#include "kernel/make_table.h"
#include "kernel/mathf.h"
#include "kernel/trig.h"

#include <immintrin.h>

#if defined(DETMATH_EMULATE_AVX512)
#include "isa/avx512_emulated.h"
#endif

namespace detmath::avx512 {
namespace {

struct Tag;

// The masked forms below with every lane selected are the plain
// instructions; GCC 12's plain forms start from a deliberately undefined
// register and trip its own uninitialised-value warnings.
constexpr __mmask16 all_lanes = 0xFFFF;

// Eight doubles per register for the sine and cosine arrays, the table
// read with one gather. Only AVX-512F instructions (and the AVX2 ones it
// implies) are used; the bit operations go through the integer forms,
// since the double-precision ones need AVX-512DQ.
struct Doubles {
    using Real = __m512d;
    using Index = __m256i;
    static constexpr int lanes = 8;
    static constexpr __mmask8 all = 0xFF;

    static Real set(double value) { return _mm512_set1_pd(value); }
    static Real add(Real a, Real b) { return _mm512_add_pd(a, b); }
    static Real sub(Real a, Real b) { return _mm512_sub_pd(a, b); }
    static Real mul(Real a, Real b) { return _mm512_mul_pd(a, b); }
    static Real abs(Real a) {
        return _mm512_castsi512_pd(
            _mm512_and_si512(_mm512_castpd_si512(a), _mm512_set1_epi64(0x7FFFFFFFFFFFFFFF)));
    }
    static Index step_index(Real shifted) {
        // The low 32 bits of each.
        return _mm512_maskz_cvtepi64_epi32(all, _mm512_castpd_si512(shifted));
    }
    static Real sine(Index k, unsigned offset) {
        const Index index =
            _mm256_and_si256(_mm256_add_epi32(k, _mm256_set1_epi32(static_cast<int>(offset))),
                             _mm256_set1_epi32(255));
        return _mm512_mask_i32gather_pd(_mm512_setzero_pd(), all, index, trig_tables::sine_hi, 8);
    }

    // The floats outside [tiny, medium_end) in magnitude as +0, as
    // trig/array_bodies.h needs them; integer compares, which raise nothing.
    static Real load(const float* p) {
        const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i magnitude = _mm256_and_si256(bits, _mm256_set1_epi32(0x7FFFFFFF));
        const __m256i in = _mm256_and_si256(
            _mm256_cmpgt_epi32(magnitude,
                               _mm256_set1_epi32(static_cast<int>(trig::tiny_bits - 1U))),
            _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(trig::medium_end_bits)),
                               magnitude));
        return _mm512_maskz_cvtps_pd(all, _mm256_castsi256_ps(_mm256_and_si256(bits, in)));
    }
    static void store(float* p, Real y) { _mm256_storeu_ps(p, _mm512_maskz_cvtpd_ps(all, y)); }
    static unsigned in_range(Real ax) {
        return static_cast<unsigned>(_mm512_cmp_pd_mask(ax, set(trig::tiny), _CMP_GE_OQ) &
                                     _mm512_cmp_pd_mask(ax, set(trig::medium_end), _CMP_LT_OQ));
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

struct Ops {
    using Reg = __m512;
    using One = x86::Ops128<Tag>;
    using Doubles = avx512::Doubles;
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
    static Reg canonical(Reg r) {
        return _mm512_mask_mov_ps(r, _mm512_cmp_ps_mask(r, r, _CMP_UNORD_Q),
                                  _mm512_castsi512_ps(_mm512_set1_epi32(x86::canonical_nan_bits)));
    }
    static bool any_nan(Reg a, Reg b) { return _mm512_cmp_ps_mask(a, b, _CMP_UNORD_Q) != 0; }
    using NanLanes = __mmask16;
    static NanLanes nan_lanes(Reg a, Reg b) { return _mm512_cmp_ps_mask(a, b, _CMP_UNORD_Q); }
    static NanLanes either(NanLanes m, NanLanes n) { return _mm512_kor(m, n); }
    static bool any_lane(NanLanes m) { return m != 0; }
    template <int Lane>
    static Reg broadcast_lane(Reg v) {
        return _mm512_maskz_permute_ps(all_lanes, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
    }
    static Reg broadcast_group(const float* group) {
        return _mm512_maskz_broadcast_f32x4(all_lanes, _mm_loadu_ps(group));
    }
    static Reg splat(float f) { return _mm512_set1_ps(f); }

    // The rule of vector_min and vector_max as Ops128 builds it, with the
    // choice and the NaN lanes as masks.
    // The magnitude bits flipped where the sign bit is set (a compare and a
    // blend, which the emulated build has, in place of the shifts).
    static __m512i order_key(__m512i bits) {
        const __mmask16 negative = _mm512_cmpgt_epi32_mask(_mm512_setzero_si512(), bits);
        return _mm512_mask_blend_epi32(
            negative, bits, _mm512_xor_si512(bits, _mm512_set1_epi32(x86::magnitude_bits)));
    }
    static Reg chosen(__m512i a, __m512i b, __mmask16 take_a) {
        const __m512i magnitude = _mm512_set1_epi32(x86::magnitude_bits);
        const __m512i infinity = _mm512_set1_epi32(x86::infinity_bits);
        const __mmask16 nan =
            _mm512_kor(_mm512_cmpgt_epi32_mask(_mm512_and_si512(a, magnitude), infinity),
                       _mm512_cmpgt_epi32_mask(_mm512_and_si512(b, magnitude), infinity));
        const __m512i pick = _mm512_mask_blend_epi32(take_a, b, a);
        return _mm512_castsi512_ps(
            _mm512_mask_blend_epi32(nan, pick, _mm512_set1_epi32(x86::canonical_nan_bits)));
    }
    static Reg min(Reg lhs, Reg rhs) {
        const __m512i a = _mm512_castps_si512(lhs);
        const __m512i b = _mm512_castps_si512(rhs);
        return chosen(a, b, _mm512_cmpgt_epi32_mask(order_key(b), order_key(a)));
    }
    static Reg max(Reg lhs, Reg rhs) {
        const __m512i a = _mm512_castps_si512(lhs);
        const __m512i b = _mm512_castps_si512(rhs);
        return chosen(a, b, _mm512_cmpgt_epi32_mask(order_key(a), order_key(b)));
    }
};

// The matrix products stay on 256-bit registers (two groups per register):
// measured on a core that executes 512-bit operations as two 256-bit
// halves, one whole product per 512-bit register, with its four group
// broadcasts, ran at 0.47 G products/s against 0.78 G/s for the 256-bit form.
using ProductOps = x86::Ops256<Tag>;

// The operations that AVX-512 computes in AVX2's forms: the products above,
// the inverse and the array inverse in their 256-bit forms
// (isa/x86_inverse.h, isa/x86_inverse_n.h), and AVX2's scalar trig
// functions and mathf arrays (the 512-bit forms of the latter could not be
// measured here).
constexpr KernelTable with_avx2_forms(KernelTable table) {
    table.multiply = multiply<ProductOps>;
    table.multiply_by_n = multiply_by_n<ProductOps>;
    table.inverse = x86::inverse256<Tag>;
    table.inverse_n = x86::inverse_n256<Tag>;
    table.sin = avx2::scalar_sin;
    table.cos = avx2::scalar_cos;
    table.sincos = avx2::scalar_sincos;
    table.tan = avx2::scalar_tan;
    table.mathf_exp_n = avx2::mathf_exp_n;
    table.mathf_exp2_n = avx2::mathf_exp2_n;
    table.mathf_log_n = avx2::mathf_log_n;
    table.mathf_log2_n = avx2::mathf_log2_n;
    table.mathf_pow_n = avx2::mathf_pow_n;
    return table;
}

// The geometry operations run on 256-bit registers too: their lanes form
// needs a transpose of sixteen vectors per 512-bit group, and on the cores
// this was built on (without AVX-512) only the 256-bit bodies could be
// tested and measured; they give the same bits by construction.
using GeometryOps = x86::Ops256<Tag>;

}  // namespace

// The emulated build (isa/avx512_emulated.h) is AVX2 code: it runs
// wherever the AVX2 kernels run.
#if defined(DETMATH_EMULATE_AVX512)
constexpr bool (*runs_here)() = cpu_has_avx2;
#else
constexpr bool (*runs_here)() = cpu_has_avx512f;
#endif

extern constinit const KernelTable kernels =
    with_avx2_forms(table_for<Ops, GeometryOps>("avx512", runs_here));

}  // namespace detmath::avx512
