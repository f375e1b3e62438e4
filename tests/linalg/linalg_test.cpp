// SPDX-License-Identifier: MIT
// The public operations, through the dispatcher, on the documented cases,
// in any floating-point mode of the caller, and the choice of the kernel set.
#include <detmath/linalg.h>
#include <detmath/quat.h>
#include <detmath/trig.h>

#include "geometry_cases.h"
#include "kernel/table.h"
#include "oracle.h"
#include "tables.h"
#include "unusual_fp_mode.h"

#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif
// WASI has neither processes to fork nor threads.
#if !defined(_WIN32) && !defined(__wasi__)
#define DETMATH_TEST_FORK 1
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#endif

#include <algorithm>
#include <bit>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

using detmath::KernelTable;

constexpr float inf = std::numeric_limits<float>::infinity();

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

Matrix identity() {
    Matrix m;
    matrix_identity(&m);
    return m;
}

// The demonstration's rotation: sin and cos of 0.5, 0.9 and 0.1 radians.
Matrix demo_rotation() {
    Matrix m;
    matrix_rotation(&m, std::bit_cast<float>(0x3EF57744U), std::bit_cast<float>(0x3F48881DU),
                    std::bit_cast<float>(0x3DCC7577U), std::bit_cast<float>(0x3F60A940U),
                    std::bit_cast<float>(0x3F1F21D5U), std::bit_cast<float>(0x3F7EB898U));
    return m;
}

TEST(VectorKernels, SubtractionOrderIsSourceMinusDestination) {
    Vector dst = {1, 1, 1, 1};
    const Vector src = {5, 5, 5, 5};
    vector_sub_n(&dst, &src, 1);
    EXPECT_TRUE(oracle::same_bits(dst, Vector{4, 4, 4, 4})) << oracle::describe(dst);

    const Vector a = {1, 2, 3, 4};
    const Vector b = {10, 20, 30, 40};
    vector_sub3_n(&dst, &a, &b, 1);
    EXPECT_TRUE(oracle::same_bits(dst, Vector{9, 18, 27, 36})) << oracle::describe(dst);
}

TEST(VectorKernels, AddIntoFirstOperand) {
    Vector a[2] = {{1, 2, 3, 4}, {-1, 0.5F, 0, 8}};
    const Vector b[2] = {{10, 20, 30, 40}, {1, 1, 1, 1}};
    vector_add3_n(a, a, b, 2);
    EXPECT_TRUE(oracle::same_bits(a[0], Vector{11, 22, 33, 44}));
    EXPECT_TRUE(oracle::same_bits(a[1], Vector{0, 1.5F, 1, 9}));
}

TEST(Transform, IdentityKeepsFiniteLanesButTurnsNegativeZeroPositive) {
    const Matrix m = identity();
    const Vector v = {-0.0F, 3.5F, -0.0F, -2.0F};
    Vector r;
    vector_transform(&r, &v, &m);
    EXPECT_EQ(bits(r.x), bits(0.0F));
    EXPECT_EQ(bits(r.y), bits(3.5F));
    EXPECT_EQ(bits(r.z), bits(0.0F));
    EXPECT_EQ(bits(r.w), bits(-2.0F));
}

TEST(Transform, InfinityTimesZeroSpreadsNaN) {
    const Matrix m = identity();
    const Vector v = {inf, 1, 2, 3};
    Vector r;
    vector_transform(&r, &v, &m);
    EXPECT_FLOAT_EQ(r.x, inf);
    EXPECT_TRUE(std::isnan(r.y));  // inf * 0 in group 0 reaches every lane
    EXPECT_TRUE(std::isnan(r.z));
    EXPECT_TRUE(std::isnan(r.w));
}

