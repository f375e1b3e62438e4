// SPDX-License-Identifier: MIT
// WebAssembly SIMD128 kernels: one Vector or one matrix group per 128-bit
// register, unaligned loads and stores, separate multiply and add.
//
// Only the base SIMD128 instructions are used. The relaxed-SIMD proposal's
// fused multiply-add and min/max give engine-dependent bits by design, and
// this file is never built with it. SIMD128 arithmetic rounds to nearest and
// keeps subnormals on every engine; only the bits of a NaN result are left
// to the engine, and canonical() replaces them.
#include "kernel/make_table.h"
#include "kernel/trig.h"

#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>

namespace detmath::wasm_simd128 {
namespace {

// Two doubles per register for the sine and cosine arrays; the two table
// entries are loaded one by one. SIMD128 has no fused form to avoid.
struct Doubles {
    using Real = v128_t;
    using Index = v128_t;  // the low 32 bits of each 64-bit lane count
    static constexpr int lanes = 2;

    static Real set(double value) { return wasm_f64x2_splat(value); }
    static Real add(Real a, Real b) { return wasm_f64x2_add(a, b); }
    static Real sub(Real a, Real b) { return wasm_f64x2_sub(a, b); }
    static Real mul(Real a, Real b) { return wasm_f64x2_mul(a, b); }
    static Real abs(Real a) { return wasm_f64x2_abs(a); }
    static Index step_index(Real shifted) { return shifted; }
    static Real sine(Index k, unsigned offset) {
        const Index index =
            wasm_v128_and(wasm_i64x2_add(k, wasm_i64x2_splat(offset)), wasm_i64x2_splat(255));
        return wasm_f64x2_make(
            trig_tables::sine_hi[static_cast<std::size_t>(wasm_i64x2_extract_lane(index, 0))],
            trig_tables::sine_hi[static_cast<std::size_t>(wasm_i64x2_extract_lane(index, 1))]);
    }

    // The floats outside [tiny, medium_end) in magnitude as +0, as
    // trig/array_bodies.h needs them (WebAssembly raises nothing, but every
    // instruction set loads them alike).
    static Real load(const float* p) {
        const v128_t bits = wasm_v128_load64_zero(p);
        const v128_t magnitude = wasm_v128_and(bits, wasm_u32x4_const_splat(0x7FFFFFFFU));
        const v128_t in =
            wasm_v128_and(wasm_u32x4_ge(magnitude, wasm_u32x4_splat(trig::tiny_bits)),
                          wasm_u32x4_lt(magnitude, wasm_u32x4_splat(trig::medium_end_bits)));
        return wasm_f64x2_promote_low_f32x4(wasm_v128_and(bits, in));
    }
    static void store(float* p, Real y) {
        wasm_v128_store64_lane(p, wasm_f32x4_demote_f64x2_zero(y), 0);
    }
    static unsigned in_range(Real ax) {
        const v128_t in = wasm_v128_and(wasm_f64x2_ge(ax, set(trig::tiny)),
                                        wasm_f64x2_lt(ax, set(trig::medium_end)));
        return wasm_i64x2_bitmask(in);
    }
    static unsigned decided(Real y, Real slack) {
        const v128_t low = wasm_f32x4_demote_f64x2_zero(wasm_f64x2_sub(y, slack));
        const v128_t high = wasm_f32x4_demote_f64x2_zero(wasm_f64x2_add(y, slack));
        return wasm_i32x4_bitmask(wasm_i32x4_eq(low, high)) & 3U;
    }
};

struct Ops {
    using Reg = v128_t;
    using One = Ops;
    using Doubles = wasm_simd128::Doubles;
    static constexpr int vectors = 1;

    static Reg load(const float* p) { return wasm_v128_load(p); }
    static void store(float* p, Reg r) { wasm_v128_store(p, r); }
    static Reg zero() { return wasm_f32x4_const_splat(0.0F); }
    static Reg add(Reg lhs, Reg rhs) { return wasm_f32x4_add(lhs, rhs); }
    static Reg sub(Reg lhs, Reg rhs) { return wasm_f32x4_sub(lhs, rhs); }
    static Reg mul(Reg lhs, Reg rhs) { return wasm_f32x4_mul(lhs, rhs); }
    // A lane equals itself unless it is a NaN.
    static Reg canonical(Reg r) {
        return wasm_v128_bitselect(r, wasm_u32x4_const_splat(canonical_nan), wasm_f32x4_eq(r, r));
    }
    static bool any_nan(Reg a, Reg b) {
        return wasm_v128_any_true(wasm_v128_or(wasm_f32x4_ne(a, a), wasm_f32x4_ne(b, b)));
    }
    // f32x4.max: a NaN where either lane is one (pmax would drop it).
    static Reg nan_max(Reg a, Reg b) { return wasm_f32x4_max(a, b); }
    // One NaN watch over the whole array (body::watched_blocks): the
    // blocks' second form of each loop made the module 10 KiB larger.
    static constexpr bool watch_whole_array = true;
    template <int Lane>
    static Reg broadcast_lane(Reg v) {
        return wasm_i32x4_shuffle(v, v, Lane, Lane, Lane, Lane);
    }
    static Reg broadcast_group(const float* group) { return wasm_v128_load(group); }
    static Reg broadcast_float(const float* p) { return wasm_v128_load32_splat(p); }

