// Dot and cross products, lengths, interpolation, the inverse and the
// view and projection matrices: the public entry points, each the readable
// definition of its operation in plain float arithmetic.
#include <detmath/linalg.h>

#include "geometry.h"

#include <cmath>

namespace {

namespace g = detmath::geometry;

// The 2x2 sub-determinants of groups 0 and 1 (s) and of groups 2 and 3 (c),
// each one rounded product minus another, as the header writes them.
struct Minors {
    // Both arrays list the column pairs 01, 02, 03, 12, 13, 23, so s[k] and c[5 - k] together
    // cover all four columns.
    float s[6];
    float c[6];
};

Minors minors(const Matrix& m) {
    const auto& a = m.m;
    Minors r{};
    r.s[0] = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    r.s[1] = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    r.s[2] = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    r.s[3] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    r.s[4] = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    r.s[5] = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    r.c[0] = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    r.c[1] = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    r.c[2] = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    r.c[3] = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    r.c[4] = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    r.c[5] = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    return r;
}

// Each s is multiplied by the c of the two remaining columns, with signs + - + + - +. The sum runs
// left to right because another grouping could round differently. For a diagonal matrix of 2, 3,
// 4, 1 only s[0] * c[5] = 6 * 4 is non-zero, giving 24.
float determinant(const Minors& k) {
    const float* s = k.s;
    const float* c = k.c;
    return ((((s[0] * c[5] - s[1] * c[4]) + s[2] * c[3]) + s[3] * c[2]) - s[4] * c[1]) +
           s[5] * c[0];
}

// The view matrix's translation lane for one axis: +0 minus (or plus) the
// three products with eye, in turn.
float negated_dot3_from_zero(const Vector& axis, const Vector& eye) {
    // Subtracting from +0, rather than negating a finished dot product, makes an eye at the origin
    // give +0 and not -0.
    return ((0.0F - axis.x * eye.x) - axis.y * eye.y) - axis.z * eye.z;
}

}  // namespace

extern "C" {

float vector_dot3(const Vector* a, const Vector* b) { return g::dot3(*a, *b); }

float vector_dot4(const Vector* a, const Vector* b) {
    return ((a->x * b->x + a->y * b->y) + a->z * b->z) + a->w * b->w;
}

void vector_cross3(Vector* dst, const Vector* a, const Vector* b) { *dst = g::cross3(*a, *b); }

float vector_length3(const Vector* v) { return std::sqrt(g::dot3(*v, *v)); }

int vector_normalize3(Vector* dst, const Vector* v) { return g::normalize3(*dst, *v) ? 1 : 0; }

void vector_lerp(Vector* dst, const Vector* a, const Vector* b, float t) {
    // Copied first, so dst may be either operand. t is not clamped, and at t = 1 rounding can
    // leave the result slightly off b.
    const Vector from = *a;
    const Vector to = *b;
    *dst = Vector{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y),
                  from.z + t * (to.z - from.z), from.w + t * (to.w - from.w)};
}

void vector_scale_n(Vector* vecs, int count, float s) {
    for (int i = 0; i < count; ++i) {
        const Vector v = vecs[i];
        vecs[i] = Vector{v.x * s, v.y * s, v.z * s, v.w * s};
    }
}

void vector_dot3_n(float* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = g::dot3(a[i], b[i]);
    }
}

void vector_cross3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        // Strictly in turn: if dst is a + 1, step 1 reads the a[1] that step 0 has just written.
        // The wide cross3_n goes one vector at a time in that case to keep this behaviour.
        dst[i] = g::cross3(a[i], b[i]);
    }
}

void vector_normalize3_n(Vector* vecs, int count) {
    for (int i = 0; i < count; ++i) {
        g::normalize3(vecs[i], vecs[i]);
    }
}

float matrix_determinant(const Matrix* m) { return determinant(minors(*m)); }

