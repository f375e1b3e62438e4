// SPDX-License-Identifier: MIT
// AVX2 kernels: two Vectors or two matrix groups per 256-bit register. Each
// 128-bit half of a register is computed exactly as the SSE2 kernels
// compute one register; the inverse has a form of its own (isa/x86_inverse.h).
#include "isa/x86_cpu.h"
#include "isa/x86_inverse.h"
#include "isa/x86_inverse_n.h"
#include "isa/x86_ops.h"
#include "kernel/make_table.h"
#include "kernel/mathf.h"
#include "kernel/trig.h"

namespace detmath::avx2 {
namespace {

struct Tag;
using Ops = x86::Ops256<Tag>;
using ScalarOps = trig::ScalarDoubles<Tag>;

// Four doubles per register for the exponentials, logarithms and powers
// (mathf/array_bodies.h), the tables read by gathers.
struct MathfLanes {
    using Real = __m256d;
    using Mask = __m256d;
    using Bits = __m256i;
    static constexpr int lanes = 4;

    static Real load(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    static void store(float* p, Real y) { _mm_storeu_ps(p, _mm256_cvtpd_ps(y)); }
    static Real set(double value) { return _mm256_set1_pd(value); }
    static Real add(Real a, Real b) { return _mm256_add_pd(a, b); }
    static Real sub(Real a, Real b) { return _mm256_sub_pd(a, b); }
    static Real mul(Real a, Real b) { return _mm256_mul_pd(a, b); }
    static Real abs(Real a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    static Mask less(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static Mask less_equal(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static Mask both(Mask m, Mask n) { return _mm256_and_pd(m, n); }
    static Mask invert(Mask m) {
        return _mm256_xor_pd(m, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)));
    }
    static Real select(Mask m, Real a, Real b) { return _mm256_blendv_pd(b, a, m); }
    static unsigned lanes_of(Mask m) { return static_cast<unsigned>(_mm256_movemask_pd(m)); }
    static Mask same_float(Real a, Real b) {
        const __m128i equal = _mm_cmpeq_epi32(_mm_castps_si128(_mm256_cvtpd_ps(a)),
                                              _mm_castps_si128(_mm256_cvtpd_ps(b)));
        return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(equal));
    }
    static Bits to_bits(Real y) { return _mm256_castpd_si256(y); }
    static Real from_bits(Bits b) { return _mm256_castsi256_pd(b); }
    static Bits bits_add(Bits a, Bits b) { return _mm256_add_epi64(a, b); }
    static Bits bits_sub(Bits a, Bits b) { return _mm256_sub_epi64(a, b); }
    static Bits bits_and(Bits a, Bits b) { return _mm256_and_si256(a, b); }
    static Bits bits_xor(Bits a, Bits b) { return _mm256_xor_si256(a, b); }
    static Bits bits_set(std::uint64_t value) {
        return _mm256_set1_epi64x(static_cast<long long>(value));
    }
    template <int n>
    static Bits shift_left(Bits b) {
        return _mm256_slli_epi64(b, n);
    }
    template <int n>
    static Bits shift_right(Bits b) {
        return _mm256_srli_epi64(b, n);
    }
    static Mask is_zero(Bits b) {
        return _mm256_castsi256_pd(_mm256_cmpeq_epi64(b, _mm256_setzero_si256()));
    }
    // Each lane's row of four with one load, and a transpose: cheaper than
    // three gathers.
    static void rows(const double (*table)[4], Bits index, Real& a, Real& b, Real& c) {
        alignas(32) std::uint64_t at[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        const Real r0 = _mm256_loadu_pd(table[at[0]]);
        const Real r1 = _mm256_loadu_pd(table[at[1]]);
        const Real r2 = _mm256_loadu_pd(table[at[2]]);
        const Real r3 = _mm256_loadu_pd(table[at[3]]);
        const Real low01 = _mm256_unpacklo_pd(r0, r1);   // a0 a1 c0 c1
        const Real high01 = _mm256_unpackhi_pd(r0, r1);  // b0 b1 d0 d1
        const Real low23 = _mm256_unpacklo_pd(r2, r3);
        const Real high23 = _mm256_unpackhi_pd(r2, r3);
        a = _mm256_permute2f128_pd(low01, low23, 0x20);
        b = _mm256_permute2f128_pd(high01, high23, 0x20);
        c = _mm256_permute2f128_pd(low01, low23, 0x31);
    }
    static Real gather(const double* table, Bits index) {
        // The masked form with a defined source: GCC 12 warns about the
        // undefined register of the plain one.
        const Real every_lane = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
        return _mm256_mask_i64gather_pd(_mm256_setzero_pd(), table, index, every_lane, 8);
    }
};

}  // namespace

// The mathf arrays over MathfLanes; the AVX-512 table uses them too.
void mathf_exp_n(float* dst, const float* src, int count) {
    mathf::unary_lanes<MathfLanes, mathf::ExpStep, mathf::exp>(dst, src, count);
}
void mathf_exp2_n(float* dst, const float* src, int count) {
    mathf::unary_lanes<MathfLanes, mathf::Exp2Step, mathf::exp2>(dst, src, count);
}
void mathf_log_n(float* dst, const float* src, int count) {
    mathf::unary_lanes<MathfLanes, mathf::LogStep, mathf::log>(dst, src, count);
}
void mathf_log2_n(float* dst, const float* src, int count) {
    mathf::unary_lanes<MathfLanes, mathf::Log2Step, mathf::log2>(dst, src, count);
}
void mathf_pow_n(float* dst, const float* x, const float* y, int count) {
    mathf::pow_lanes<MathfLanes>(dst, x, y, count);
}

// The scalar trig functions of trig/scalar.h in the AVX encoding: the same
// operations as the baseline ones, with fewer instructions (no register
// copies before a destructive operation, constants as memory operands). The
// AVX-512 table uses them too.
DETMATH_TRIG_ALIGNED float scalar_sin(float x) { return trig::sin_body<ScalarOps>(x); }
DETMATH_TRIG_ALIGNED float scalar_cos(float x) { return trig::cos_body<ScalarOps>(x); }
DETMATH_TRIG_ALIGNED void scalar_sincos(float x, float* s, float* c) {
    trig::sincos_body<ScalarOps>(x, s, c);
}
DETMATH_TRIG_ALIGNED float scalar_tan(float x) { return trig::tan_body<ScalarOps>(x); }

namespace {

// The operations AVX2 computes in forms of its own: the inverse with two
// result groups per register (isa/x86_inverse.h), the array inverse on
// eight matrices at a time (isa/x86_inverse_n.h), the scalar trig
// functions and the mathf arrays above.
constexpr KernelTable with_avx2_forms(KernelTable table) {
    table.inverse = x86::inverse256<Tag>;
    table.inverse_n = x86::inverse_n256<Tag>;
    table.sin = scalar_sin;
    table.cos = scalar_cos;
    table.sincos = scalar_sincos;
    table.tan = scalar_tan;
    table.mathf_exp_n = mathf_exp_n;
    table.mathf_exp2_n = mathf_exp2_n;
    table.mathf_log_n = mathf_log_n;
    table.mathf_log2_n = mathf_log2_n;
    table.mathf_pow_n = mathf_pow_n;
    return table;
}

}  // namespace

extern constinit const KernelTable kernels = with_avx2_forms(table_for<Ops>("avx2", cpu_has_avx2));

}  // namespace detmath::avx2
