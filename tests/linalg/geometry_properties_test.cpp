// SPDX-License-Identifier: MIT
// What a user relies on beyond the exact bits, where the arithmetic is
// inexact by nature: checked with tolerances on generated inputs. Each
// tolerance is a small multiple of the largest error measured here, written
// in units of float's epsilon (2^-23) times the scale of the values.
#include <detmath/linalg.h>
#include <detmath/quat.h>
#include <detmath/trig.h>

#include "oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Checks geometric identities that hold only up to rounding, together with a few exact promises
// such as refusals and lanes passed through. Tests with generated inputs draw them from a Uniform
// with a fixed seed, run the library in float and measure the error in double. Where a bound is in
// epsilons, the largest error over all trials is kept in worst and compared once after the loop,
// so one failure reports the worst case and not thousands of trials. The helpers compute their own
// lengths and differences, so the library is not measured with its own functions.
constexpr double epsilon = 0x1p-23;

// Uniform in [lo, hi), from the oracle's generator so that runs repeat.
class Uniform {
  public:
    // The seed fixes the whole sequence of draws, so adding, removing or reordering a draw inside
    // a test changes the inputs of everything after it.
    explicit Uniform(std::uint64_t seed) : inputs_(seed) {}

    // Draws until the generator yields a value of magnitude at most 1024, then maps that interval
    // linearly onto the requested one. NaN, infinities and huge values are thrown away, so one
    // call may consume several generator values.
    float next(float lo, float hi) {
        for (;;) {
            const float value = inputs_.next_float();
            if (std::isfinite(value) && std::fabs(value) <= 1024.0F) {
                // For lo = -8 and hi = 8, a value of 512 gives unit = 1536 / 2048 = 0.75 and the
                // result -8 + 16 * 0.75 = 4.
                const float unit = (value + 1024.0F) / 2048.0F;
                return lo + (hi - lo) * unit;
            }
        }
    }

    // Elements of a braced list are evaluated left to right, so x, y and z take consecutive draws
    // in that order. The caller chooses w: 1 for a point that translation moves, 0 for a
    // direction, or another number to watch how w is carried.
    Vector vector(float lo, float hi, float w) {
        return {next(lo, hi), next(lo, hi), next(lo, hi), w};
    }

    // Normalises four random components in place and draws again whenever quat_normalize refuses
    // them, so callers get a quaternion that was normalised successfully.
    Quat rotation() {
        Quat q = {next(-1, 1), next(-1, 1), next(-1, 1), next(-1, 1)};
        while (quat_normalize(&q, &q) == 0) {
            q = Quat{next(-1, 1), next(-1, 1), next(-1, 1), next(-1, 1)};
        }
        return q;
    }

  private:
    oracle::Inputs inputs_;
};

// Each product of two floats is exact in double (24 + 24 bits fit in 53), so only the additions
// and the root round. w is ignored.
double length(const Vector& v) {
    return std::sqrt(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z);
}

// The subtraction is done in float, which is exact when two components lie within a factor of two
// of each other, as nearly equal results do.
double distance3(const Vector& a, const Vector& b) {
    return length(Vector{a.x - b.x, a.y - b.y, a.z - b.z, 0.0F});
}

// Largest |p[i][j] - identity[i][j]|.
double distance_from_identity(const Matrix& p) {
    double worst = 0.0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            worst = std::max(worst, std::fabs(double{p.m[i][j]} - (i == j ? 1.0 : 0.0)));
        }
    }
    return worst;
}

// Translation, rotation and scaling in [0.5, 2]: condition number at most 4
// for the 3x3 part.
Matrix rigid_and_scaled(Uniform& random, bool scaled) {
    // Both kinds of matrix take the same path through matrix_multiply; the unscaled kind just
    // multiplies by the identity.
    Matrix rotation;
    const Quat q = random.rotation();
    quat_to_matrix(&rotation, &q);
    Matrix scaling;
    if (scaled) {
        matrix_scaling(&scaling, random.next(0.5F, 2), random.next(0.5F, 2), random.next(0.5F, 2));
    } else {
        matrix_identity(&scaling);
    }
    Matrix m;
    matrix_multiply(&m, &rotation, &scaling);
    // Group 3 holds the translation. Writing it after the product keeps the scaling from acting on
    // it and leaves m[3][3] at the 1 that the product gave.
    for (int j = 0; j < 3; ++j) {
        m.m[3][j] = random.next(-10, 10);
    }
    return m;
}

