// Every instruction set compiled into this build, run directly (not only
// the one the dispatcher picks), against the oracle, bit for bit.
#include "kernels.h"
#include "oracle.h"
#include "storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using detmath::KernelTable;

// Sizes that cover empty arrays and every remainder of the wide kernels'
// unrolled loops: up to 16 vectors a step (four registers of four), then
// whole registers, then a part of one.
const std::vector<int> array_sizes = [] {
    std::vector<int> sizes;
    for (int count = 0; count <= 36; ++count) {
        sizes.push_back(count);
    }
    for (const int count : {47, 48, 49, 63, 64, 65, 130, 157}) {
        sizes.push_back(count);
    }
    return sizes;
}();

class Kernels : public ::testing::TestWithParam<const KernelTable*> {
  protected:
    void SetUp() override {
        if (!kernels().supported()) {
            GTEST_SKIP() << kernels().name << " is not supported by this CPU";
        }
    }
    static const KernelTable& kernels() { return *GetParam(); }
};

MisalignedArray<Vector> random_vectors(oracle::Inputs& inputs, int count) {
    MisalignedArray<Vector> vectors(count);
    for (int i = 0; i < count; ++i) {
        vectors[i] = inputs.next_vector();
    }
    return vectors;
}

MisalignedArray<Matrix> random_matrices(oracle::Inputs& inputs, int count) {
    MisalignedArray<Matrix> matrices(count);
    for (int i = 0; i < count; ++i) {
        matrices[i] = inputs.next_matrix();
    }
    return matrices;
}

template <typename T>
void expect_same(const T* actual, const T* expected, int count) {
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(oracle::same_bits(actual[i], expected[i]))
            << "element " << i << " of " << count << "\nactual:   " << oracle::describe(actual[i])
            << "\nexpected: " << oracle::describe(expected[i]);
    }
}

template <typename T>
std::vector<T> copy_of(const MisalignedArray<T>& array) {
    return std::vector<T>(array.data(), array.data() + array.size());
}

using TwoOperandKernel = void (*)(Vector*, const Vector*, int);
using ThreeOperandKernel = void (*)(Vector*, const Vector*, const Vector*, int);

struct TwoOperandCase {
    const char* name;
    TwoOperandKernel KernelTable::*kernel;
    TwoOperandKernel model;
};

struct ThreeOperandCase {
    const char* name;
    ThreeOperandKernel KernelTable::*kernel;
    ThreeOperandKernel model;
};

const TwoOperandCase two_operand_cases[] = {
    {"add_n", &KernelTable::add_n, oracle::add_n},
    // Catches a swapped operand order: the source minus the destination.
    {"sub_n", &KernelTable::sub_n, oracle::sub_n},
};

const ThreeOperandCase three_operand_cases[] = {
    {"add3_n", &KernelTable::add3_n, oracle::add3_n},
    // Catches a swapped operand order: the third argument minus the second.
    {"sub3_n", &KernelTable::sub3_n, oracle::sub3_n},
};

TEST_P(Kernels, TwoOperandArraysMatchOracle) {
    oracle::Inputs inputs(1);
    for (const TwoOperandCase& c : two_operand_cases) {
        for (const int count : array_sizes) {
            SCOPED_TRACE(testing::Message() << c.name << " count " << count);
            const auto src = random_vectors(inputs, count);
            auto dst = random_vectors(inputs, count);
            std::vector<Vector> expected = copy_of(dst);
            c.model(expected.data(), src.data(), count);
            (kernels().*c.kernel)(dst.data(), src.data(), count);
            expect_same(dst.data(), expected.data(), count);
        }
    }
}

TEST_P(Kernels, ThreeOperandArraysMatchOracleWithEveryAllowedAlias) {
    enum class Alias { none, dst_is_a, dst_is_b, a_is_b };
    oracle::Inputs inputs(2);
    for (const ThreeOperandCase& c : three_operand_cases) {
        for (const Alias alias : {Alias::none, Alias::dst_is_a, Alias::dst_is_b, Alias::a_is_b}) {
            for (const int count : array_sizes) {
                SCOPED_TRACE(testing::Message() << c.name << " alias " << static_cast<int>(alias)
                                                << " count " << count);
                auto a = random_vectors(inputs, count);
                auto b = random_vectors(inputs, count);
                auto dst = random_vectors(inputs, count);
                std::vector<Vector> model_a = copy_of(a);
                std::vector<Vector> model_b = copy_of(b);
                std::vector<Vector> model_dst = copy_of(dst);
                Vector* out = dst.data();
                const Vector* lhs = a.data();
                const Vector* rhs = b.data();
                Vector* model_out = model_dst.data();
                const Vector* model_lhs = model_a.data();
                const Vector* model_rhs = model_b.data();
                switch (alias) {
                    case Alias::none:
                        break;
                    case Alias::dst_is_a:
                        out = a.data();
                        model_out = model_a.data();
                        break;
                    case Alias::dst_is_b:
                        out = b.data();
                        model_out = model_b.data();
                        break;
                    case Alias::a_is_b:
                        lhs = rhs;
                        model_lhs = model_rhs;
                        break;
                }
                c.model(model_out, model_lhs, model_rhs, count);
                (kernels().*c.kernel)(out, lhs, rhs, count);
                expect_same(out, model_out, count);
            }
        }
    }
}

