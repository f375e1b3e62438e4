// SPDX-License-Identifier: MIT
// The geometry and quaternion operations through their public entry
// points: against the oracle bit for bit on generated and special inputs,
// and the documented behaviour of the cases that are refused.
#include <detmath/linalg.h>
#include <detmath/quat.h>

#include "geometry_cases.h"
#include "oracle.h"
#include "storage.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

using geometry_cases::State;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Bytes, not values: a NaN must keep its payload too.
template <typename T>
bool same_bytes(const T* lhs, const T* rhs, int count = 1) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
    return std::memcmp(lhs, rhs, sizeof(T) * static_cast<std::size_t>(count)) == 0;
}

// A finite, normal float of ordinary magnitude (or zero), so that the
// arithmetic itself is compared and not only the refusals.
float ordinary(oracle::Inputs& inputs) {
    for (;;) {
        const float value = inputs.next_float();
        if (value == 0.0F || (std::isnormal(value) && std::fabs(value) <= 1024.0F)) {
            return value;
        }
    }
}

Quat as_quat(const Vector& v) { return Quat{v.x, v.y, v.z, v.w}; }

State mixed_state(oracle::Inputs& inputs) {
    State s{};
    for (int i = 0; i < 3; ++i) {
        s.v[i] = inputs.next_vector();
        s.q[i] = as_quat(inputs.next_vector());
    }
    for (Matrix& m : s.m) {
        m = inputs.next_matrix();
    }
    for (float& value : s.f) {
        value = inputs.next_float();
    }
    return s;
}

State ordinary_state(oracle::Inputs& inputs) {
    State s{};
    const auto vector = [&inputs] {
        return Vector{ordinary(inputs), ordinary(inputs), ordinary(inputs), ordinary(inputs)};
    };
    for (int i = 0; i < 3; ++i) {
        s.v[i] = vector();
        s.q[i] = as_quat(vector());
        // Unit quaternions too: rotations are what they are used for.
        if (i == 2) {
            quat_normalize(&s.q[i], &s.q[i]);
        }
    }
    for (Matrix& m : s.m) {
        for (auto& group : m.m) {
            for (float& element : group) {
                element = ordinary(inputs);
            }
        }
    }
    for (float& value : s.f) {
        value = ordinary(inputs);
    }
    s.f[0] = s.f[0] / 1024.0F;  // an interpolation parameter in [-1, 1]
    return s;
}

void expect_all_cases_match(const State& start) {
    for (const geometry_cases::Case& c : geometry_cases::all()) {
        State actual = start;
        State expected = start;
        c.actual(actual);
        c.model(expected);
        ASSERT_TRUE(geometry_cases::same_state(actual, expected))
            << c.name << "\nactual:\n"
            << geometry_cases::describe(actual) << "expected:\n"
            << geometry_cases::describe(expected) << "start:\n"
            << geometry_cases::describe(start);
    }
}

TEST(GeometryOracle, SingleOperationsMatchOnMixedInputs) {
    oracle::Inputs inputs(21);
    for (int trial = 0; trial < 3000; ++trial) {
        ASSERT_NO_FATAL_FAILURE(expect_all_cases_match(mixed_state(inputs))) << "trial " << trial;
    }
}

TEST(GeometryOracle, SingleOperationsMatchOnOrdinaryInputs) {
    oracle::Inputs inputs(22);
    for (int trial = 0; trial < 3000; ++trial) {
        ASSERT_NO_FATAL_FAILURE(expect_all_cases_match(ordinary_state(inputs)))
            << "trial " << trial;
    }
}

// Unit quaternions in every role, so that quat_slerp takes its sines as
// often as it falls back to quat_nlerp.
TEST(GeometryOracle, SingleOperationsMatchOnRotations) {
    oracle::Inputs inputs(27);
    for (int trial = 0; trial < 3000; ++trial) {
        State s = ordinary_state(inputs);
        for (Quat& q : s.q) {
            quat_normalize(&q, &q);
        }
        if (trial % 3 == 0) {
            // Nearly the same rotation: around the threshold of nlerp.
            s.q[1] = s.q[0];
            s.q[1].w = s.q[1].w + 0.03F * s.f[0];
            quat_normalize(&s.q[1], &s.q[1]);
        }
        ASSERT_NO_FATAL_FAILURE(expect_all_cases_match(s)) << "trial " << trial;
    }
}