// Alternates two families of invertible matrices, 1000 trials each, and multiplies by the inverse
// from both sides, because a computed inverse can be accurate on one side and less so on the
// other.
TEST(GeometryProperties, InverseTimesMatrixIsNearlyTheIdentity) {
    Uniform random(31);
    double worst = 0.0;
    for (int trial = 0; trial < 2000; ++trial) {
        Matrix m;
        if (trial % 2 == 0) {
            m = rigid_and_scaled(random, true);
        } else {
            // Diagonally dominant: well conditioned, every element used.
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    // The diagonal element is at least 3, and the three others in its group add up
                    // to at most 3 in magnitude.
                    m.m[i][j] = random.next(-1, 1) + (i == j ? 4.0F : 0.0F);
                }
            }
        }
        Matrix inverse;
        // ASSERT and not EXPECT: after a refusal there is no inverse to multiply by.
        ASSERT_EQ(matrix_inverse(&inverse, &m), 1) << oracle::describe(m);
        Matrix product;
        matrix_multiply(&product, &inverse, &m);
        worst = std::max(worst, distance_from_identity(product));
        matrix_multiply(&product, &m, &inverse);
        worst = std::max(worst, distance_from_identity(product));
    }
    // Stores the measured error in the test report, rounded up to whole epsilons, so that the room
    // left under the bound can be seen even when the test passes.
    RecordProperty("worst_in_epsilons", static_cast<int>(std::ceil(worst / epsilon)));
    EXPECT_LE(worst, 64 * epsilon);
}

// Overwrites one group with a copy of another or with the sum of two others. Trial 5 sets group 1
// to group 2 plus group 3; trial 6, a multiple of 3, makes group 2 a copy of group 3.
TEST(GeometryProperties, SingularMatricesAreRefused) {
    // Small integers: every product and sum is exact, so the determinant
    // is exactly zero when one group is a combination of the others.
    Uniform random(32);
    for (int trial = 0; trial < 500; ++trial) {
        Matrix m;
        for (auto& group : m.m) {
            for (float& element : group) {
                // Elements are whole numbers of magnitude at most 8, and 16 after the sum below. A
                // determinant then has 24 products of at most 16 * 8 * 8 * 8 = 8192, together
                // under 196609, far below the 2^24 up to which float holds every integer.
                element = std::floor(random.next(-8, 8));
            }
        }
        const int combined = trial % 4;
        const int first = (combined + 1) % 4;
        const int second = (combined + 2) % 4;
        for (int j = 0; j < 4; ++j) {
            m.m[combined][j] = m.m[first][j] + (trial % 3 == 0 ? 0.0F : m.m[second][j]);
        }
        EXPECT_EQ(matrix_determinant(&m), 0.0F) << oracle::describe(m);
        Matrix dst;
        EXPECT_EQ(matrix_inverse(&dst, &m), 0) << oracle::describe(m);
    }
}

// Uses unscaled matrices only: the inverse of a rotation is its transpose, which no longer holds
// once the axes are scaled.
TEST(GeometryProperties, RigidInverseAgreesWithTheGeneralInverse) {
    Uniform random(33);
    double worst = 0.0;
    for (int trial = 0; trial < 1000; ++trial) {
        const Matrix m = rigid_and_scaled(random, false);
        Matrix rigid;
        matrix_inverse_rigid(&rigid, &m);
        Matrix general;
        ASSERT_EQ(matrix_inverse(&general, &m), 1);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                // Translations up to 10 times the rotation's elements.
                const double scale = i == 3 ? 10.0 : 1.0;
                // A difference of 20 epsilons in a translation element therefore counts as 2,
                // while in the rotation part it counts in full.
                worst = std::max(worst, std::fabs(double{rigid.m[i][j]} - general.m[i][j]) / scale);
            }
        }
    }
    RecordProperty("worst_in_epsilons", static_cast<int>(std::ceil(worst / epsilon)));
    EXPECT_LE(worst, 16 * epsilon);
}

