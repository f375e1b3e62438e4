/* SPDX-License-Identifier: MIT */
/* Straightforward loops, written as the header documents each operation;
 * the right-hand matrix copied to a local first, as a careful user does
 * when the arrays cannot overlap it, so that the compiler may keep it in
 * registers. */
#include "plain_c.h"

/* Computes each operation lane by lane in scalar float arithmetic, one array element after
   another, with no state shared between the functions. The forms with one source read dst as their
   second operand and overwrite it; those with two sources leave a and b alone unless dst is one of
   them. Operand order and brackets are part of the result, because float addition is not
   associative. A count of zero or less writes nothing, though the two matrix functions still read
   their matrix. */
void plain_add_n(Vector* dst, const Vector* src, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i].x = src[i].x + dst[i].x;
        dst[i].y = src[i].y + dst[i].y;
        dst[i].z = src[i].z + dst[i].z;
        dst[i].w = src[i].w + dst[i].w;
    }
}

void plain_add3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        /* Both elements are copied before the first write, so dst may be the same array as a or b. */
        const Vector x = a[i];
        const Vector y = b[i];
        dst[i].x = y.x + x.x;
        dst[i].y = y.y + x.y;
        dst[i].z = y.z + x.z;
        dst[i].w = y.w + x.w;
    }
}

void plain_sub_n(Vector* dst, const Vector* src, int count) {
    for (int i = 0; i < count; ++i) {
        /* src minus dst: 5 and 2 leave 3. */
        dst[i].x = src[i].x - dst[i].x;
        dst[i].y = src[i].y - dst[i].y;
        dst[i].z = src[i].z - dst[i].z;
        dst[i].w = src[i].w - dst[i].w;
    }
}

void plain_sub3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        const Vector x = a[i];
        const Vector y = b[i];
        /* The second source minus the first. */
        dst[i].x = y.x - x.x;
        dst[i].y = y.y - x.y;
        dst[i].z = y.z - x.z;
        dst[i].w = y.w - x.w;
    }
}

void plain_transform_n(Vector* vecs, int count, const Matrix* m) {
    const Matrix c = *m;
    for (int i = 0; i < count; ++i) {
        const float s[4] = {vecs[i].x, vecs[i].y, vecs[i].z, vecs[i].w};
        float r[4];
        for (int j = 0; j < 4; ++j) {
            /* The leading 0.0F decides the sign of zero: if all four products are -0, the sum is
               +0 with it and would be -0 without it. */
            r[j] = (((0.0F + s[0] * c.m[0][j]) + s[1] * c.m[1][j]) + s[2] * c.m[2][j]) +
                   s[3] * c.m[3][j];
        }
        vecs[i].x = r[0];
        vecs[i].y = r[1];
        vecs[i].z = r[2];
        vecs[i].w = r[3];
    }
}

void plain_multiply_by_n(Matrix* ms, int count, const Matrix* n) {
    const Matrix b = *n;
    for (int i = 0; i < count; ++i) {
        /* Each result lane needs one lane from all four groups of the old matrix, and group 0 is
           overwritten first, so the old value has to be kept. */
        const Matrix a = ms[i];
        for (int g = 0; g < 4; ++g) {
            for (int j = 0; j < 4; ++j) {
                /* Group g of b weights the four groups of a. No 0.0F starts this sum, so four
                   products of -0 give -0 here, unlike in plain_transform_n. */
                ms[i].m[g][j] =
                    ((a.m[0][j] * b.m[g][0] + a.m[1][j] * b.m[g][1]) + a.m[2][j] * b.m[g][2]) +
                    a.m[3][j] * b.m[g][3];
            }
        }
    }
}

void plain_dot3_n(float* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        /* x and y are added first, then z. Products of 1e8, -1e8 and 1 give 1 this way; adding y
           and z first would lose the 1 and give 0. */
        dst[i] = (a[i].x * b[i].x + a[i].y * b[i].y) + a[i].z * b[i].z;
    }
}
