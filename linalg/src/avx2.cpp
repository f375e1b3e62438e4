// SPDX-License-Identifier: MIT
// AVX2 kernels: two Vectors or two matrix groups per 256-bit register. Each
// 128-bit half of a register is computed exactly as the SSE2 kernels
// compute one register; the inverse has a form of its own (inverse_x86.h).
#include "cpu_x86.h"
#include "inverse_x86.h"
#include "kernel_table.h"
#include "x86_ops.h"

namespace detmath::avx2 {
namespace {

struct Tag;
using Ops = x86::Lanes256<Tag>;

// The inverse with two result groups per register (inverse_x86.h).
constexpr KernelTable with_wide_inverse(KernelTable table) {
    table.inverse = x86::inverse256<Tag>;
    return table;
}

}  // namespace

extern constinit const KernelTable kernels =
    with_wide_inverse(table_for<Ops>("avx2", cpu_has_avx2));

}  // namespace detmath::avx2