// The matrix has no translation, so a w of 1 does not affect the comparison. Dividing by the
// length of v makes the error relative, and w has to come through quat_rotate unchanged.
TEST(GeometryProperties, RotationByQuaternionAndByItsMatrixAgree) {
    Uniform random(34);
    double worst = 0.0;
    for (int trial = 0; trial < 20000; ++trial) {
        const Quat q = random.rotation();
        const Vector v = random.vector(-100, 100, 1);
        Matrix m;
        quat_to_matrix(&m, &q);
        Vector by_matrix;
        vector_transform(&by_matrix, &v, &m);
        Vector by_quat;
        quat_rotate(&by_quat, &q, &v);
        worst = std::max(worst, distance3(by_matrix, by_quat) / length(v));
        ASSERT_EQ(by_quat.w, v.w);
    }
    RecordProperty("worst_in_epsilons", static_cast<int>(std::ceil(worst / epsilon)));
    EXPECT_LE(worst, 8 * epsilon);
}

// Rotating by the product a * b must equal rotating by b and then by a. Rotations in general do
// not commute, so a swapped order would give errors near the size of v, not a few epsilons. The
// second step also runs quat_rotate in place.
TEST(GeometryProperties, ProductRotatesByTheSecondFactorFirst) {
    Uniform random(35);
    double worst = 0.0;
    for (int trial = 0; trial < 20000; ++trial) {
        const Quat a = random.rotation();
        const Quat b = random.rotation();
        const Vector v = random.vector(-100, 100, 0);
        Quat ab;
        quat_multiply(&ab, &a, &b);
        Vector at_once;
        quat_rotate(&at_once, &ab, &v);
        Vector in_turn;
        quat_rotate(&in_turn, &b, &v);
        quat_rotate(&in_turn, &a, &in_turn);
        worst = std::max(worst, distance3(at_once, in_turn) / length(v));
    }
    RecordProperty("worst_in_epsilons", static_cast<int>(std::ceil(worst / epsilon)));
    EXPECT_LE(worst, 16 * epsilon);
}

TEST(GeometryProperties, NormalisedVectorsHaveUnitLength) {
    Uniform random(36);
    for (int trial = 0; trial < 20000; ++trial) {
        // Magnitudes spread over powers of two from 2^-60 to 2^60. At the top the squared length
        // is at most 3 * 2^120, still below float's limit near 2^128.
        const float scale = std::ldexp(1.0F, static_cast<int>(random.next(-60, 60)));
        const Vector v = random.vector(-scale, scale, 3);
        // Below this the squared length is subnormal and loses precision,
        // as the header says.
        if (length(v) < 0x1p-62) {
            continue;
        }
        Vector n;
        ASSERT_EQ(vector_normalize3(&n, &v), 1);
        EXPECT_NEAR(vector_length3(&n), 1.0, 2 * epsilon) << oracle::describe(v);
        // The fourth lane is copied from the input, not normalised with the rest.
        EXPECT_EQ(n.w, 3.0F);
    }
}

