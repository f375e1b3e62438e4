// SPDX-License-Identifier: MIT
// The readable definition of every kernel: plain float arithmetic, one
// rounding per multiply and per add, in the documented order, and every NaN
// result made canonical. Every other instruction set must give exactly
// these bits.
#include "kernel/table.h"
#include "mathf/array_bodies.h"
#include "scalar/geometry.h"
#include "trig/functions.h"

#include <cfloat>
#include <cstring>

// Float expressions must be evaluated in float; x87 extended precision
// would round twice and change results.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must not use excess precision");

namespace detmath::scalar {
namespace {

bool supported() { return true; }

// Loads a whole vector before anything is stored, so that the destination
// may alias an operand.
struct Lanes {
    float v[4];
};

// Copied as bytes: arrays may overlap at any float, and then one Vector's z
// is another's x. Member accesses (vec.z, src.x) would tell the compiler
// that they cannot be the same float, and it may reorder them (clang does,
// for WebAssembly without SIMD).
Lanes load_lanes(const Vector& vec) {
    Lanes lanes;
    std::memcpy(lanes.v, &vec, sizeof lanes.v);
    return lanes;
}

void store_lanes(Vector& vec, const Lanes& lanes) { std::memcpy(&vec, lanes.v, sizeof lanes.v); }

Lanes add_lanes(const Lanes& lhs, const Lanes& rhs) {
    Lanes out{};
    for (int j = 0; j < 4; ++j) {
        out.v[j] = canonical(lhs.v[j] + rhs.v[j]);
    }
    return out;
}

Lanes sub_lanes(const Lanes& lhs, const Lanes& rhs) {
    Lanes out{};
    for (int j = 0; j < 4; ++j) {
        out.v[j] = canonical(lhs.v[j] - rhs.v[j]);
    }
    return out;
}

void add_n(Vector* dst, const Vector* src, int count) {
    for (int i = 0; i < count; ++i) {
        store_lanes(dst[i], add_lanes(load_lanes(src[i]), load_lanes(dst[i])));
    }
}

void add3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        store_lanes(dst[i], add_lanes(load_lanes(b[i]), load_lanes(a[i])));
    }
}

void sub_n(Vector* dst, const Vector* src, int count) {
    for (int i = 0; i < count; ++i) {
        store_lanes(dst[i], sub_lanes(load_lanes(src[i]), load_lanes(dst[i])));
    }
}

void sub3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        store_lanes(dst[i], sub_lanes(load_lanes(b[i]), load_lanes(a[i])));
    }
}

// r = (((+0 + s.x*m[0]) + s.y*m[1]) + s.z*m[2]) + s.w*m[3]. The +0 start is
// part of the contract: it turns a -0 result into +0.
Lanes transform_lanes(const Lanes& s, const float (&m)[4][4]) {
    Lanes r{};
    for (int j = 0; j < 4; ++j) {
        float acc = 0.0F;
        for (int k = 0; k < 4; ++k) {
            acc = acc + s.v[k] * m[k][j];
        }
        r.v[j] = canonical(acc);
    }
    return r;
}

void transform(Vector* dst, const Vector* src, const Matrix* m) {
    const Matrix copy = *m;
    store_lanes(*dst, transform_lanes(load_lanes(*src), copy.m));
}

void transform_n(Vector* vecs, int count, const Matrix* m) {
    // Copied before the loop: the array may overlap the matrix, and every
    // element is transformed by the matrix as it was on entry.
    const Matrix copy = *m;
    for (int i = 0; i < count; ++i) {
        store_lanes(vecs[i], transform_lanes(load_lanes(vecs[i]), copy.m));
    }
}

// Group i of a*b; reads group i of b whole before the caller stores it.
Lanes product_group(const Matrix& a, const float (&b_group)[4]) {
    const float b0 = b_group[0];
    const float b1 = b_group[1];
    const float b2 = b_group[2];
    const float b3 = b_group[3];
    Lanes g{};
    for (int j = 0; j < 4; ++j) {
        float acc = a.m[0][j] * b0;
        acc = acc + a.m[1][j] * b1;
        acc = acc + a.m[2][j] * b2;
        acc = acc + a.m[3][j] * b3;
        g.v[j] = canonical(acc);
    }
    return g;
}

void store_group(float (&group)[4], const Lanes& lanes) {
    for (int j = 0; j < 4; ++j) {
        group[j] = lanes.v[j];
    }
}

void multiply(Matrix* dst, const Matrix* a, const Matrix* b) {
    for (int i = 0; i < 4; ++i) {
        store_group(dst->m[i], product_group(*a, b->m[i]));
    }
}

void multiply_by_n(Matrix* ms, int count, const Matrix* n) {
    for (int i = 0; i < count; ++i) {
        Matrix product;
        multiply(&product, &ms[i], n);
        ms[i] = product;
    }
}

void scale_n(Vector* vecs, int count, float s) {
    for (int i = 0; i < count; ++i) {
        const Vector v = vecs[i];
        vecs[i] = geometry::canonical_lanes(Vector{v.x * s, v.y * s, v.z * s, v.w * s});
    }
}