int matrix_inverse(Matrix* dst, const Matrix* m) {
    const auto& a = m->m;
    const Minors k = minors(*m);
    const float det = determinant(k);
    // Tested before any store, so a return of 0 leaves dst as it was.
    if (!g::usable_length(det)) {
        return 0;
    }
    const float* s = k.s;
    const float* c = k.c;
    // Every cofactor before the first store: dst may be m.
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
            // The cofactors are already transposed. Dividing each one rounds once here, where
            // multiplying by 1 / det would round twice. For the diagonal 2, 3, 4, 1, entry [0][0]
            // is 3 * 4 / 24 = 0.5.
            dst->m[i][j] = cofactor[i][j] / det;
        }
    }
    return 1;
}

// Requires orthonormal rows in the upper 3x3 part, which is not checked: only then does the
// transpose undo the rotation. The copy of m lets dst be m, since dst is cleared before the
// elements are read.
void matrix_inverse_rigid(Matrix* dst, const Matrix* m) {
    const Matrix src = *m;
    const auto& a = src.m;
    const float tx = a[3][0];
    const float ty = a[3][1];
    const float tz = a[3][2];
    *dst = Matrix{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            dst->m[i][j] = a[j][i];
        }
        // The old translation, rotated back and negated. With a[1] = (-1, 0, 0) and translation
        // (5, 0, 0), lane 1 becomes 0 - (-5) = 5.
        dst->m[3][i] = ((0.0F - a[i][0] * tx) - a[i][1] * ty) - a[i][2] * tz;
    }
    dst->m[3][3] = 1.0F;
}

void matrix_translation(Matrix* m, float x, float y, float z) {
    matrix_identity(m);
    m->m[3][0] = x;
    m->m[3][1] = y;
    m->m[3][2] = z;
}

void matrix_scaling(Matrix* m, float x, float y, float z) {
    matrix_identity(m);
    m->m[0][0] = x;
    m->m[1][1] = y;
    m->m[2][2] = z;
}

int matrix_look_at(Matrix* m, const Vector* eye, const Vector* target, const Vector* up) {
    const Vector from = *eye;
    const Vector to_target = {target->x - from.x, target->y - from.y, target->z - from.z, 0.0F};
    Vector f;
    Vector s;
    // The second step needs a valid f, so || skips it when the first fails. Either failure returns
    // before m is written.
    if (!g::normalize3(f, to_target) || !g::normalize3(s, g::cross3(f, *up))) {
        return 0;
    }
    const Vector u = g::cross3(s, f);
    // The third axis is -f, so its translation is plus f dot eye. Looking from (0, 0, 5) at the
    // origin, f is (0, 0, -1) and tz is -5.
    const float tz = ((0.0F + f.x * from.x) + f.y * from.y) + f.z * from.z;
    *m = Matrix{{
        {s.x, u.x, -f.x, 0.0F},
        {s.y, u.y, -f.y, 0.0F},
        {s.z, u.z, -f.z, 0.0F},
        {negated_dot3_from_zero(s, from), negated_dot3_from_zero(u, from), tz, 1.0F},
    }};
    return 1;
}

void matrix_orthographic(Matrix* m, float left, float right, float bottom, float top, float z_near,
                         float z_far) {
    // The bounds of each pair must differ, as their difference is a divisor. With left = 0 and
    // right = 800 the scale is 0.0025 and the offset -1, so x = 0 maps to -1 and x = 800 to 1. The
    // negative z scale maps z = -z_near to -1 and z = -z_far to 1.
    const float width = right - left;
    const float height = top - bottom;
    const float depth = z_far - z_near;
    *m = Matrix{};
    m->m[0][0] = 2.0F / width;
    m->m[1][1] = 2.0F / height;
    m->m[2][2] = -2.0F / depth;
    m->m[3][0] = 0.0F - (right + left) / width;
    m->m[3][1] = 0.0F - (top + bottom) / height;
    m->m[3][2] = 0.0F - (z_far + z_near) / depth;
    m->m[3][3] = 1.0F;
}

}  // extern "C"