TEST(GeometryProperties, LookAtMapsEyeToOriginAndTargetOntoMinusZ) {
    Uniform random(37);
    double worst = 0.0;
    for (int trial = 0; trial < 5000; ++trial) {
        const Vector eye = random.vector(-50, 50, 1);
        const Vector target = random.vector(-50, 50, 1);
        const Vector up = random.vector(-1, 1, 0);
        Matrix view;
        // Views that matrix_look_at refuses, such as one whose up direction is parallel to the
        // line of sight, are skipped.
        if (matrix_look_at(&view, &eye, &target, &up) == 0) {
            continue;
        }
        // The error scales with the coordinates and not with the distance from eye to target: two
        // points far from the origin but close together still carry the rounding of their large
        // coordinates.
        const double scale = std::max(length(eye), length(target));
        Vector eye_seen;
        vector_transform(&eye_seen, &eye, &view);
        Vector target_seen;
        vector_transform(&target_seen, &target, &view);
        const double range = distance3(target, eye);
        worst = std::max(worst, length(eye_seen) / scale);
        worst = std::max(worst, std::hypot(target_seen.x, target_seen.y) / scale);
        // The target has to appear straight ahead at z = -range, so adding range should leave
        // zero.
        worst = std::max(worst, std::fabs(target_seen.z + range) / scale);
        // The up direction lands in the upper half of the y-z plane's view.
        Vector up_seen;
        vector_transform(&up_seen, &up, &view);
        // Exactly computed, y is the length of up times the sine of its angle to the line of
        // sight, which is never negative. up has w = 0, so the view's translation does not enter.
        EXPECT_GE(up_seen.y, 0.0F);
    }
    RecordProperty("worst_in_epsilons", static_cast<int>(std::ceil(worst / epsilon)));
    EXPECT_LE(worst, 32 * epsilon);
}

// Two opposite corners are enough, since the map is linear in each axis. The camera looks along
// -z, hence the negated near and far distances.
TEST(GeometryProperties, OrthographicMapsTheBoxOntoTheClipCube) {
    Uniform random(38);
    for (int trial = 0; trial < 2000; ++trial) {
        const float left = random.next(-100, 0);
        // Adding at least 1 keeps each side of the box away from zero width. A width of 1 beside
        // an edge at -100 magnifies rounding about a hundredfold, to roughly 1.2e-5, which the
        // absolute tolerance of 1e-4 leaves room for.
        const float right = left + random.next(1, 100);
        const float bottom = random.next(-100, 0);
        const float top = bottom + random.next(1, 100);
        const float z_near = random.next(0.1F, 10);
        const float z_far = z_near + random.next(1, 1000);
        Matrix m;
        matrix_orthographic(&m, left, right, bottom, top, z_near, z_far);
        const Vector near_corner = {left, bottom, -z_near, 1};
        const Vector far_corner = {right, top, -z_far, 1};
        Vector clip;
        vector_transform(&clip, &near_corner, &m);
        EXPECT_NEAR(clip.x, -1.0, 1e-4);
        EXPECT_NEAR(clip.y, -1.0, 1e-4);
        EXPECT_NEAR(clip.z, -1.0, 1e-4);
        vector_transform(&clip, &far_corner, &m);
        EXPECT_NEAR(clip.x, 1.0, 1e-4);
        EXPECT_NEAR(clip.y, 1.0, 1e-4);
        EXPECT_NEAR(clip.z, 1.0, 1e-4);
        EXPECT_EQ(clip.w, 1.0F);
    }
}

// The same rotation two ways: quaternions about x, y and z composed (x
// first), and matrix_rotation_angles, each element within a few epsilons.
TEST(GeometryProperties, AxisAngleQuaternionsComposeToTheRotationMatrix) {
    Uniform random(39);
    const Vector x_axis = {1, 0, 0, 0};
    const Vector y_axis = {0, 1, 0, 0};
    const Vector z_axis = {0, 0, 1, 0};
    double worst = 0.0;
    for (int trial = 0; trial < 5000; ++trial) {
        // The range reaches slightly past pi on both sides, so a full turn and the angles around
        // plus and minus pi are covered.
        const float ax = random.next(-3.2F, 3.2F);
        const float ay = random.next(-3.2F, 3.2F);
        const float az = random.next(-3.2F, 3.2F);
        Quat qx;
        Quat qy;
        Quat qz;
        quat_from_axis_angle(&qx, &x_axis, ax);
        quat_from_axis_angle(&qy, &y_axis, ay);
        quat_from_axis_angle(&qz, &z_axis, az);
        Quat q;
        // The right factor acts first, so this builds z * (y * x); the second call writes over its
        // own right operand. Matrices are compared below because q and -q are different
        // quaternions with one matrix.
        quat_multiply(&q, &qy, &qx);
        quat_multiply(&q, &qz, &q);
        Matrix from_quat;
        quat_to_matrix(&from_quat, &q);
        Matrix from_angles;
        matrix_rotation_angles(&from_angles, ax, ay, az);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                worst = std::max(worst, std::fabs(double{from_quat.m[i][j]} - from_angles.m[i][j]));
            }
        }
    }
    RecordProperty("worst_in_epsilons", static_cast<int>(std::ceil(worst / epsilon)));
    EXPECT_LE(worst, 8 * epsilon);
}

