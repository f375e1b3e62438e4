// SPDX-License-Identifier: MIT
// The conventional single-vector arithmetic, the minimum and maximum, the
// distance, their array forms and the inverse of an array of matrices: the
// public entry points. The array forms go through the installed table
// (their readable definitions are in scalar.cpp); the single forms are the
// readable definitions of scalar/arithmetic.h, out of line so that they run
// inside the mode guard.
#include <detmath/linalg.h>

#include "kernel/table.h"
#include "platform/fp_mode.h"
#include "scalar/arithmetic.h"
#include "scalar/geometry.h"

#include <cmath>

namespace {

namespace arith = detmath::arithmetic;
using detmath::canonical;
using detmath::in_default_mode;
using detmath::installed;
using detmath::KernelTable;

void add(Vector* dst, const Vector* lhs, const Vector* rhs) { *dst = arith::add(*lhs, *rhs); }

void sub(Vector* dst, const Vector* lhs, const Vector* rhs) { *dst = arith::sub(*lhs, *rhs); }

void scale(Vector* dst, const Vector* v, float s) { *dst = arith::scale(*v, s); }

void madd(Vector* dst, const Vector* lhs, const Vector* rhs, float s) {
    *dst = arith::madd(*lhs, *rhs, s);
}

float distance3(const Vector* lhs, const Vector* rhs) {
    const Vector difference = {lhs->x - rhs->x, lhs->y - rhs->y, lhs->z - rhs->z, 0.0F};
    return canonical(std::sqrt(detmath::geometry::dot3(difference, difference)));
}

}  // namespace

extern "C" {

void vector_add(Vector* dst, const Vector* a, const Vector* b) { in_default_mode<add>(dst, a, b); }

void vector_sub(Vector* dst, const Vector* a, const Vector* b) { in_default_mode<sub>(dst, a, b); }

void vector_scale(Vector* dst, const Vector* a, float s) { in_default_mode<scale>(dst, a, s); }

void vector_madd(Vector* dst, const Vector* a, const Vector* b, float s) {
    in_default_mode<madd>(dst, a, b, s);
}

// Compares and copies of bits only: no arithmetic, no mode to set.
void vector_min(Vector* dst, const Vector* a, const Vector* b) { *dst = arith::min(*a, *b); }

void vector_max(Vector* dst, const Vector* a, const Vector* b) { *dst = arith::max(*a, *b); }

float vector_distance3(const Vector* a, const Vector* b) {
    return in_default_mode<distance3>(a, b);
}

void vector_madd_n(Vector* dst, const Vector* b, float s, int count) {
    in_default_mode<installed<&KernelTable::madd_n>>(dst, b, s, count);
}

void vector_offset_n(Vector* vecs, int count, const Vector* d) {
    in_default_mode<installed<&KernelTable::offset_n>>(vecs, count, d);
}

// The array minimum, maximum and clamp do no arithmetic either, but their
// kernels are reached like every other.
void vector_min_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    in_default_mode<installed<&KernelTable::min_n>>(dst, a, b, count);
}

void vector_max_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    in_default_mode<installed<&KernelTable::max_n>>(dst, a, b, count);
}

void vector_clamp_n(Vector* vecs, int count, const Vector* lo, const Vector* hi) {
    in_default_mode<installed<&KernelTable::clamp_n>>(vecs, count, lo, hi);
}

int matrix_inverse_n(Matrix* dst, const Matrix* src, int count, unsigned char* ok) {
    return in_default_mode<installed<&KernelTable::inverse_n>>(dst, src, count, ok);
}

}  // extern "C"
