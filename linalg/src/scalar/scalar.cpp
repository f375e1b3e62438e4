// SPDX-License-Identifier: MIT
// The readable definition of every kernel: plain float arithmetic, one
// rounding per multiply and per add, in the documented order, and every NaN
// result made canonical. Every other instruction set must give exactly
// these bits.
#include "kernel/table.h"
#include "mathf/functions.h"
#include "scalar/arithmetic.h"
#include "scalar/geometry.h"
#include "trig/functions.h"

#include <cfloat>
#include <cstring>

// Float expressions must be evaluated in float; x87 extended precision
// would round twice and change results.
static_assert(FLT_EVAL_METHOD == 0,
              "float arithmetic must not use excess precision: on 32-bit x86 build with "
              "-msse2 -mfpmath=sse (cmake/toolchains/i686-linux-gnu.cmake sets them)");

namespace detmath::arithmetic {

// A loop over the lanes, not four copies of the branches.
Vector extreme(const Vector& a, const Vector& b, bool larger) {
    float lhs[4];
    float rhs[4];
    std::memcpy(lhs, &a, sizeof lhs);
    std::memcpy(rhs, &b, sizeof rhs);
    for (int j = 0; j < 4; ++j) {
        lhs[j] = extreme_lane(lhs[j], rhs[j], larger);
    }
    Vector out;
    std::memcpy(&out, lhs, sizeof out);
    return out;
}

}  // namespace detmath::arithmetic

// For the loops over vectors whose w the operation ignores or only
// carries: nothing may be computed on w, and GCC 12's vectorized forms of
// these loops compute on it in lanes they then discard (the dot products'
// two-vector tail multiplied w = 1e20 by itself and overflowed; quat_rotate_n
// multiplied an infinite w by 0). Clang's loops are kept scalar the same way
// (DETMATH_SCALAR_LOOP).
#if defined(__GNUC__) && !defined(__clang__)
#define DETMATH_NOT_VECTORIZED [[gnu::optimize("no-tree-loop-vectorize")]]
#else
#define DETMATH_NOT_VECTORIZED
#endif
#if defined(__clang__)
#define DETMATH_SCALAR_LOOP _Pragma("clang loop vectorize(disable)")
#else
#define DETMATH_SCALAR_LOOP
#endif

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

// Group i of a*b, from a and group i of b as they are now. Every group is
// read whole into a copy, through memcpy, before group i is stored: dst may
// overlap a or b at any float, and member accesses (a.m[k][j]) would let the
// compiler take two Matrix objects to be the same one or apart, and read a
// once for all four groups (GCC for x86-64 and AArch64 did) or read b after
// a store (GCC for 32-bit x86 did).
Lanes product_group(const Matrix* a, const float* b_group) {
    float b[4];
    float a_groups[4][4];
    std::memcpy(b, b_group, sizeof b);
    std::memcpy(a_groups, a, sizeof a_groups);
    Lanes g{};
    for (int j = 0; j < 4; ++j) {
        float acc = a_groups[0][j] * b[0];
        acc = acc + a_groups[1][j] * b[1];
        acc = acc + a_groups[2][j] * b[2];
        acc = acc + a_groups[3][j] * b[3];
        g.v[j] = canonical(acc);
    }
    return g;
}