// Slerp starts at a, ends at b (or -b, whichever is nearer), and turns at a
// constant speed: halfway is the rotation by half the angle between.
TEST(GeometryProperties, SlerpFollowsTheShorterArcAtConstantSpeed) {
    Uniform random(40);
    double worst = 0.0;
    // Returns the largest difference of any component, a maximum and not a sum. It tells q from
    // -q, so the checks below also fix the sign.
    const auto distance = [](const Quat& p, const Quat& q) {
        double sum = 0.0;
        const float lhs[4] = {p.x, p.y, p.z, p.w};
        const float rhs[4] = {q.x, q.y, q.z, q.w};
        for (int k = 0; k < 4; ++k) {
            sum = std::max(sum, std::fabs(double{lhs[k]} - rhs[k]));
        }
        return sum;
    };
    for (int trial = 0; trial < 5000; ++trial) {
        const Vector axis = [&random] {
            Vector v = random.vector(-1, 1, 0);
            while (vector_normalize3(&v, &v) == 0) {
                v = random.vector(-1, 1, 0);
            }
            return v;
        }();
        // The dot product of a and b is cos(angle / 2). At 0.1 that is about 0.99875, below the
        // 0.9995 beyond which slerp gives way to nlerp; at 3.1 it is about 0.02, still positive,
        // so the direct way from a to b is the shorter arc and the end must be b itself.
        const float angle = random.next(0.1F, 3.1F);
        const Quat a = random.rotation();
        Quat turn;
        quat_from_axis_angle(&turn, &axis, angle);
        Quat b;
        // turn is the left factor and so acts after a; half of the same turn applied to a is then
        // the exact midpoint.
        quat_multiply(&b, &turn, &a);
        Quat half_turn;
        quat_from_axis_angle(&half_turn, &axis, 0.5F * angle);
        Quat expected_mid;
        quat_multiply(&expected_mid, &half_turn, &a);
        // -b is the same rotation: the shorter arc is the same one.
        const Quat minus_b = {-b.x, -b.y, -b.z, -b.w};
        Quat start;
        Quat end;
        Quat mid;
        Quat mid_of_minus_b;
        quat_slerp(&start, &a, &b, 0.0F);
        quat_slerp(&end, &a, &b, 1.0F);
        quat_slerp(&mid, &a, &b, 0.5F);
        quat_slerp(&mid_of_minus_b, &a, &minus_b, 0.5F);
        worst = std::max({worst, distance(start, a), distance(end, b), distance(mid, expected_mid),
                          distance(mid_of_minus_b, expected_mid)});
    }
    RecordProperty("worst_in_epsilons", static_cast<int>(std::ceil(worst / epsilon)));
    EXPECT_LE(worst, 64 * epsilon);
}

// Nearly parallel rotations are interpolated by quat_nlerp, bit for bit.
TEST(GeometryProperties, SlerpOfNearlyParallelRotationsIsNlerp) {
    Uniform random(41);
    for (int trial = 0; trial < 1000; ++trial) {
        const Quat a = random.rotation();
        Quat b = a;
        // A nudge of at most 0.01 before normalising keeps the dot product near 0.99995 or higher,
        // so the condition below holds for practically every pair.
        b.w = b.w + random.next(-0.01F, 0.01F);
        quat_normalize(&b, &b);
        // t runs beyond both ends of [0, 1], so extrapolation has to agree as well.
        const float t = random.next(-0.5F, 1.5F);
        Quat slerped;
        Quat nlerped;
        quat_slerp(&slerped, &a, &b, t);
        quat_nlerp(&nlerped, &a, &b, t);
        const float d = ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
        if (std::fabs(d) > 0.9995F) {
            EXPECT_TRUE(oracle::same_bits(slerped, nlerped)) << oracle::describe(slerped);
        }
    }
}