TEST(Transform, PointGivesTranslationAndDirectionIgnoresIt) {
    oracle::Inputs inputs(11);
    Matrix m;
    for (auto& group : m.m) {
        for (float& element : group) {
            element = static_cast<float>(inputs.next_float() > 0 ? 1.5 : -0.25);
        }
    }
    m.m[3][0] = 7;
    m.m[3][1] = -8;
    m.m[3][2] = 9;
    m.m[3][3] = 1;
    const Vector point = {0, 0, 0, 1};
    Vector r;
    vector_transform(&r, &point, &m);
    EXPECT_TRUE(oracle::same_bits(r, Vector{7, -8, 9, 1})) << oracle::describe(r);

    const Vector direction = {1, 2, 3, 0};
    Matrix no_translation = m;
    no_translation.m[3][0] = no_translation.m[3][1] = no_translation.m[3][2] = 0;
    Vector with;
    Vector without;
    vector_transform(&with, &direction, &m);
    vector_transform(&without, &direction, &no_translation);
    EXPECT_TRUE(oracle::same_bits(with, without));
}

TEST(MatrixOps, IdentityIsOneOnTheDiagonal) {
    const Matrix m = identity();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(bits(m.m[i][j]), bits(i == j ? 1.0F : 0.0F)) << i << "," << j;
        }
    }
}

TEST(MatrixOps, TransposeTwiceGivesBackTheMatrix) {
    oracle::Inputs inputs(12);
    const Matrix m = inputs.next_matrix();
    Matrix t;
    Matrix back;
    matrix_transpose(&t, &m);
    matrix_transpose(&back, &t);
    EXPECT_EQ(bits(t.m[1][2]), bits(m.m[2][1]));
    EXPECT_EQ(bits(t.m[3][0]), bits(m.m[0][3]));
    EXPECT_TRUE(oracle::same_bits(back, m));
}

TEST(MatrixOps, IdentityIsNeutralInProducts) {
    oracle::Inputs inputs(13);
    const Matrix i = identity();
    for (int trial = 0; trial < 200; ++trial) {
        Matrix a = inputs.next_matrix();
        // Finite elements only (inf * 0 from the identity's zeros is NaN),
        // and no -0 (-0 + +0 is +0).
        for (auto& group : a.m) {
            for (float& element : group) {
                if (!std::isfinite(element) || element == 0.0F) {
                    element = element == 0.0F ? 0.0F : 2.0F;
                }
            }
        }
        Matrix r;
        matrix_multiply(&r, &i, &a);
        EXPECT_TRUE(oracle::same_bits(r, a)) << oracle::describe(r);
        matrix_multiply(&r, &a, &i);
        EXPECT_TRUE(oracle::same_bits(r, a)) << oracle::describe(r);
    }
}

TEST(MatrixOps, InPlaceProductsMatchOracleIncludingSquaring) {
    oracle::Inputs inputs(14);
    for (int trial = 0; trial < 500; ++trial) {
        Matrix m = inputs.next_matrix();
        const Matrix n = inputs.next_matrix();
        Matrix expected = m;
        oracle::multiply_by(&expected, &n);
        matrix_multiply_by(&m, &n);
        ASSERT_TRUE(oracle::same_bits(m, expected)) << oracle::describe(m);

        Matrix square = n;
        Matrix expected_square = n;
        oracle::multiply_by(&expected_square, &expected_square);
        matrix_multiply_by(&square, &square);
        ASSERT_TRUE(oracle::same_bits(square, expected_square)) << oracle::describe(square);
    }
}

TEST(Rotation, MatchesOracleForAnySixNumbers) {
    oracle::Inputs inputs(15);
    for (int trial = 0; trial < 2000; ++trial) {
        float args[6];
        for (float& arg : args) {
            arg = inputs.next_float();
        }
        Matrix m = inputs.next_matrix();  // previous contents must not matter
        Matrix expected;
        matrix_rotation(&m, args[0], args[1], args[2], args[3], args[4], args[5]);
        oracle::rotation(&expected, args[0], args[1], args[2], args[3], args[4], args[5]);
        ASSERT_TRUE(oracle::same_bits(m, expected)) << oracle::describe(m);
    }
}

