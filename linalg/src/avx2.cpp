// SPDX-License-Identifier: MIT
// AVX2 kernels: two Vectors or two matrix groups per 256-bit register. Each
// 128-bit half of a register is computed exactly as the SSE2 kernels
// compute one register.
#include "cpu_x86.h"
#include "kernel_table.h"
#include "x86_ops.h"

namespace detmath::avx2 {
namespace {

struct Tag;
using Ops = x86::Lanes256<Tag>;

}  // namespace

extern constinit const KernelTable kernels = table_for<Ops>("avx2", cpu_has_avx2);

}  // namespace detmath::avx2