// The near plane maps to depth -1 and the far plane to +1, and the field of
// view to the edges of clip space.
TEST(GeometryProperties, PerspectiveMapsTheFrustumOntoTheClipCube) {
    Uniform random(42);
    for (int trial = 0; trial < 2000; ++trial) {
        const float fovy = random.next(0.2F, 2.8F);
        const float aspect = random.next(0.5F, 2.5F);
        const float z_near = random.next(0.1F, 10);
        const float z_far = z_near + random.next(1, 1000);
        Matrix m;
        matrix_perspective(&m, fovy, aspect, z_near, z_far);
        // Half the visible height at distance 1. With half_height 1, aspect 2 and z_near 5, the
        // lower left near corner is (-10, -5, -5).
        const double half_height = std::tan(0.5 * fovy);
        const auto project = [&m](double x, double y, double z) {
            const Vector p = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                              1.0F};
            Vector clip;
            vector_transform(&clip, &p, &m);
            return Vector{clip.x / clip.w, clip.y / clip.w, clip.z / clip.w, clip.w};
        };
        const Vector near_corner =
            project(-z_near * half_height * aspect, -z_near * half_height, -z_near);
        EXPECT_NEAR(near_corner.x, -1.0, 1e-4);
        EXPECT_NEAR(near_corner.y, -1.0, 1e-4);
        // Depth gets a looser bound because it is a small difference of larger terms: with near 10
        // and far 11, the near plane gives (210 - 220) / 10 = -1.
        EXPECT_NEAR(near_corner.z, -1.0, 1e-3);
        // The undivided w is the distance in front of the camera, so its tolerance is relative to
        // z_near.
        EXPECT_NEAR(near_corner.w, z_near, 1e-4 * z_near);
        const Vector far_corner =
            project(z_far * half_height * aspect, z_far * half_height, -z_far);
        EXPECT_NEAR(far_corner.x, 1.0, 1e-4);
        EXPECT_NEAR(far_corner.y, 1.0, 1e-4);
        EXPECT_NEAR(far_corner.z, 1.0, 1e-3);
    }
}

}  // namespace

namespace {

// Compares all sixteen elements, the translation group included, so callers must make that group
// equal if it is not under test.
double worst_difference(const Matrix& lhs, const Matrix& rhs) {
    double worst = 0.0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            worst = std::max(worst, std::fabs(double{lhs.m[i][j]} - rhs.m[i][j]));
        }
    }
    return worst;
}

}  // namespace

// quat_from_angles is the rotation of matrix_rotation_angles: its matrix
// agrees with the one built from the angles, element by element.
TEST(GeometryProperties, QuaternionFromAnglesIsTheRotationOfTheAngles) {
    Uniform random(41);
    double worst = 0.0;
    for (int trial = 0; trial < 5000; ++trial) {
        const float ax = random.next(-3.2F, 3.2F);
        const float ay = random.next(-3.2F, 3.2F);
        const float az = random.next(-3.2F, 3.2F);
        Quat q;
        quat_from_angles(&q, ax, ay, az);
        Matrix from_quat;
        quat_to_matrix(&from_quat, &q);
        Matrix from_angles;
        matrix_rotation_angles(&from_angles, ax, ay, az);
        worst = std::max(worst, worst_difference(from_quat, from_angles));
    }
    RecordProperty("worst_in_epsilons", static_cast<int>(std::ceil(worst / epsilon)));
    EXPECT_LE(worst, 8 * epsilon);
}

