/* SPDX-License-Identifier: MIT */
// The public entry points and the oracle in the shape of a kernel table, so
// that one test or fuzz case can run through any path or the model alike.
#pragma once

#include <detmath/linalg.h>
#include <detmath/mathf.h>
#include <detmath/quat.h>
#include <detmath/trig.h>

#include "kernel/table.h"
#include "oracle.h"

#include <cctype>
#include <string>
#include <vector>

namespace tables {

inline bool always_supported() { return true; }

// Whatever the dispatcher installed, reached the way a caller reaches it.
inline constexpr detmath::KernelTable public_api = {
    .name = "public",
    .supported = always_supported,
    .add_n = vector_add_n,
    .add3_n = vector_add3_n,
    .sub_n = vector_sub_n,
    .sub3_n = vector_sub3_n,
    .transform = vector_transform,
    .transform_n = vector_transform_n,
    .multiply = matrix_multiply,
    .multiply_by_n = matrix_multiply_by_n,
    .scale_n = vector_scale_n,
    .dot3_n = vector_dot3_n,
    .cross3_n = vector_cross3_n,
    .normalize3_n = vector_normalize3_n,
    .quat_rotate_n = quat_rotate_n,
    .inverse = matrix_inverse,
    .sin_n = trig_sin_n,
    .cos_n = trig_cos_n,
    .sincos_n = trig_sincos_n,
    .sin = trig_sin,
    .cos = trig_cos,
    .sincos = trig_sincos,
    .tan = trig_tan,
    .mathf_exp_n = mathf_exp_n,
    .mathf_exp2_n = mathf_exp2_n,
    .mathf_log_n = mathf_log_n,
    .mathf_log2_n = mathf_log2_n,
    .mathf_tanh_n = mathf_tanh_n,
    .mathf_pow_n = mathf_pow_n,
};

// The trig and mathf functions have no entries here: they are checked
// against the correctly rounded scalar functions instead (trig_test.cpp,
// mathf_test.cpp, trig_check).
inline constexpr detmath::KernelTable oracle = {
    .name = "oracle",
    .supported = always_supported,
    .add_n = oracle::add_n,
    .add3_n = oracle::add3_n,
    .sub_n = oracle::sub_n,
    .sub3_n = oracle::sub3_n,
    .transform = oracle::transform,
    .transform_n = oracle::transform_n,
    .multiply = oracle::multiply,
    .multiply_by_n = oracle::multiply_by_n,
    .scale_n = oracle::scale_n,
    .dot3_n = oracle::dot3_n,
    .cross3_n = oracle::cross3_n,
    .normalize3_n = oracle::normalize3_n,
    .quat_rotate_n = oracle::quat_rotate_n,
    .inverse = oracle::inverse,
    .sin_n = nullptr,
    .cos_n = nullptr,
    .sincos_n = nullptr,
    .sin = nullptr,
    .cos = nullptr,
    .sincos = nullptr,
    .tan = nullptr,
    .mathf_exp_n = nullptr,
    .mathf_exp2_n = nullptr,
    .mathf_log_n = nullptr,
    .mathf_log2_n = nullptr,
    .mathf_tanh_n = nullptr,
    .mathf_pow_n = nullptr,
};

// Every compiled kernel table, narrowest first, and then the public
// functions: the paths a test runs through.
inline std::vector<const detmath::KernelTable*> every_path() {
    std::vector<const detmath::KernelTable*> paths(detmath::kernel_tables().begin(),
                                                   detmath::kernel_tables().end());
    paths.push_back(&public_api);
    return paths;
}

// A table's name as a GoogleTest parameter name, which may hold only
// letters, digits and underscores: "wasm-simd128" gives "wasm_simd128".
inline std::string test_name(const detmath::KernelTable* table) {
    std::string name = table->name;
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}

template <typename ParamInfo>
std::string test_name_of(const ParamInfo& info) {
    return test_name(info.param);
}

}  // namespace tables
