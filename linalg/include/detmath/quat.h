/* SPDX-License-Identifier: MIT */
/* Quaternions for rotations, with the same promise as <detmath/linalg.h>:
 * the same bits on every CPU and code path, each multiply, add and subtract
 * rounded on its own in the order written below, square roots and divisions
 * correctly rounded.
 *
 *   quat_identity        q = (+0, +0, +0, 1)
 *   quat_from_axis_angle q = the rotation by an angle about an axis
 *   quat_multiply        dst = a * b, the rotation b and then a
 *   quat_conjugate       dst = (-x, -y, -z, w)
 *   quat_normalize       dst = q / |q|, refused for 0, inf, NaN
 *   quat_rotate          dst = q v q*, the vector rotated
 *   quat_rotate_n        vecs[i] = q vecs[i] q*
 *   quat_to_matrix       m = the rotation matrix of q
 *   quat_nlerp           dst = normalised lerp along the shorter arc
 *   quat_slerp           dst = spherical interpolation along the shorter arc
 *   quat_from_angles     q = the rotation of matrix_rotation_angles
 *   quat_from_matrix     q = the rotation of a rotation matrix, refused otherwise
 *   quat_inverse         dst = q* / |q|^2, refused for 0, inf, NaN
 *   quat_dot             the four-lane dot product
 *   matrix_compose       m = T * R * S, an object's transform
 *
 * A rotation is a quaternion of unit length; q and -q are the same one.
 *
 * quat_rotate and quat_multiply have inline forms, as vector_transform has
 * in <detmath/linalg.h>, under the same rules. */
#ifndef DETMATH_QUAT_H
#define DETMATH_QUAT_H

#include <detmath/export.h>
#include <detmath/linalg.h>

