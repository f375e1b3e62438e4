/* SPDX-License-Identifier: MIT */
#include "rotate.h"

/* Transforms its by-value copy in place, so the caller's vector stays unchanged. */
Vector rotate_quarter_z(Vector v) {
    Matrix m;
    matrix_rotation(&m, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f);
    vector_transform(&v, &v, &m);
    return v;
}
