// SPDX-License-Identifier: MIT
// WebAssembly SIMD128 kernels: one Vector or one matrix group per 128-bit
// register, unaligned loads and stores, separate multiply and add.
//
// Only the base SIMD128 instructions are used. The relaxed-SIMD proposal's
// fused multiply-add and min/max give engine-dependent bits by design, and
// this file is never built with it. SIMD128 arithmetic rounds to nearest and
// keeps subnormals on every engine; only the bits of a NaN result are left
// to the engine, and canonical() replaces them.
#include "kernel_bodies.h"

#include <wasm_simd128.h>

namespace detmath::wasm_simd128 {
namespace {

struct Ops {
    using Reg = v128_t;
    using One = Ops;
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
    template <int Lane>
    static Reg broadcast_lane(Reg v) {
        return wasm_i32x4_shuffle(v, v, Lane, Lane, Lane, Lane);
    }
    static Reg broadcast_group(const float* group) { return wasm_v128_load(group); }
    static Reg broadcast_float(const float* p) { return wasm_v128_load32_splat(p); }
};

// The module was built for SIMD128, and an engine without it refuses the
// whole module before anything runs.
bool supported() { return true; }

}  // namespace

extern constinit const KernelTable kernels = table_for<Ops>("wasm-simd128", supported);

}  // namespace detmath::wasm_simd128