// Long three-operand arrays are written with non-temporal stores from the
// destination's first 64-byte boundary on, when its vectors are whole
// 16-byte blocks. Counts on both sides of the threshold, at every alignment
// the kernels tell apart, with the destination apart and as an operand.
TEST_P(Kernels, ThreeOperandArraysAroundTheStreamingThresholdMatchOracle) {
    oracle::Inputs inputs(10);
    const int threshold = detmath::streaming_min_count;
    const int longest = threshold + 37;
    const auto a_source = random_vectors(inputs, longest);
    const auto b_source = random_vectors(inputs, longest);
    for (const ThreeOperandCase& c : three_operand_cases) {
        for (const int count : {threshold - 1, threshold, longest}) {
            std::vector<Vector> model_a(a_source.data(), a_source.data() + count);
            const std::vector<Vector> model_b(b_source.data(), b_source.data() + count);
            std::vector<Vector> model_dst(static_cast<std::size_t>(count));
            c.model(model_dst.data(), model_a.data(), model_b.data(), count);
            for (const std::size_t offset :
                 {std::size_t{0}, std::size_t{16}, std::size_t{48}, std::size_t{4}}) {
                for (const bool dst_is_a : {false, true}) {
                    SCOPED_TRACE(testing::Message() << c.name << " count " << count << " offset "
                                                    << offset << " dst is a " << dst_is_a);
                    MisalignedArray<Vector> a(count, offset);
                    MisalignedArray<Vector> dst(count, offset);
                    std::copy_n(a_source.data(), count, a.data());
                    Vector* out = dst_is_a ? a.data() : dst.data();
                    (kernels().*c.kernel)(out, a.data(), b_source.data(), count);
                    ASSERT_NO_FATAL_FAILURE(expect_same(out, model_dst.data(), count));
                }
            }
        }
    }
}

TEST_P(Kernels, TransformMatchesOracleInPlaceAndApart) {
    oracle::Inputs inputs(3);
    for (int trial = 0; trial < 2000; ++trial) {
        const Matrix m = inputs.next_matrix();
        const Vector src = inputs.next_vector();
        Vector expected;
        oracle::transform(&expected, &src, &m);

        Vector apart;
        kernels().transform(&apart, &src, &m);
        ASSERT_TRUE(oracle::same_bits(apart, expected)) << oracle::describe(apart);

        Vector in_place = src;
        kernels().transform(&in_place, &in_place, &m);
        ASSERT_TRUE(oracle::same_bits(in_place, expected)) << oracle::describe(in_place);
    }
}

TEST_P(Kernels, TransformArrayMatchesOracle) {
    oracle::Inputs inputs(4);
    for (const int count : array_sizes) {
        SCOPED_TRACE(testing::Message() << "count " << count);
        const Matrix m = inputs.next_matrix();
        auto vecs = random_vectors(inputs, count);
        std::vector<Vector> expected = copy_of(vecs);
        oracle::transform_n(expected.data(), count, &m);
        kernels().transform_n(vecs.data(), count, &m);
        expect_same(vecs.data(), expected.data(), count);
    }
}

// The matrix lies inside the array, at every offset: each element must be
// transformed by the matrix as it was on entry, not by groups already
// overwritten.
TEST_P(Kernels, TransformArrayOverlappingItsMatrixUsesTheMatrixOnEntry) {
    oracle::Inputs inputs(5);
    constexpr int count = 40;
    for (int offset = 0; offset + 4 <= count; ++offset) {
        auto vecs = random_vectors(inputs, count);
        std::vector<Vector> expected = copy_of(vecs);
        oracle::transform_n(expected.data(), count,
                            reinterpret_cast<const Matrix*>(expected.data() + offset));
        kernels().transform_n(vecs.data(), count, reinterpret_cast<const Matrix*>(&vecs[offset]));
        ASSERT_NO_FATAL_FAILURE(expect_same(vecs.data(), expected.data(), count))
            << "offset " << offset;
    }
}

TEST_P(Kernels, MultiplyMatchesOracleIntoBAndApart) {
    oracle::Inputs inputs(6);
    for (int trial = 0; trial < 2000; ++trial) {
        const Matrix a = inputs.next_matrix();
        const Matrix b = inputs.next_matrix();
        Matrix expected;
        oracle::multiply(&expected, &a, &b);

        Matrix apart;
        kernels().multiply(&apart, &a, &b);
        ASSERT_TRUE(oracle::same_bits(apart, expected)) << oracle::describe(apart);

        Matrix into_b = b;
        kernels().multiply(&into_b, &a, &into_b);
        ASSERT_TRUE(oracle::same_bits(into_b, expected)) << oracle::describe(into_b);
    }
}