void dot3_n(float* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = canonical(geometry::dot3(a[i], b[i]));
    }
}

// Each element read whole before it is stored: dst may overlap a or b, at
// any offset. The copies go through memcpy because the compiler may take
// two Vector objects to be the same one or apart, never partly overlapping,
// and store one lane of dst[i] before it reads the lanes of a[i] that lie
// under it (GCC for s390x does).
void cross3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        Vector lhs;
        Vector rhs;
        std::memcpy(&lhs, &a[i], sizeof lhs);
        std::memcpy(&rhs, &b[i], sizeof rhs);
        const Vector product = geometry::canonical_xyz(geometry::cross3(lhs, rhs));
        std::memcpy(&dst[i], &product, sizeof product);
    }
}

// A length that can divide leaves every lane finite: no NaN to make
// canonical; a vector that cannot be normalised keeps its bits.
void normalize3_n(Vector* vecs, int count) {
    for (int i = 0; i < count; ++i) {
        geometry::normalize3(vecs[i], vecs[i]);
    }
}

void quat_rotate_n(Vector* vecs, int count, const Quat* q) {
    // Copied first: the array may overlap q, and every element is rotated
    // by q as it was on entry.
    const Quat on_entry = *q;
    for (int i = 0; i < count; ++i) {
        vecs[i] = geometry::canonical_xyz(geometry::rotate(on_entry, vecs[i]));
    }
}

// The cofactor method as the header writes it: every cofactor before the
// first store (dst may be m), each divided by det.
int inverse(Matrix* dst, const Matrix* m) {
    const auto& a = m->m;
    const geometry::Minors k = geometry::minors(*m);
    const float det = geometry::determinant(k);
    if (!geometry::usable_length(det)) {
        return 0;
    }
    const float* s = k.s;
    const float* c = k.c;
    const float cofactor[4][4] = {
        {(a[1][1] * c[5] - a[1][2] * c[4]) + a[1][3] * c[3],
         (-(a[0][1] * c[5]) + a[0][2] * c[4]) - a[0][3] * c[3],
         (a[3][1] * s[5] - a[3][2] * s[4]) + a[3][3] * s[3],
         (-(a[2][1] * s[5]) + a[2][2] * s[4]) - a[2][3] * s[3]},
        {(-(a[1][0] * c[5]) + a[1][2] * c[2]) - a[1][3] * c[1],
         (a[0][0] * c[5] - a[0][2] * c[2]) + a[0][3] * c[1],
         (-(a[3][0] * s[5]) + a[3][2] * s[2]) - a[3][3] * s[1],
         (a[2][0] * s[5] - a[2][2] * s[2]) + a[2][3] * s[1]},
        {(a[1][0] * c[4] - a[1][1] * c[2]) + a[1][3] * c[0],
         (-(a[0][0] * c[4]) + a[0][1] * c[2]) - a[0][3] * c[0],
         (a[3][0] * s[4] - a[3][1] * s[2]) + a[3][3] * s[0],
         (-(a[2][0] * s[4]) + a[2][1] * s[2]) - a[2][3] * s[0]},
        {(-(a[1][0] * c[3]) + a[1][1] * c[1]) - a[1][2] * c[0],
         (a[0][0] * c[3] - a[0][1] * c[1]) + a[0][2] * c[0],
         (-(a[3][0] * s[3]) + a[3][1] * s[1]) - a[3][2] * s[0],
         (a[2][0] * s[3] - a[2][1] * s[1]) + a[2][2] * s[0]},
    };
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            dst->m[i][j] = canonical(cofactor[i][j] / det);
        }
    }
    return 1;
}

// The trig arrays element by element; each src[i] is read before s[i] or
// c[i] is written, so either may be src.
void sin_n(float* dst, const float* src, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = trig::sin(src[i]);
    }
}

void cos_n(float* dst, const float* src, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = trig::cos(src[i]);
    }
}

void sincos_n(float* s, float* c, const float* src, int count) {
    for (int i = 0; i < count; ++i) {
        float sine = 0.0F;
        float cosine = 0.0F;
        trig::sincos(src[i], &sine, &cosine);
        s[i] = sine;
        c[i] = cosine;
    }
}

}  // namespace

extern constinit const KernelTable kernels = {
    .name = "scalar",
    .supported = supported,
    .add_n = add_n,
    .add3_n = add3_n,
    .sub_n = sub_n,
    .sub3_n = sub3_n,
    .transform = transform,
    .transform_n = transform_n,
    .multiply = multiply,
    .multiply_by_n = multiply_by_n,
    .scale_n = scale_n,
    .dot3_n = dot3_n,
    .cross3_n = cross3_n,
    .normalize3_n = normalize3_n,
    .quat_rotate_n = quat_rotate_n,
    .inverse = inverse,
    .sin_n = sin_n,
    .cos_n = cos_n,
    .sincos_n = sincos_n,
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

}  // namespace detmath::scalar
