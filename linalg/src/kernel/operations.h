/* SPDX-License-Identifier: MIT */
// The operations that have an instruction-set-specific form: one line each.
// This list makes the members of KernelTable (kernel/table.h), every
// instruction set's table (kernel/make_table.h), the scalar table
// (scalar/scalar.cpp), the first-call table (kernel/dispatch.cpp) and the
// tests' tables (tests/support/tables.h).
//
// X(member, entry point, family):
//   member       the KernelTable member, and the name of its scalar
//                definition in scalar/scalar.cpp and of its body
//   entry point  the public function, declared in a detmath/ header; the
//                member has its type
//   family       where the instruction sets' form comes from:
//                  vector       kernel/vector_bodies.h (or
//                               kernel/arithmetic_bodies.h) over Ops
//                  geometry     kernel/geometry_bodies.h (or
//                               kernel/arithmetic_bodies.h) over GeometryOps
//                  trig_array   trig/array_bodies.h over Ops::Doubles
//                  trig_scalar  one function in the default mode, the same
//                               bits everywhere (trig/functions.h)
//                  mathf_array  the scalar function element by element,
//                               compiled once for the baseline
//                               (mathf/functions.h); an instruction set
//                               with lanes of doubles puts its own form
//                               in its table (mathf/array_bodies.h)
//
// To add an operation: add its line here, its scalar definition in
// scalar/scalar.cpp, its body in its family's file, its entry point in
// api/, its declaration in the public header, and its row in the tests
// (tests/support/oracle.h and the kernel tests). Nothing else names the
// members one by one.
#pragma once

// clang-format off
#define DETMATH_KERNEL_OPERATIONS(X)                          \
    X(add_n,         vector_add_n,         vector)            \
    X(add3_n,        vector_add3_n,        vector)            \
    X(sub_n,         vector_sub_n,         vector)            \
    X(sub3_n,        vector_sub3_n,        vector)            \
    X(transform,     vector_transform,     vector)            \
    X(transform_n,   vector_transform_n,   vector)            \
    X(multiply,      matrix_multiply,      vector)            \
    X(multiply_by_n, matrix_multiply_by_n, vector)            \
    X(scale_n,       vector_scale_n,       geometry)          \
    X(dot3_n,        vector_dot3_n,        geometry)          \
    X(cross3_n,      vector_cross3_n,      geometry)          \
    X(normalize3_n,  vector_normalize3_n,  geometry)          \
    X(quat_rotate_n, quat_rotate_n,        geometry)          \
    X(inverse,       matrix_inverse,       geometry)          \
    X(madd_n,        vector_madd_n,        vector)            \
    X(offset_n,      vector_offset_n,      vector)            \
    X(min_n,         vector_min_n,         vector)            \
    X(max_n,         vector_max_n,         vector)            \
    X(clamp_n,       vector_clamp_n,       vector)            \
    X(inverse_n,     matrix_inverse_n,     geometry)          \
    X(sin_n,         trig_sin_n,           trig_array)        \
    X(cos_n,         trig_cos_n,           trig_array)        \
    X(sincos_n,      trig_sincos_n,        trig_array)        \
    X(sin,           trig_sin,             trig_scalar)       \
    X(cos,           trig_cos,             trig_scalar)       \
    X(sincos,        trig_sincos,          trig_scalar)       \
    X(tan,           trig_tan,             trig_scalar)       \
    X(mathf_exp_n,   mathf_exp_n,          mathf_array)       \
    X(mathf_exp2_n,  mathf_exp2_n,         mathf_array)       \
    X(mathf_log_n,   mathf_log_n,          mathf_array)       \
    X(mathf_log2_n,  mathf_log2_n,         mathf_array)       \
    X(mathf_tanh_n,  mathf_tanh_n,         mathf_array)       \
    X(mathf_pow_n,   mathf_pow_n,          mathf_array)
// clang-format on
