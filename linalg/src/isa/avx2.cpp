// SPDX-License-Identifier: MIT
// AVX2 kernels: two Vectors or two matrix groups per 256-bit register. Each
// 128-bit half of a register is computed exactly as the SSE2 kernels
// compute one register; the inverse has a form of its own (isa/x86_inverse.h).
#include "isa/x86_cpu.h"
#include "isa/x86_inverse.h"
#include "isa/x86_ops.h"
#include "kernel/make_table.h"
#include "kernel/trig.h"

namespace detmath::avx2 {
namespace {

struct Tag;
using Ops = x86::Ops256<Tag>;
using ScalarOps = trig::ScalarDoubles<Tag>;

}  // namespace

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
// result groups per register (isa/x86_inverse.h), and the scalar trig
// functions above.
constexpr KernelTable with_avx2_forms(KernelTable table) {
    table.inverse = x86::inverse256<Tag>;
    table.sin = scalar_sin;
    table.cos = scalar_cos;
    table.sincos = scalar_sincos;
    table.tan = scalar_tan;
    return table;
}

}  // namespace

extern constinit const KernelTable kernels = with_avx2_forms(table_for<Ops>("avx2", cpu_has_avx2));

}  // namespace detmath::avx2