// Every pair of special vectors as the operands, each vector also read as a
// quaternion and as the lanes of a matrix.
TEST(GeometryOracle, SingleOperationsMatchOnSpecialVectors) {
    const float tiny = 1e-30F;  // its square underflows to zero
    const float sub = std::numeric_limits<float>::denorm_min();
    const std::vector<Vector> specials = {
        {0, 0, 0, 0},
        {-0.0F, -0.0F, -0.0F, -0.0F},
        {3, 4, 0, 7},
        {tiny, tiny, tiny, 1},
        {sub, -sub, sub, sub},
        {1e20F, 1, 1, 1},
        {inf, 0, 0, 1},
        {0, nan, 0, 1},
        {1, 2, 3, nan},
        {0, 0, 0, 1},
        {0.5F, -0.5F, 0.5F, -0.5F},
        {-1, 1e-20F, 2, 0},
    };
    for (const Vector& a : specials) {
        for (const Vector& b : specials) {
            State s{};
            s.v[0] = a;
            s.v[1] = b;
            s.v[2] = specials[2];
            s.q[0] = as_quat(a);
            s.q[1] = as_quat(b);
            s.q[2] = as_quat(specials[9]);
            for (int i = 0; i < 4; ++i) {
                const float first[4] = {a.x, b.y, i == 0 ? a.z : b.z, i == 3 ? b.w : a.w};
                const float second[4] = {b.x, a.y, b.z, a.w};
                std::memcpy(s.m[0].m[i], first, sizeof first);
                std::memcpy(s.m[1].m[i], second, sizeof second);
            }
            s.f[0] = 0.25F;
            s.f[1] = a.x;
            s.f[2] = b.y;
            s.f[3] = a.w;
            s.f[4] = b.z;
            s.f[5] = 1.0F;
            ASSERT_NO_FATAL_FAILURE(expect_all_cases_match(s));
        }
    }
}

// What each refusal leaves: the result 0 and the destination as it was.
TEST(GeometryRefusals, NormaliseRefusesLengthsThatCannotDivide) {
    const float tiny = 1e-30F;
    const struct {
        const char* why;
        Vector v;
    } refused[] = {
        {"zero", {0, 0, 0, 1}},
        {"negative zero", {-0.0F, -0.0F, -0.0F, 1}},
        {"squared length underflows to zero", {tiny, -tiny, tiny, 1}},
        {"squared length overflows", {2e19F, 0, 0, 1}},
        {"infinite lane", {-inf, 0, 0, 1}},
        {"NaN lane", {0, 0, nan, 1}},
    };
    for (const auto& c : refused) {
        const Vector sentinel = {7, 8, 9, 10};
        Vector dst = sentinel;
        EXPECT_EQ(vector_normalize3(&dst, &c.v), 0) << c.why;
        EXPECT_TRUE(oracle::same_bits(dst, sentinel)) << c.why;
        Vector in_place = c.v;
        vector_normalize3_n(&in_place, 1);
        EXPECT_TRUE(oracle::same_bits(in_place, c.v)) << c.why;
        const Quat q = {c.v.x, c.v.y, c.v.z, 0.0F};
        Quat q_dst = {1, 2, 3, 4};
        EXPECT_EQ(quat_normalize(&q_dst, &q), 0) << c.why;
        EXPECT_EQ(q_dst.w, 4.0F) << c.why;
    }
    // A NaN in w is not part of the length and is carried over.
    const Vector v = {3, 0, 4, nan};
    Vector dst;
    ASSERT_EQ(vector_normalize3(&dst, &v), 1);
    EXPECT_EQ(dst.x, 0.6F);
    EXPECT_EQ(dst.z, 0.8F);
    EXPECT_TRUE(std::isnan(dst.w));
}