// A rotation's quaternion gives back its matrix, through every branch (the
// trace positive, and each diagonal element the largest), and the
// quaternion it came from, up to sign.
TEST(GeometryProperties, QuaternionFromMatrixGivesBackTheRotation) {
    // The expected branch is worked out again from the matrix, so the test can check the sign rule
    // of each branch and count how often each one is reached.
    Uniform random(43);
    double worst_matrix = 0.0;
    double worst_quat = 0.0;
    int branches[4] = {};
    for (int trial = 0; trial < 20000; ++trial) {
        const Quat q = random.rotation();
        Matrix m;
        quat_to_matrix(&m, &q);
        m.m[3][0] = random.next(-10, 10);  // the translation is not read
        // No component of a unit quaternion can be 9, so a lane left unwritten would stand out.
        Quat back = {9, 9, 9, 9};
        ASSERT_EQ(quat_from_matrix(&back, &m), 1) << oracle::describe(m);
        const float* lanes[4] = {&back.w, &back.x, &back.y, &back.z};
        const float diagonal[3] = {m.m[0][0], m.m[1][1], m.m[2][2]};
        const float trace = (diagonal[0] + diagonal[1]) + diagonal[2];
        // Branch 0 stands for w, 1 to 3 for x, y and z, in the order of lanes. A diagonal of
        // {-0.5, 0.8, -0.6} has the trace -0.3 and its largest element at index 1, so branch 2 is
        // expected and y must be positive.
        const int branch =
            trace > 0 ? 0
                      : static_cast<int>(std::max_element(diagonal, diagonal + 3) - diagonal) + 1;
        ++branches[branch];
        EXPECT_GT(*lanes[branch], 0.0F);
        Matrix again;
        quat_to_matrix(&again, &back);
        again.m[3][0] = m.m[3][0];
        worst_matrix = std::max(worst_matrix, worst_difference(again, m));
        // back may be -q, the same rotation. A negative dot product reveals that, and the sign
        // flips back before the components are compared.
        const double sign = (double{back.x} * q.x + double{back.y} * q.y + double{back.z} * q.z +
                             double{back.w} * q.w) < 0
                                ? -1.0
                                : 1.0;
        worst_quat =
            std::max({worst_quat, std::fabs(sign * back.x - q.x), std::fabs(sign * back.y - q.y),
                      std::fabs(sign * back.z - q.z), std::fabs(sign * back.w - q.w)});
    }
    // Guards the coverage itself: without it, a change to the seed or generator could leave a
    // branch untested unnoticed.
    for (const int taken : branches) {
        EXPECT_GT(taken, 100);
    }
    RecordProperty("worst_matrix_in_epsilons", static_cast<int>(std::ceil(worst_matrix / epsilon)));
    RecordProperty("worst_quat_in_epsilons", static_cast<int>(std::ceil(worst_quat / epsilon)));
    EXPECT_LE(worst_matrix, 16 * epsilon);
    EXPECT_LE(worst_quat, 16 * epsilon);
}

