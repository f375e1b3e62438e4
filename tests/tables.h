// The public entry points and the oracle in the shape of a kernel table, so
// that one test or fuzz case can run through any path or the model alike.
#pragma once

#include <detmath/linalg.h>
#include <detmath/trig.h>

#include "kernels.h"
#include "oracle.h"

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
    .sin_n = trig_sin_n,
    .cos_n = trig_cos_n,
    .sincos_n = trig_sincos_n,
};

// The trig arrays have no entries here: they are checked against the
// correctly rounded scalar functions instead (trig_test.cpp, trig_check).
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
    .sin_n = nullptr,
    .cos_n = nullptr,
    .sincos_n = nullptr,
};

}  // namespace tables