TEST(Rotation, ZeroAnglesGiveIdentityWithNegativeZeroSine) {
    Matrix m;
    matrix_rotation(&m, 0, 0, 0, 1, 1, 1);
    Matrix expected = identity();
    expected.m[0][2] = -0.0F;
    EXPECT_TRUE(oracle::same_bits(m, expected)) << oracle::describe(m);
    EXPECT_EQ(bits(m.m[0][2]), 0x80000000U);
}

TEST(Rotation, DemonstrationValuesRotateWithoutChangingLength) {
    const Matrix m = demo_rotation();
    const float expected[4][4] = {{0.619F, 0.062F, -0.783F, 0},
                                  {0.286F, 0.911F, 0.298F, 0},
                                  {0.732F, -0.408F, 0.546F, 0},
                                  {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(m.m[i][j], expected[i][j], 0.0005) << i << "," << j;
        }
    }
    const Vector a = {-5, 1, 17, 0};
    Vector r;
    vector_transform(&r, &a, &m);
    EXPECT_NEAR(r.x, 9.635, 0.0005);
    EXPECT_NEAR(r.y, -6.342, 0.0005);
    EXPECT_NEAR(r.z, 13.488, 0.0005);
    EXPECT_EQ(bits(r.w), bits(0.0F));
    Vector model;
    oracle::transform(&model, &a, &m);
    EXPECT_TRUE(oracle::same_bits(r, model));
}

// --- The floating-point mode of the calling thread -----------------------

// WebAssembly has no rounding modes, no flush to zero and no exception
// flags: there is no mode for a caller to leave, and these tests have
// nothing to set.
#if !defined(__wasm__)

// Every arithmetic operation, on the same inputs, once in the default mode
// and once in the unusual one: the same bits, and the caller's mode as it
// was afterwards.
TEST(FpMode, ResultsDoNotDependOnTheCallersMode) {
    struct Arrays {
        Vector a[20];
        Vector b[20];
        Vector d[20];
        Matrix ms[6];
        Matrix n;
        float k[6];
    };
    struct Operation {
        const char* name;
        void (*call)(Arrays&);
    };
    const Operation operations[] = {
        {"vector_add_n", [](Arrays& s) { vector_add_n(s.d, s.a, 20); }},
        {"vector_add3_n", [](Arrays& s) { vector_add3_n(s.d, s.a, s.b, 20); }},
        {"vector_sub_n", [](Arrays& s) { vector_sub_n(s.d, s.a, 20); }},
        {"vector_sub3_n", [](Arrays& s) { vector_sub3_n(s.d, s.a, s.b, 20); }},
        {"vector_transform", [](Arrays& s) { vector_transform(s.d, s.a, &s.n); }},
        {"vector_transform_n", [](Arrays& s) { vector_transform_n(s.d, 20, &s.n); }},
        {"matrix_multiply", [](Arrays& s) { matrix_multiply(&s.ms[0], &s.ms[1], &s.n); }},
        {"matrix_multiply_by", [](Arrays& s) { matrix_multiply_by(&s.ms[0], &s.n); }},
        {"matrix_multiply_by_n", [](Arrays& s) { matrix_multiply_by_n(s.ms, 6, &s.n); }},
        {"matrix_rotation",
         [](Arrays& s) {
             matrix_rotation(&s.ms[0], s.k[0], s.k[1], s.k[2], s.k[3], s.k[4], s.k[5]);
         }},
    };
    // Small magnitudes, so that sums and products round and many fall into
    // the subnormal range, where flushing would show.
    oracle::Inputs inputs(21);
    const auto tiny = [&inputs] { return inputs.next_float() * 0x1p-130F; };
    for (const Operation& operation : operations) {
        for (int trial = 0; trial < 50; ++trial) {
            SCOPED_TRACE(testing::Message() << operation.name << " trial " << trial);
            Arrays start{};
            for (int i = 0; i < 20; ++i) {
                start.a[i] = Vector{tiny(), tiny(), inputs.next_float(), tiny()};
                start.b[i] = Vector{tiny(), inputs.next_float(), tiny(), tiny()};
                start.d[i] = Vector{tiny(), tiny(), tiny(), inputs.next_float()};
            }
            for (Matrix& m : start.ms) {
                m = inputs.next_matrix();
            }
            start.n = inputs.next_matrix();
            start.n.m[0][0] = 0x1p-70F;  // products with subnormal results
            for (float& k : start.k) {
                k = tiny() * 0x1p66F;
            }
            Arrays expected = start;
            operation.call(expected);
            Arrays actual = start;
            std::uint64_t mode_during = 0;
            std::uint64_t mode_after = 0;
            {
                const UnusualFpMode unusual;
                mode_during = UnusualFpMode::current();
                operation.call(actual);
                mode_after = UnusualFpMode::current();
            }
            EXPECT_EQ(mode_after, mode_during) << "the caller's mode was not restored";
            // Bytes: NaN bits are part of the result.
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
            ASSERT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0);
        }
    }
}