// What is not a rotation within 1/1024 is refused, and q is left as it is.
TEST(GeometryProperties, QuaternionFromMatrixRefusesWhatIsNotARotation) {
    Matrix rotation;
    const Quat q = {0.18257418F, 0.36514837F, 0.54772256F, 0.73029674F};
    quat_to_matrix(&rotation, &q);
    const auto with = [&rotation](int i, int j, float value) {
        Matrix m = rotation;
        m.m[i][j] = value;
        return m;
    };
    Matrix scaled = rotation;
    // A factor of 1.01 is ten times beyond 1/1024, about 0.00098, while the 1.0002 used below
    // stays within it.
    for (float& element : scaled.m[1]) {
        element *= 1.01F;
    }
    Matrix reflected = rotation;
    // Negating one column keeps all lengths and right angles and only turns the determinant to -1,
    // so a check of lengths and angles alone would accept it.
    for (float& element : reflected.m[2]) {
        element = -element;
    }
    Matrix nearly = rotation;
    for (float& element : nearly.m[1]) {
        element *= 1.0002F;  // within the tolerance
    }
    const struct {
        const char* why;
        Matrix m;
        int expected;
    } cases[] = {
        {"a rotation", rotation, 1},
        {"a rotation within the tolerance", nearly, 1},
        {"a column scaled by 1.01", scaled, 0},
        {"a reflection", reflected, 0},
        {"a NaN element", with(0, 1, std::numeric_limits<float>::quiet_NaN()), 0},
        {"an infinite element", with(2, 2, std::numeric_limits<float>::infinity()), 0},
        {"all zeros", Matrix{}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The sevens serve as a mark: after a refusal they must still be there, bit for bit.
        Quat out = {7, 7, 7, 7};
        EXPECT_EQ(quat_from_matrix(&out, &c.m), c.expected);
        if (c.expected == 0) {
            EXPECT_TRUE(oracle::same_bits(out, Quat{7, 7, 7, 7}));
        }
    }
}

// q times its inverse is the identity rotation, for any length of q; a zero
// or non-finite q is refused and dst left as it is.
TEST(GeometryProperties, QuaternionInverseUndoesTheQuaternion) {
    Uniform random(47);
    double worst = 0.0;
    for (int trial = 0; trial < 5000; ++trial) {
        // Lengths from 0.01 to 100 show that the inverse divides by the squared length; a mere
        // conjugate would give a product of 10000 at length 100.
        const float length = random.next(0.01F, 100.0F);
        Quat q = random.rotation();
        q = Quat{q.x * length, q.y * length, q.z * length, q.w * length};
        Quat inverse;
        ASSERT_EQ(quat_inverse(&inverse, &q), 1);
        Quat product;
        quat_multiply(&product, &q, &inverse);
        worst = std::max({worst, std::fabs(double{product.x}), std::fabs(double{product.y}),
                          std::fabs(double{product.z}), std::fabs(double{product.w} - 1.0)});
    }
    EXPECT_LE(worst, 8 * epsilon);
    // The last entry is finite, but its squared length, 1e60, overflows float, and it is refused
    // as well. The second checks that a negative zero still counts as zero.
    const Quat refused[] = {{0, 0, 0, 0},
                            {0, -0.0F, 0, 0},
                            {1, std::numeric_limits<float>::infinity(), 0, 0},
                            {std::numeric_limits<float>::quiet_NaN(), 0, 0, 1},
                            {1e30F, 0, 0, 0}};
    for (const Quat& q : refused) {
        Quat out = {7, 7, 7, 7};
        EXPECT_EQ(quat_inverse(&out, &q), 0) << oracle::describe(q);
        EXPECT_TRUE(oracle::same_bits(out, Quat{7, 7, 7, 7}));
    }
}

// matrix_compose is T * R * S: it moves points as the three matrices
// multiplied out do, and its translation is t's bits.
TEST(GeometryProperties, ComposeIsTranslationTimesRotationTimesScaling) {
    Uniform random(53);
    double worst = 0.0;
    for (int trial = 0; trial < 2000; ++trial) {
        // The w of 5 here and of 7 in s are marks: neither belongs in the matrix, whose m[3][3]
        // must be exactly 1.
        const Vector t = random.vector(-10, 10, 5);
        const Vector s = random.vector(0.5F, 2, 7);
        const Quat r = random.rotation();
        Matrix composed;
        matrix_compose(&composed, &t, &r, &s);
        Matrix translation;
        Matrix rotation;
        Matrix scaling;
        matrix_translation(&translation, t.x, t.y, t.z);
        quat_to_matrix(&rotation, &r);
        matrix_scaling(&scaling, s.x, s.y, s.z);
        Matrix rs;
        matrix_multiply(&rs, &rotation, &scaling);
        Matrix trs;
        matrix_multiply(&trs, &translation, &rs);
        // Errors are counted relative to 10, the largest translation, so the bound of 4 epsilons
        // allows an absolute difference of 40 in any element.
        worst = std::max(worst, worst_difference(composed, trs) / 10.0);
        EXPECT_EQ(composed.m[3][0], t.x);
        EXPECT_EQ(composed.m[3][3], 1.0F);
    }
    EXPECT_LE(worst, 4 * epsilon);
}
