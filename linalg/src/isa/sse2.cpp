// SPDX-License-Identifier: MIT
// SSE2 kernels: one Vector or one matrix group per 128-bit register.
#include "isa/x86_ops.h"
#include "kernel/make_table.h"

namespace detmath::sse2 {
namespace {

struct Tag;
using Ops = x86::Ops128<Tag>;

bool supported() { return true; }  // part of the x86-64 baseline

}  // namespace

extern constinit const KernelTable kernels = table_for<Ops>("sse2", supported);

}  // namespace detmath::sse2