// The geometry and quaternion operations likewise: every single-vector
// case of the geometry table, and the array forms, on small magnitudes
// whose products round into the subnormal range.
TEST(FpMode, GeometryDoesNotDependOnTheCallersMode) {
    oracle::Inputs inputs(22);
    const auto tiny = [&inputs] { return inputs.next_float() * 0x1p-66F; };
    const auto tiny_vector = [&tiny] { return Vector{tiny(), tiny(), tiny(), tiny()}; };
    const auto run_in_unusual_mode = [](auto&& call) {
        std::uint64_t mode_during = 0;
        std::uint64_t mode_after = 0;
        {
            const UnusualFpMode unusual;
            mode_during = UnusualFpMode::current();
            call();
            mode_after = UnusualFpMode::current();
        }
        EXPECT_EQ(mode_after, mode_during) << "the caller's mode was not restored";
    };
    for (int trial = 0; trial < 50; ++trial) {
        geometry_cases::State start{};
        for (int i = 0; i < 3; ++i) {
            start.v[i] = tiny_vector();
            const Vector q = tiny_vector();
            start.q[i] = Quat{q.x, q.y, q.z, q.w};
        }
        for (Matrix& m : start.m) {
            for (auto& group : m.m) {
                for (float& element : group) {
                    element = tiny() * 0x1p60F;  // determinants near the subnormal range
                }
            }
        }
        for (float& f : start.f) {
            f = tiny() * 0x1p66F;
        }
        for (const geometry_cases::Case& c : geometry_cases::all()) {
            SCOPED_TRACE(testing::Message() << c.name << " trial " << trial);
            geometry_cases::State expected = start;
            c.actual(expected);
            geometry_cases::State actual = start;
            run_in_unusual_mode([&] { c.actual(actual); });
            // Bytes: NaN bits are part of the result.
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
            ASSERT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0);
        }
        struct Arrays {
            Vector a[20];
            Vector b[20];
            Vector d[20];
            float dots[20];
        };
        const struct {
            const char* name;
            void (*call)(Arrays&, const Quat&, float);
        } arrays[] = {
            {"vector_scale_n", [](Arrays& x, const Quat&, float k) { vector_scale_n(x.d, 20, k); }},
            {"vector_dot3_n",
             [](Arrays& x, const Quat&, float) { vector_dot3_n(x.dots, x.a, x.b, 20); }},
            {"vector_cross3_n",
             [](Arrays& x, const Quat&, float) { vector_cross3_n(x.d, x.a, x.b, 20); }},
            {"vector_normalize3_n",
             [](Arrays& x, const Quat&, float) { vector_normalize3_n(x.d, 20); }},
            {"quat_rotate_n", [](Arrays& x, const Quat& q, float) { quat_rotate_n(x.d, 20, &q); }},
        };
        Arrays start_arrays{};
        for (int i = 0; i < 20; ++i) {
            start_arrays.a[i] = tiny_vector();
            start_arrays.b[i] = Vector{inputs.next_float(), tiny(), inputs.next_float(), tiny()};
            start_arrays.d[i] = tiny_vector();
            start_arrays.dots[i] = inputs.next_float();
        }
        const Quat q = start.q[0];
        const float k = start.f[0];
        for (const auto& operation : arrays) {
            SCOPED_TRACE(testing::Message() << operation.name << " trial " << trial);
            Arrays expected = start_arrays;
            operation.call(expected, q, k);
            Arrays actual = start_arrays;
            run_in_unusual_mode([&] { operation.call(actual, q, k); });
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
            ASSERT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0);
        }
    }
}

