// The readable definition of every kernel: plain float arithmetic, one
// rounding per multiply and per add, in the documented order, and every NaN
// result made canonical. Every other instruction set must give exactly
// these bits.
#include "kernels.h"
#include "trig.h"

#include <cfloat>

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

Lanes load_lanes(const Vector& vec) { return {{vec.x, vec.y, vec.z, vec.w}}; }

void store_lanes(Vector& vec, const Lanes& lanes) {
    vec.x = lanes.v[0];
    vec.y = lanes.v[1];
    vec.z = lanes.v[2];
    vec.w = lanes.v[3];
}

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
    .sin_n = sin_n,
    .cos_n = cos_n,
    .sincos_n = sincos_n,
};

}  // namespace detmath::scalar