#ifdef __cplusplus
extern "C" {
#endif

/* x, y, z: the vector part; w: the scalar part. Sixteen bytes, laid out
 * like a Vector, no alignment beyond that of a float. */
typedef struct Quat {
    float x; /* the vector part's x */
    float y; /* the vector part's y */
    float z; /* the vector part's z */
    float w; /* the scalar part */
} Quat;

/* q = (+0, +0, +0, 1), the rotation by nothing. */
DETMATH_API void quat_identity(Quat* q);

/* The rotation by angle (radians, counter-clockwise seen from the tip of
 * the axis) about axis, which must be of unit length (it is used as it is;
 * its w is ignored). With trig_sincos of <detmath/trig.h> (correctly
 * rounded) giving s and c of 0.5 * angle:
 *   q = (axis.x*s, axis.y*s, axis.z*s, c)
 * each product rounded. */
DETMATH_API void quat_from_axis_angle(Quat* q, const Vector* axis, float angle);

/* The Hamilton product a*b: rotating by it rotates by b first, then by a.
 * Every lane is four rounded products summed left to right, always in the
 * order of a's lanes w, x, y, z (a minus sign negates its product, exactly):
 *   dst.x = ((a.w*b.x + a.x*b.w) + a.y*b.z) - a.z*b.y
 *   dst.y = ((a.w*b.y - a.x*b.z) + a.y*b.w) + a.z*b.x
 *   dst.z = ((a.w*b.z + a.x*b.y) - a.y*b.x) + a.z*b.w
 *   dst.w = ((a.w*b.w - a.x*b.x) - a.y*b.y) - a.z*b.z
 * dst may be a or b. */
DETMATH_API void quat_multiply(Quat* dst, const Quat* a, const Quat* b);

/* dst = (-q.x, -q.y, -q.z, q.w): the inverse rotation of a unit q. The
 * negations only flip the sign bit and w is copied, so no bit but those
 * signs changes, for a NaN too: a NaN in x, y or z keeps its payload with
 * its sign flipped (one of the bit-keeping operations of the NaN rule in
 * <detmath/linalg.h>, not a computed NaN). dst may be q. */
DETMATH_API void quat_conjugate(Quat* dst, const Quat* q);

/* len = sqrt(((q.x*q.x + q.y*q.y) + q.z*q.z) + q.w*q.w). If len is 0,
 * infinite or NaN, dst is left as it is and the result is 0; otherwise each
 * of the four lanes is divided by len (one correctly rounded division each)
 * and the result is 1. dst may be q. */
DETMATH_API int quat_normalize(Quat* dst, const Quat* q);

/* v rotated by q (of unit length), by two cross products, with p = (q.x,
 * q.y, q.z) and cross as vector_cross3 computes it:
 *   c = cross(p, v)
 *   t = 2*c                          (lane by lane, exact but for overflow)
 *   u = cross(p, t)
 *   dst.x = (v.x + q.w*t.x) + u.x, and the same for y and z
 *   dst.w = v.w
 * dst may be v. */
DETMATH_API void quat_rotate(Vector* dst, const Quat* q, const Vector* v);

/* quat_rotate(&vecs[i], q, &vecs[i]) for each i, in place, with q as it
 * was on entry even when the array overlaps it. */
DETMATH_API void quat_rotate_n(Vector* vecs, int count, const Quat* q);

/* The rotation matrix of a unit q, column-major like every Matrix: with
 * xx = x*x, yy = y*y, zz = z*z, xy = x*y, xz = x*z, yz = y*z, wx = w*x,
 * wy = w*y, wz = w*z (each rounded),
 *   m[0] = (1 - 2*(yy + zz), 2*(xy + wz), 2*(xz - wy), 0)
 *   m[1] = (2*(xy - wz), 1 - 2*(xx + zz), 2*(yz + wx), 0)
 *   m[2] = (2*(xz + wy), 2*(yz - wx), 1 - 2*(xx + yy), 0)
 *   m[3] = (+0, +0, +0, 1)
 * each sum or difference rounded, then doubled (exact but for overflow),
 * then subtracted from 1 where written; the 0 of each w is +0. */
DETMATH_API void quat_to_matrix(Matrix* m, const Quat* q);

/* Normalised linear interpolation along the shorter arc:
 *   d = ((a.x*b.x + a.y*b.y) + a.z*b.z) + a.w*b.w
 *   e = b if d >= 0 or d is NaN, otherwise -b (every lane negated)
 *   r = a + t * (e - a), lane by lane as vector_lerp
 *   dst = r normalised as quat_normalize; if r cannot be (length 0,
 *         infinite or NaN), dst = r, which is computed: its NaN lanes are
 *         0x7FC00000, as every computed NaN is.
 * The comparison of d is a quiet one. dst may be a or b. */
DETMATH_API void quat_nlerp(Quat* dst, const Quat* a, const Quat* b, float t);

/* Spherical linear interpolation along the shorter arc for unit a and b:
 * a at t = 0, b or -b at t = 1, at a constant angular speed between.
 *   d = ((a.x*b.x + a.y*b.y) + a.z*b.z) + a.w*b.w
 *   if d < 0: e = -b and d = -d (negations, exact); otherwise e = b
 *   (quiet comparisons: a NaN d raises nothing)
 *   if d > 0.9995 or d is NaN: dst = quat_nlerp(a, b, t). (The rotations
 *     are then within about 3.6 degrees of each other, where the sines
 *     below lose their precision and nlerp is as good.)
 *   otherwise, with trig_acos and trig_sin of <detmath/trig.h> (correctly
 *   rounded) and each step rounded:
 *     theta = trig_acos(d)
 *     s = trig_sin(theta)
 *     wa = trig_sin((1 - t) * theta) / s
 *     wb = trig_sin(t * theta) / s
 *     dst.x = wa*a.x + wb*e.x, and the same for y, z and w
 * The result is not normalised again. dst may be a or b. */
DETMATH_API void quat_slerp(Quat* dst, const Quat* a, const Quat* b, float t);

/* The rotation that matrix_rotation_angles(m, ax, ay, az) of
 * <detmath/trig.h> builds: about x by ax, then about y by ay, then about z
 * by az, as the product qz * qy * qx of the three half-angle rotations.
 * With trig_sincos of <detmath/trig.h> (correctly rounded) giving sx and cx
 * of 0.5 * ax (a rounded product), sy and cy of 0.5 * ay, sz and cz of
 * 0.5 * az, and each step rounded:
 *   cc = cy*cx, ss = sy*sx, cs = cy*sx, sc = sy*cx
 *   q.x = cz*cs - sz*sc
 *   q.y = cz*sc + sz*cs
 *   q.z = sz*cc - cz*ss
 *   q.w = cz*cc + sz*ss
 * quat_to_matrix of the result agrees with matrix_rotation_angles to a few
 * units in the last place of 1. */
DETMATH_API void quat_from_angles(Quat* q, float ax, float ay, float az);

/* The rotation that the x, y and z of m[0], m[1] and m[2] hold (m[3] and
 * the w lanes are not read), as a unit quaternion; the result is 1. When
 * those nine elements are not a rotation within 1/1024, q is left as it is
 * and the result is 0. With columns c0, c1, c2 (the x, y, z of m[0], m[1],
 * m[2]), dot3 and cross3 as vector_dot3 and vector_cross3 compute them, m
 * is a rotation when each of
 *   dot3(c0, c0) - 1, dot3(c1, c1) - 1, dot3(c2, c2) - 1,
 *   dot3(c0, c1), dot3(c0, c2), dot3(c1, c2)
 * is at most 1/1024 in magnitude and dot3(cross3(c0, c1), c2) > 0 (no
 * reflection); a NaN or an infinity anywhere among them refuses. Then, with
 * a[i][j] = m[i][j] and t = (a00 + a11) + a22, the branch is taken by the
 * largest of t, a00, a11 and a22, in this order:
 *   t > 0:                 s = 2*sqrt(t + 1)
 *                          q = ((a12 - a21)/s, (a20 - a02)/s, (a01 - a10)/s, s/4)
 *   a00 > a11, a00 > a22:  s = 2*sqrt(((a00 - a11) - a22) + 1)
 *                          q = (s/4, (a10 + a01)/s, (a20 + a02)/s, (a12 - a21)/s)
 *   a11 > a22:             s = 2*sqrt(((a11 - a00) - a22) + 1)
 *                          q = ((a10 + a01)/s, s/4, (a21 + a12)/s, (a20 - a02)/s)
 *   otherwise:             s = 2*sqrt(((a22 - a00) - a11) + 1)
 *                          q = ((a20 + a02)/s, (a21 + a12)/s, s/4, (a01 - a10)/s)
 * each sum, difference and quotient rounded, the square root correctly
 * rounded, and the doubling and the quarter exact. The component the branch
 * is named after is positive (q and -q are the same rotation). The
 * comparisons are quiet: a NaN raises no exception in them. q may lie in
 * m. */
DETMATH_API int quat_from_matrix(Quat* q, const Matrix* m);

/* n = ((q.x*q.x + q.y*q.y) + q.z*q.z) + q.w*q.w. If n is 0, infinite or
 * NaN (q zero or not finite, or so small or large that n underflows or
 * overflows), dst is left as it is and the result is 0. Otherwise
 *   dst = (-(q.x/n), -(q.y/n), -(q.z/n), q.w/n)
 * one correctly rounded division each, and the result is 1: the inverse,
 * which is the conjugate for a unit q up to rounding. dst may be q. */
DETMATH_API int quat_inverse(Quat* dst, const Quat* q);

/* ((a.x*b.x + a.y*b.y) + a.z*b.z) + a.w*b.w: the cosine of half the angle
 * between two unit rotations. */
DETMATH_API float quat_dot(const Quat* a, const Quat* b);

/* m = T * R * S, the transform of an object that is scaled by s, then
 * rotated by r (of unit length), then moved by t (w of t and of s ignored):
 * with R = quat_to_matrix(r), element for element as that computes it,
 *   m[0] = (R[0][0]*s.x, R[0][1]*s.x, R[0][2]*s.x, 0)
 *   m[1] = (R[1][0]*s.y, R[1][1]*s.y, R[1][2]*s.y, 0)
 *   m[2] = (R[2][0]*s.z, R[2][1]*s.z, R[2][2]*s.z, 0)
 *   m[3] = (t.x, t.y, t.z, 1)
 * each product rounded, the translation copied with its bits. m may overlap
 * t, r or s: all are read before m is written. */
DETMATH_API void matrix_compose(Matrix* m, const Vector* t, const Quat* r, const Vector* s);

#ifdef __cplusplus
}
#endif

#include <detmath/impl/quat_inline.h>

#endif