// The case that showed it: the smallest normal minus the largest subnormal
// is the smallest subnormal, not zero and not the smallest normal.
TEST(FpMode, SubnormalResultInFlushToZeroMode) {
    Vector dst = {std::bit_cast<float>(0x80800000U), 0, 0, 0};
    const Vector src = {std::bit_cast<float>(0x007FFFFFU), 0, 0, 0};
    // src + dst = 0x007FFFFF - 0x00800000 = -0x00000001
    {
        const UnusualFpMode unusual;
        vector_add_n(&dst, &src, 1);
    }
    EXPECT_EQ(bits(dst.x), 0x80000001U);
}

// Each way a mode can differ from the default, alone, is seen and undone:
// the library tests the mode with one addition whose lanes each catch one
// of them. Every input row makes a result that the changed mode would
// round or flush differently.
TEST(FpMode, EachSingleChangeOfModeIsUndone) {
    const FpChange changes[] = {FpChange::upward, FpChange::downward, FpChange::toward_zero,
                                FpChange::flush_results, FpChange::flush_operands};
    const Vector a[] = {
        {1.0F, -1.0F, 1.0F, std::bit_cast<float>(0x00000003U)},
        {std::bit_cast<float>(0x00800000U), -1.0F, 0x1p-140F, 3.0F},
    };
    const Vector b[] = {
        {0x1p-30F, -0x1p-30F, 0x1.8p-24F, std::bit_cast<float>(0x00000001U)},
        {std::bit_cast<float>(0x807FFFFFU), 0x1p-30F, 0x1p-141F, 0x1p-25F},
    };
    Vector expected[2];
    vector_add3_n(expected, a, b, 2);
    const float expected_sine = trig_sin(0x1p-140F);
    for (const FpChange change : changes) {
        SCOPED_TRACE(testing::Message() << "change " << static_cast<int>(change));
        Vector actual[2];
        float sine = 0;
        std::uint64_t mode_during = 0;
        std::uint64_t mode_after = 0;
        {
            const UnusualFpMode unusual(change);
            mode_during = UnusualFpMode::current();
            vector_add3_n(actual, a, b, 2);
            sine = trig_sin(0x1p-140F);
            mode_after = UnusualFpMode::current();
        }
        EXPECT_EQ(mode_after, mode_during) << "the caller's mode was not restored";
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
        EXPECT_EQ(std::memcmp(actual, expected, sizeof actual), 0);
        EXPECT_EQ(bits(sine), bits(expected_sine));
    }
}

// The exception flags that a call raises stay raised for the caller, also
// when the call had to switch modes.
TEST(FpMode, RaisedFlagsStayRaised) {
    const Vector a = {1.0F, 0, 0, 0};
    const Vector b = {0x1p-30F, 0, 0, 0};
    Vector sum;
    std::feclearexcept(FE_ALL_EXCEPT);
    vector_add3_n(&sum, &a, &b, 1);
    EXPECT_NE(std::fetestexcept(FE_INEXACT), 0) << "in the default mode";
    {
        const UnusualFpMode unusual;
        std::feclearexcept(FE_ALL_EXCEPT);
        vector_add3_n(&sum, &a, &b, 1);
        EXPECT_NE(std::fetestexcept(FE_INEXACT), 0) << "after a switch of mode";
    }
}