    // Lanes form: four vectors as one register per coordinate.
    static constexpr int lanes = 4;
    using Mask = v128_t;
    static Reg splat(float f) { return wasm_f32x4_splat(f); }
    static Reg div(Reg lhs, Reg rhs) { return wasm_f32x4_div(lhs, rhs); }
    static Reg sqrt(Reg r) { return wasm_f32x4_sqrt(r); }
    // Unsigned: the patterns from the smallest subnormal up to the largest
    // float, one subtraction and one compare.
    static Mask positive_finite(Reg r) {
        return wasm_u32x4_lt(wasm_i32x4_sub(r, wasm_i32x4_const_splat(1)),
                             wasm_u32x4_const_splat(0x7F7FFFFFU));
    }
    static Reg without_w(Reg r) { return wasm_f32x4_replace_lane(r, 3, 0.0F); }
    static Reg select(Mask m, Reg if_set, Reg if_clear) {
        return wasm_v128_bitselect(if_set, if_clear, m);
    }

    // The rule of vector_min and vector_max in integer instructions (the
    // engine's f32x4.min and f32x4.max order the zeros by the proposal's
    // own rule): the bits with the magnitude flipped where the sign is set
    // order as signed integers the way the floats order, -0 below +0.
    static Reg order_key(Reg bits) {
        return wasm_v128_xor(bits, wasm_u32x4_shr(wasm_i32x4_shr(bits, 31), 1));
    }
    static Reg chosen(Reg a, Reg b, Reg take_a) {
        const Reg magnitude = wasm_u32x4_const_splat(0x7FFFFFFFU);
        const Reg infinity = wasm_i32x4_const_splat(0x7F800000);
        const Reg nan = wasm_v128_or(wasm_i32x4_gt(wasm_v128_and(a, magnitude), infinity),
                                     wasm_i32x4_gt(wasm_v128_and(b, magnitude), infinity));
        return wasm_v128_bitselect(wasm_u32x4_const_splat(canonical_nan),
                                   wasm_v128_bitselect(a, b, take_a), nan);
    }
    static Reg min(Reg lhs, Reg rhs) {
        return chosen(lhs, rhs, wasm_i32x4_gt(order_key(rhs), order_key(lhs)));
    }
    static Reg max(Reg lhs, Reg rhs) {
        return chosen(lhs, rhs, wasm_i32x4_gt(order_key(lhs), order_key(rhs)));
    }
    static void load_rows(const float* p, Reg (&r)[4]) {
        for (std::ptrdiff_t k = 0; k < 4; ++k) {
            r[k] = wasm_v128_load(p + 4 * k);
        }
    }
    static void store_rows(float* p, const Reg (&r)[4]) {
        for (std::ptrdiff_t k = 0; k < 4; ++k) {
            wasm_v128_store(p + 4 * k, r[k]);
        }
    }
    // Rows become columns.
    static void transpose(Reg (&r)[4]) {
        const Reg low01 = wasm_i32x4_shuffle(r[0], r[1], 0, 4, 1, 5);
        const Reg high01 = wasm_i32x4_shuffle(r[0], r[1], 2, 6, 3, 7);
        const Reg low23 = wasm_i32x4_shuffle(r[2], r[3], 0, 4, 1, 5);
        const Reg high23 = wasm_i32x4_shuffle(r[2], r[3], 2, 6, 3, 7);
        r[0] = wasm_i64x2_shuffle(low01, low23, 0, 2);
        r[1] = wasm_i64x2_shuffle(low01, low23, 1, 3);
        r[2] = wasm_i64x2_shuffle(high01, high23, 0, 2);
        r[3] = wasm_i64x2_shuffle(high01, high23, 1, 3);
    }

    // For the inverse on one matrix.
    template <int A, int B, int C, int D>
    static Reg shuffle(Reg lo, Reg hi) {
        return wasm_i32x4_shuffle(lo, hi, A, B, C + 4, D + 4);
    }
    template <int A, int B, int C, int D>
    static Reg negate(Reg r) {
        constexpr std::uint32_t sign = 0x80000000U;
        return wasm_v128_xor(r, wasm_u32x4_const(A != 0 ? sign : 0, B != 0 ? sign : 0,
                                                 C != 0 ? sign : 0, D != 0 ? sign : 0));
    }
    static float first(Reg r) { return wasm_f32x4_extract_lane(r, 0); }
};

// The module was built for SIMD128, and an engine without it refuses the
// whole module before anything runs.
bool supported() { return true; }

// The conventional arithmetic, minimum, maximum and clamp over arrays one
// vector a step (kernel/arithmetic_bodies.h, compact): the module's size is
// what its users pay first, and the unrolled bodies of the five put it
// 6 KiB (79,733 bytes against 73,728 allowed) over its budget.
constexpr KernelTable with_compact_arithmetic(KernelTable table) {
    table.madd_n = compact::madd_n<Ops>;
    table.offset_n = compact::offset_n<Ops>;
    table.min_n = compact::min_n<Ops>;
    table.max_n = compact::max_n<Ops>;
    table.clamp_n = compact::clamp_n<Ops>;
    return table;
}

}  // namespace

extern constinit const KernelTable kernels =
    with_compact_arithmetic(table_for<Ops>("wasm-simd128", supported));

}  // namespace detmath::wasm_simd128