TEST_P(Kernels, MultiplyArrayMatchesOracle) {
    oracle::Inputs inputs(7);
    for (const int count : array_sizes) {
        SCOPED_TRACE(testing::Message() << "count " << count);
        const Matrix n = inputs.next_matrix();
        auto ms = random_matrices(inputs, count);
        std::vector<Matrix> expected = copy_of(ms);
        oracle::multiply_by_n(expected.data(), count, &n);
        kernels().multiply_by_n(ms.data(), count, &n);
        expect_same(ms.data(), expected.data(), count);
    }
}

// With n inside the array, the elements after it are multiplied by its
// updated value: n is read afresh for every element.
TEST_P(Kernels, MultiplyArrayReadsAMatrixInsideTheArrayAfresh) {
    oracle::Inputs inputs(8);
    constexpr int count = 12;
    for (int inside = 0; inside < count; ++inside) {
        auto ms = random_matrices(inputs, count);
        std::vector<Matrix> expected = copy_of(ms);
        oracle::multiply_by_n(expected.data(), count, expected.data() + inside);
        kernels().multiply_by_n(ms.data(), count, &ms[inside]);
        ASSERT_NO_FATAL_FAILURE(expect_same(ms.data(), expected.data(), count))
            << "n is element " << inside;
    }
}

TEST_P(Kernels, CountsOfZeroOrLessTouchNothing) {
    oracle::Inputs inputs(9);
    constexpr int capacity = 8;
    for (const int count : {0, -1, -4, INT_MIN}) {
        SCOPED_TRACE(testing::Message() << "count " << count);
        const auto a = random_vectors(inputs, capacity);
        auto dst = random_vectors(inputs, capacity);
        auto ms = random_matrices(inputs, capacity);
        const Matrix n = inputs.next_matrix();
        const std::vector<Vector> dst_before = copy_of(dst);
        const std::vector<Matrix> ms_before = copy_of(ms);

        kernels().add_n(dst.data(), a.data(), count);
        kernels().add3_n(dst.data(), a.data(), a.data(), count);
        kernels().sub_n(dst.data(), a.data(), count);
        kernels().sub3_n(dst.data(), a.data(), a.data(), count);
        kernels().transform_n(dst.data(), count, &n);
        kernels().multiply_by_n(ms.data(), count, &n);

        // Bytes, not values: a NaN must keep its payload too.
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
        EXPECT_EQ(std::memcmp(dst.data(), dst_before.data(), sizeof(Vector) * capacity), 0);
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
        EXPECT_EQ(std::memcmp(ms.data(), ms_before.data(), sizeof(Matrix) * capacity), 0);
    }
}

// Subnormal operands and results keep their exact values. This fails when
// the kernels flush them to zero, or when the test process itself runs with
// flush-to-zero (as start-up code linked in by -ffast-math arranges), which
// the oracle would not notice since it is flushed the same way.
TEST_P(Kernels, SubnormalOperandsAndResultsAreKept) {
    const auto from_bits = [](std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t w) {
        return Vector{std::bit_cast<float>(x), std::bit_cast<float>(y), std::bit_cast<float>(z),
                      std::bit_cast<float>(w)};
    };
    // Lanes: two smallest subnormals, two half-smallest normals, zero plus
    // a negative subnormal, smallest normal minus its half.
    const Vector a = from_bits(0x00000001U, 0x00400000U, 0x80000001U, 0x00800000U);
    const Vector b = from_bits(0x00000001U, 0x00400000U, 0x00000000U, 0x80400000U);
    Vector sum;
    kernels().add3_n(&sum, &a, &b, 1);
    const Vector expected_sum = from_bits(0x00000002U, 0x00800000U, 0x80000001U, 0x00400000U);
    EXPECT_TRUE(oracle::same_bits(sum, expected_sum)) << oracle::describe(sum);

    // Products that round into the subnormal range: 0.5 times the smallest
    // normal and times twice the smallest subnormal.
    Matrix m{};
    m.m[0][0] = std::bit_cast<float>(0x00800000U);
    m.m[0][1] = std::bit_cast<float>(0x00000002U);
    m.m[0][2] = std::bit_cast<float>(0x80800000U);
    const Vector half_x{0.5F, 0.0F, 0.0F, 0.0F};
    Vector product;
    kernels().transform(&product, &half_x, &m);
    const Vector expected_product = from_bits(0x00400000U, 0x00000001U, 0x80400000U, 0x00000000U);
    EXPECT_TRUE(oracle::same_bits(product, expected_product)) << oracle::describe(product);
}

INSTANTIATE_TEST_SUITE_P(AllPaths, Kernels, ::testing::ValuesIn(detmath::kernel_tables()),
                         [](const ::testing::TestParamInfo<const KernelTable*>& param) {
                             return std::string(param.param->name);
                         });

}  // namespace