#endif  // !defined(__wasm__)

// --- The kernel set in use ------------------------------------------------

// DETMATH_KERNELS names the set to use when it is compiled in and
// supported; otherwise the widest supported set is used. ctest runs this
// program once for each set the build contains, and once with a name that
// is none of them.
TEST(KernelSet, IsTheOneRequestedOrTheWidest) {
    const KernelTable* widest = detmath::kernel_tables().front();
    const KernelTable* requested = nullptr;
    const char* name = std::getenv("DETMATH_KERNELS");  // NOLINT(concurrency-mt-unsafe)
    for (const KernelTable* table : detmath::kernel_tables()) {
        if (table->supported()) {
            widest = table;
            if (name != nullptr && std::string_view(name) == table->name) {
                requested = table;
            }
        }
    }
    const KernelTable* expected = requested != nullptr ? requested : widest;
    EXPECT_STREQ(linalg_kernels(), expected->name);
    // And the same name on every later call.
    Vector v = {1, 2, 3, 4};
    vector_add_n(&v, &v, 1);
    EXPECT_STREQ(linalg_kernels(), expected->name);
}

#if defined(DETMATH_TEST_FORK)
// A process that forks while other threads make their first calls: the
// child must be able to make its own, every time. (With a lock or a guarded
// static in the choice, the child could wait for ever for a thread that it
// does not have.) Each attempt starts from a fresh process whose library has
// made no choice yet.
TEST(KernelSet, ForkDuringFirstCallsLeavesAWorkingChild) {
#if defined(DETMATH_TESTS_UNDER_EMULATOR)
    GTEST_SKIP() << "the emulator itself is not fork-safe with threads";
#endif
    constexpr int attempts = 100;
    const auto wait_for = [](pid_t pid) {
        // Up to ten seconds; a child still running then hangs.
        for (int waited = 0; waited < 10000; ++waited) {
            int status = 0;
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            usleep(1000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return false;
    };
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const pid_t fresh = fork();
        ASSERT_GE(fresh, 0);
        if (fresh == 0) {
            std::vector<std::thread> threads;
            threads.reserve(4);
            for (int t = 0; t < 4; ++t) {
                threads.emplace_back([] {
                    Vector v[4] = {};
                    Matrix m;
                    matrix_identity(&m);
                    vector_transform_n(v, 4, &m);
                    vector_add_n(v, v, 4);
                });
            }
            const pid_t child = fork();
            if (child == 0) {
                Vector v = {1, 2, 3, 4};
                vector_add_n(&v, &v, 1);
                _exit(v.w == 8.0F && linalg_kernels() != nullptr ? 0 : 1);
            }
            const bool finished = child > 0 && wait_for(child);
            for (std::thread& thread : threads) {
                thread.join();
            }
            _exit(finished ? 0 : 1);
        }
        ASSERT_TRUE(wait_for(fresh)) << "attempt " << attempt << ": a child did not finish";
    }
}
#endif

// The first call of an operation goes through a resolver that installs the
// chosen kernels and forwards its arguments. ctest runs each of these in a
// process of its own, so each resolver is the first call somewhere. Every
// operation of the list is called with the same arguments through its
// entry point and through the oracle (the scalar definition where the
// oracle has none), and must leave the same bits everywhere.
constexpr int first_call_count = 5;

// Every pointer argument gets an array of its own, every count is
// first_call_count and every float the same value.
struct Arguments {
    Vector vectors[4][first_call_count];
    Matrix matrices[4][first_call_count];
    float floats[4][first_call_count];
    Quat quat;
    float scalar;
    unsigned char result[sizeof(float) > sizeof(int) ? sizeof(float) : sizeof(int)];
};

Arguments first_call_arguments() {
    oracle::Inputs inputs(16);
    Arguments w{};
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < first_call_count; ++i) {
            w.vectors[k][i] = inputs.next_vector();
            w.matrices[k][i] = inputs.next_matrix();
            w.floats[k][i] = inputs.next_float();
        }
    }
    const Vector q = inputs.next_vector();
    w.quat = {q.x, q.y, q.z, q.w};
    w.scalar = inputs.next_float();
    return w;
}