// The groups in turn, each stored before the next is computed: the result
// of every overlap is that of the documented order.
void multiply(Matrix* dst, const Matrix* a, const Matrix* b) {
    for (int i = 0; i < 4; ++i) {
        const Lanes g = product_group(a, b->m[i]);
        std::memcpy(dst->m[i], g.v, sizeof g.v);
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

DETMATH_NOT_VECTORIZED void dot3_n(float* dst, const Vector* a, const Vector* b, int count) {
    DETMATH_SCALAR_LOOP
    for (int i = 0; i < count; ++i) {
        dst[i] = canonical(geometry::dot3(a[i], b[i]));
    }
}

// Each element read whole before it is stored: dst may overlap a or b, at
// any offset. The copies go through memcpy because the compiler may take
// two Vector objects to be the same one or apart, never partly overlapping,
// and store one lane of dst[i] before it reads the lanes of a[i] that lie
// under it (GCC for s390x does).
DETMATH_NOT_VECTORIZED void cross3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    DETMATH_SCALAR_LOOP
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
DETMATH_NOT_VECTORIZED void normalize3_n(Vector* vecs, int count) {
    DETMATH_SCALAR_LOOP
    for (int i = 0; i < count; ++i) {
        geometry::normalize3(vecs[i], vecs[i]);
    }
}

DETMATH_NOT_VECTORIZED void quat_rotate_n(Vector* vecs, int count, const Quat* q) {
    // Copied first: the array may overlap q, and every element is rotated
    // by q as it was on entry.
    const Quat on_entry = *q;
    DETMATH_SCALAR_LOOP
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

// The conventional arithmetic and the minimum and maximum over arrays,
// element by element, each read whole (as bytes, as cross3_n does) before
// it is stored, so that any overlap gives the element-in-turn result.
Vector load_vector(const Vector& v) {
    Vector copy;
    std::memcpy(&copy, &v, sizeof copy);
    return copy;
}

void store_vector(Vector& v, const Vector& value) { std::memcpy(&v, &value, sizeof value); }

void madd_n(Vector* dst, const Vector* b, float s, int count) {
    for (int i = 0; i < count; ++i) {
        store_vector(dst[i], arithmetic::madd(load_vector(dst[i]), load_vector(b[i]), s));
    }
}

// d is copied first: the array may overlap it.
void offset_n(Vector* vecs, int count, const Vector* d) {
    const Vector on_entry = load_vector(*d);
    for (int i = 0; i < count; ++i) {
        store_vector(vecs[i], arithmetic::add(load_vector(vecs[i]), on_entry));
    }
}

void min_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        store_vector(dst[i], arithmetic::min(load_vector(a[i]), load_vector(b[i])));
    }
}

void max_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        store_vector(dst[i], arithmetic::max(load_vector(a[i]), load_vector(b[i])));
    }
}

void clamp_n(Vector* vecs, int count, const Vector* lo, const Vector* hi) {
    const Vector low = load_vector(*lo);
    const Vector high = load_vector(*hi);
    for (int i = 0; i < count; ++i) {
        store_vector(vecs[i], arithmetic::min(arithmetic::max(load_vector(vecs[i]), low), high));
    }
}

// inverse() reads its matrix whole before it stores: any overlap gives the
// element-in-turn result.
int inverse_n(Matrix* dst, const Matrix* src, int count, unsigned char* ok) {
    int inverted = 0;
    for (int i = 0; i < count; ++i) {
        const int done = inverse(&dst[i], &src[i]);
        if (ok != nullptr) {
            ok[i] = static_cast<unsigned char>(done);
        }
        inverted += done;
    }
    return inverted;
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

// The definitions above, and for the scalar trig functions and the mathf
// arrays the one definition every table shares.
#define DETMATH_SCALAR_FORM_vector(member) member
#define DETMATH_SCALAR_FORM_geometry(member) member
#define DETMATH_SCALAR_FORM_trig_array(member) member
#define DETMATH_SCALAR_FORM_trig_scalar(member) trig::member
#define DETMATH_SCALAR_FORM_mathf_array(member) mathf::member
#define DETMATH_SCALAR_ENTRY(member, entry_point, family) \
    .member = DETMATH_SCALAR_FORM_##family(member),

extern constinit const KernelTable kernels = {
    .name = "scalar", .supported = supported, DETMATH_KERNEL_OPERATIONS(DETMATH_SCALAR_ENTRY)};

#undef DETMATH_SCALAR_ENTRY
#undef DETMATH_SCALAR_FORM_vector
#undef DETMATH_SCALAR_FORM_geometry
#undef DETMATH_SCALAR_FORM_trig_array
#undef DETMATH_SCALAR_FORM_trig_scalar
#undef DETMATH_SCALAR_FORM_mathf_array

}  // namespace detmath::scalar