TEST(GeometryRefusals, InverseRefusesSingularAndNonFiniteDeterminants) {
    const struct {
        const char* why;
        Matrix m;
    } refused[] = {
        {"two groups proportional", {{{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 5}, {3, 0, 1, 1}}}},
        {"a zero group", {{{1, 2, 3, 4}, {0, 0, 0, 0}, {0, 1, 0, 5}, {3, 0, 1, 1}}}},
        {"determinant overflows",
         {{{1e20F, 0, 0, 0}, {0, 1e20F, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
        {"a NaN element", {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, nan, 0}, {0, 0, 0, 1}}}},
        {"an infinite element", {{{1, 0, 0, 0}, {0, inf, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
    };
    for (const auto& c : refused) {
        Matrix dst;
        matrix_identity(&dst);
        const Matrix before = dst;
        EXPECT_EQ(matrix_inverse(&dst, &c.m), 0) << c.why;
        EXPECT_TRUE(same_bytes(&dst, &before)) << c.why;
    }
}

// The division by det per element (not a reciprocal, which overflows for a
// subnormal determinant) keeps this inverse finite and exact.
TEST(GeometryRefusals, SubnormalDeterminantStillInverts) {
    Matrix m;
    matrix_scaling(&m, 0x1p-36F, 0x1p-36F, 0x1p-36F);
    m.m[3][3] = 0x1p-36F;
    ASSERT_EQ(bits(matrix_determinant(&m)), 0x00000020U);  // 2^-144
    Matrix inverse;
    ASSERT_EQ(matrix_inverse(&inverse, &m), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(inverse.m[i][i], 0x1p36F);
    }
}

TEST(GeometryRefusals, LookAtRefusesDegenerateViews) {
    const Vector eye = {1, 2, 3, 1};
    const struct {
        const char* why;
        Vector target;
        Vector up;
    } refused[] = {
        {"target at the eye", {1, 2, 3, 1}, {0, 1, 0, 0}},
        {"up along the view direction", {1, 2, 10, 1}, {0, 0, -2, 0}},
        {"no up direction", {4, 5, 6, 1}, {0, 0, 0, 0}},
        {"infinite target", {inf, 2, 3, 1}, {0, 1, 0, 0}},
        {"NaN in up", {4, 5, 6, 1}, {0, nan, 0, 0}},
    };
    for (const auto& c : refused) {
        Matrix m;
        matrix_identity(&m);
        const Matrix before = m;
        EXPECT_EQ(matrix_look_at(&m, &eye, &c.target, &c.up), 0) << c.why;
        EXPECT_TRUE(same_bytes(&m, &before)) << c.why;
    }
}

// The documented signs of zero: a zero translation, a centred box and the
// identity's own inverse come out as +0, and cross3's w is +0 whatever the
// inputs' w.
TEST(GeometryZeros, ZeroTranslationsArePositive) {
    Matrix identity;
    matrix_identity(&identity);
    Matrix m;
    matrix_inverse_rigid(&m, &identity);
    EXPECT_TRUE(same_bytes(&m, &identity));
    ASSERT_EQ(matrix_inverse(&m, &identity), 1);
    EXPECT_TRUE(same_bytes(&m, &identity));

    matrix_orthographic(&m, -2, 2, -1, 1, 1, 3);
    EXPECT_EQ(bits(m.m[3][0]), 0U);
    EXPECT_EQ(bits(m.m[3][1]), 0U);
    EXPECT_EQ(m.m[3][2], -2.0F);

    const Vector origin = {0, 0, 0, 1};
    const Vector target = {0, 0, -5, 1};
    const Vector up = {0, 1, 0, 0};
    ASSERT_EQ(matrix_look_at(&m, &origin, &target, &up), 1);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(bits(m.m[3][j]), 0U) << j;
    }
    EXPECT_EQ(m.m[0][0], 1.0F);
    EXPECT_EQ(m.m[1][1], 1.0F);
    EXPECT_EQ(m.m[2][2], 1.0F);

    const Vector a = {1, 0, 0, nan};
    const Vector b = {0, 1, 0, -inf};
    Vector c;
    vector_cross3(&c, &a, &b);
    EXPECT_TRUE(oracle::same_bits(c, Vector{0, 0, 1, 0}));
    EXPECT_EQ(bits(c.w), 0U);
}

TEST(GeometryQuaternions, NlerpTakesTheShorterArc) {
    const Quat a = {0, 0, 0, 1};
    const Quat minus_a = {-0.0F, -0.0F, -0.0F, -1};
    Quat mid;
    quat_nlerp(&mid, &a, &minus_a, 0.5F);
    EXPECT_TRUE(oracle::same_bits(mid, a)) << oracle::describe(mid);

    // b is more than a quarter turn from a, so b and -b give one result.
    const Quat b = {0, 0, 0.8F, -0.6F};
    const Quat minus_b = {-0.0F, -0.0F, -0.8F, 0.6F};
    Quat q1;
    Quat q2;
    quat_nlerp(&q1, &a, &b, 0.25F);
    quat_nlerp(&q2, &a, &minus_b, 0.25F);
    EXPECT_GT(q1.w, 0.0F) << oracle::describe(q1);
    EXPECT_TRUE(oracle::same_bits(q1, q2)) << oracle::describe(q1) << oracle::describe(q2);
}

TEST(GeometryQuaternions, MultiplyIsTheHamiltonProduct) {
    // i*j = k, j*i = -k, and the identity on either side changes nothing.
    const Quat i = {1, 0, 0, 0};
    const Quat j = {0, 1, 0, 0};
    const Quat one = {0, 0, 0, 1};
    Quat r;
    quat_multiply(&r, &i, &j);
    EXPECT_TRUE(oracle::same_bits(r, Quat{0, 0, 1, 0})) << oracle::describe(r);
    quat_multiply(&r, &j, &i);
    EXPECT_EQ(r.z, -1.0F);
    const Quat q = {0.25F, -0.5F, 0.125F, 0.75F};
    quat_multiply(&r, &one, &q);
    EXPECT_TRUE(oracle::same_bits(r, q)) << oracle::describe(r);
    quat_multiply(&r, &q, &one);
    EXPECT_TRUE(oracle::same_bits(r, q)) << oracle::describe(r);
}

}  // namespace