template <typename T>
T argument(Arguments& w, int& slot) {
    if constexpr (std::is_same_v<T, int>) {
        return first_call_count;
    } else if constexpr (std::is_same_v<T, float>) {
        return w.scalar;
    } else if constexpr (std::is_same_v<T, const Quat*>) {
        return &w.quat;
    } else {
        using Pointee = std::remove_const_t<std::remove_pointer_t<T>>;
        const int own = slot++;
        if constexpr (std::is_same_v<Pointee, Vector>) {
            return w.vectors[own];
        } else if constexpr (std::is_same_v<Pointee, Matrix>) {
            return w.matrices[own];
        } else {
            static_assert(std::is_same_v<Pointee, float>, "an argument type with no array here");
            return w.floats[own];
        }
    }
}

template <auto Member, typename Result, typename... Args>
void call_with(const KernelTable& table, Arguments& w, Result (* /*member*/)(Args...)) {
    int slot = 0;
    // Braced, so the arguments are made in order and each array is its own.
    const std::tuple<Args...> args{argument<Args>(w, slot)...};
    if constexpr (std::is_void_v<Result>) {
        std::apply(table.*Member, args);
    } else {
        const Result result = std::apply(table.*Member, args);
        static_assert(sizeof result <= sizeof w.result);
        std::memcpy(w.result, &result, sizeof result);
    }
}

struct Operation {
    const char* entry_point;
    void (*call)(const KernelTable& table, Arguments& w);
    bool in_oracle;
};

// As GoogleTest names the parameter in its messages.
void PrintTo(const Operation& operation, std::ostream* out) { *out << operation.entry_point; }

template <auto Member>
void call_member(const KernelTable& table, Arguments& w) {
    call_with<Member>(table, w, KernelTable{}.*Member);
}

#define FIRST_CALL_OPERATION(member, entry_point, family) \
    Operation{#entry_point, call_member<&KernelTable::member>, tables::oracle.member != nullptr},
constexpr Operation operations[] = {DETMATH_KERNEL_OPERATIONS(FIRST_CALL_OPERATION)};
#undef FIRST_CALL_OPERATION

class FirstCall : public ::testing::TestWithParam<Operation> {};

TEST_P(FirstCall, MatchesOracle) {
    const Operation& operation = GetParam();
    Arguments through_entry = first_call_arguments();
    Arguments expected = through_entry;
    operation.call(tables::public_api, through_entry);
    operation.call(operation.in_oracle ? tables::oracle : *detmath::kernel_tables()[0], expected);
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < first_call_count; ++i) {
            EXPECT_TRUE(oracle::same_bits(through_entry.vectors[k][i], expected.vectors[k][i]))
                << k << ", " << i << ": " << oracle::describe(through_entry.vectors[k][i]);
            EXPECT_TRUE(oracle::same_bits(through_entry.matrices[k][i], expected.matrices[k][i]))
                << k << ", " << i << ": " << oracle::describe(through_entry.matrices[k][i]);
            EXPECT_TRUE(oracle::same_bits(through_entry.floats[k][i], expected.floats[k][i]))
                << k << ", " << i << ": " << through_entry.floats[k][i];
        }
    }
    EXPECT_EQ(std::memcmp(through_entry.result, expected.result, sizeof expected.result), 0);
}

std::string entry_point_of(const ::testing::TestParamInfo<Operation>& operation) {
    return operation.param.entry_point;
}

INSTANTIATE_TEST_SUITE_P(EveryEntryPoint, FirstCall, ::testing::ValuesIn(operations),
                         entry_point_of);

}  // namespace
