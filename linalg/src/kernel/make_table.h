// SPDX-License-Identifier: MIT
// The table of an instruction set whose every operation is one of the
// bodies: those of kernel/vector_bodies.h over Ops, the geometry bodies of
// kernel/geometry_bodies.h over GeometryOps (Ops unless a set says otherwise), and
// the trig arrays of trig/array_bodies.h over Ops::Doubles.
#pragma once

#include "kernel/geometry_bodies.h"
#include "kernel/table.h"
#include "kernel/vector_bodies.h"
#include "mathf/array_bodies.h"

namespace detmath {

template <typename Ops, typename GeometryOps = Ops>
constexpr KernelTable table_for(const char* name, bool (*supported)()) {
    return {
        .name = name,
        .supported = supported,
        .add_n = add_n<Ops>,
        .add3_n = add3_n<Ops>,
        .sub_n = sub_n<Ops>,
        .sub3_n = sub3_n<Ops>,
        .transform = transform<Ops>,
        .transform_n = transform_n<Ops>,
        .multiply = multiply<Ops>,
        .multiply_by_n = multiply_by_n<Ops>,
        .scale_n = scale_n<GeometryOps>,
        .dot3_n = dot3_n<GeometryOps>,
        .cross3_n = cross3_n<GeometryOps>,
        .normalize3_n = normalize3_n<GeometryOps>,
        .quat_rotate_n = quat_rotate_n<GeometryOps>,
        .inverse = inverse<GeometryOps>,
        .sin_n = trig::sin_n<typename Ops::Doubles>,
        .cos_n = trig::cos_n<typename Ops::Doubles>,
        .sincos_n = trig::sincos_n<typename Ops::Doubles>,
        .sin = trig::sin,
        .cos = trig::cos,
        .sincos = trig::sincos,
        .tan = trig::tan,
        .mathf_exp_n = mathf::unary_n<mathf::exp>,
        .mathf_exp2_n = mathf::unary_n<mathf::exp2>,
        .mathf_log_n = mathf::unary_n<mathf::log>,
        .mathf_log2_n = mathf::unary_n<mathf::log2>,
        .mathf_tanh_n = mathf::unary_n<mathf::tanh>,
        .mathf_pow_n = mathf::pow_loop_n,
    };
}

}  // namespace detmath
