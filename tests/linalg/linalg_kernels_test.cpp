// SPDX-License-Identifier: MIT
// Every instruction set compiled into this build, run directly (not only
// the one the dispatcher picks), and the public entry points, against the
// oracle, bit for bit.
#include <detmath/quat.h>

#include "kernel/table.h"
#include "oracle.h"
#include "storage.h"
#include "tables.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <bit>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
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

// Where test arrays start past a 64-byte boundary: not even 16-byte aligned,
// on the boundary, and at the offsets of the usual large allocations, which
// the wide kernels peel to the next boundary.
constexpr std::size_t array_offsets[] = {4, 0, 16, 48};

// Every size at every offset.
std::vector<std::pair<int, std::size_t>> sizes_at_offsets() {
    std::vector<std::pair<int, std::size_t>> cases;
    for (const std::size_t offset : array_offsets) {
        for (const int count : array_sizes) {
            cases.emplace_back(count, offset);
        }
    }
    return cases;
}

class Kernels : public ::testing::TestWithParam<const KernelTable*> {
  protected:
    void SetUp() override {
        if (!kernels().supported()) {
            GTEST_SKIP() << kernels().name << " is not supported by this CPU";
        }
    }
    static const KernelTable& kernels() { return *GetParam(); }
};

MisalignedArray<Vector> random_vectors(oracle::Inputs& inputs, int count, std::size_t offset = 4) {
    MisalignedArray<Vector> vectors(count, offset);
    for (int i = 0; i < count; ++i) {
        vectors[i] = inputs.next_vector();
    }
    return vectors;
}

MisalignedArray<Matrix> random_matrices(oracle::Inputs& inputs, int count, std::size_t offset = 4) {
    MisalignedArray<Matrix> matrices(count, offset);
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
        for (const auto& [count, offset] : sizes_at_offsets()) {
            SCOPED_TRACE(testing::Message()
                         << c.name << " count " << count << " offset " << offset);
            const auto src = random_vectors(inputs, count);
            auto dst = random_vectors(inputs, count, offset);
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
            for (const auto& [count, offset] : sizes_at_offsets()) {
                SCOPED_TRACE(testing::Message() << c.name << " alias " << static_cast<int>(alias)
                                                << " count " << count << " offset " << offset);
                auto a = random_vectors(inputs, count, offset);
                auto b = random_vectors(inputs, count, offset);
                auto dst = random_vectors(inputs, count, offset);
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

// Arrays that every row works in. After a row has run through the kernels
// and through the oracle, both workspaces must have the same bits, so a
// write outside what the row names is caught too.
struct Workspace {
    static constexpr int capacity = 320;

    Workspace(oracle::Inputs& inputs, std::size_t offset)
        : vectors(random_vectors(inputs, capacity, offset)),
          matrices(random_matrices(inputs, capacity, offset)),
          scalars(random_floats(inputs, capacity, offset)) {}

    Vector* v(int i) { return &vectors[i]; }
    Matrix* ms(int i) { return &matrices[i]; }
    float* f(int i) { return &scalars[i]; }
    // The four vectors from v(first) on, read as one matrix.
    const Matrix* matrix_in_vectors(int first) {
        return reinterpret_cast<const Matrix*>(&vectors[first]);
    }
    // The vector v(i) read as a quaternion.
    const Quat* quat_in_vectors(int i) { return reinterpret_cast<const Quat*>(&vectors[i]); }

    static MisalignedArray<float> random_floats(oracle::Inputs& inputs, int count,
                                                std::size_t offset) {
        MisalignedArray<float> values(count, offset);
        for (int i = 0; i < count; ++i) {
            values[i] = inputs.next_float();
        }
        return values;
    }
    // The vector `floats` floats (which may be negative) after v(first).
    Vector* v_shifted(int first, int floats) {
        return reinterpret_cast<Vector*>(reinterpret_cast<std::byte*>(v(first)) +
                                         static_cast<std::ptrdiff_t>(floats) * 4);
    }
    // The matrix `floats` floats (which may be negative) after ms(first).
    Matrix* ms_shifted(int first, int floats) {
        return reinterpret_cast<Matrix*>(reinterpret_cast<std::byte*>(ms(first)) +
                                         static_cast<std::ptrdiff_t>(floats) * 4);
    }

    MisalignedArray<Vector> vectors;
    MisalignedArray<Matrix> matrices;
    MisalignedArray<float> scalars;
    // What an operation with a result returned.
    int result = 0;
};

void expect_same(const Workspace& actual, const Workspace& expected) {
    expect_same(actual.vectors.data(), expected.vectors.data(), Workspace::capacity);
    expect_same(actual.matrices.data(), expected.matrices.data(), Workspace::capacity);
    expect_same(actual.scalars.data(), expected.scalars.data(), Workspace::capacity);
    EXPECT_EQ(actual.result, expected.result);
}

std::vector<int> up_to(int last) {
    std::vector<int> values;
    for (int i = 0; i <= last; ++i) {
        values.push_back(i);
    }
    return values;
}

struct WorkspaceCase {
    const char* name;
    // Runs the operation through `table` in `w` with the row's parameter:
    // an element count, an offset, or only a trial number.
    void (*run)(const KernelTable& table, Workspace& w, int parameter);
    std::vector<int> parameters;
};

// The transforms and products with every aliasing the interface allows:
// apart, in place, over an array, and overlapping their matrix.
const WorkspaceCase matrix_cases[] = {
    {"transform apart",
     [](const KernelTable& t, Workspace& w, int i) { t.transform(w.v(1), w.v(0), w.ms(i)); },
     up_to(150)},
    {"transform in place",
     [](const KernelTable& t, Workspace& w, int i) { t.transform(w.v(0), w.v(0), w.ms(i)); },
     up_to(150)},
    {"transform_n",
     [](const KernelTable& t, Workspace& w, int count) { t.transform_n(w.v(0), count, w.ms(0)); },
     array_sizes},
    // Every element transformed by the matrix as it was on entry, not by
    // groups already overwritten.
    {"transform_n over its own matrix",
     [](const KernelTable& t, Workspace& w, int offset) {
         t.transform_n(w.v(0), 40, w.matrix_in_vectors(offset));
     },
     up_to(36)},
    {"multiply apart",
     [](const KernelTable& t, Workspace& w, int i) {
         t.multiply(w.ms(0), w.ms(i + 1), w.ms(i + 2));
     },
     up_to(150)},
    {"multiply into b",
     [](const KernelTable& t, Workspace& w, int i) {
         t.multiply(w.ms(i + 1), w.ms(i), w.ms(i + 1));
     },
     up_to(150)},
    {"multiply_by_n",
     [](const KernelTable& t, Workspace& w, int count) {
         t.multiply_by_n(w.ms(0), count, w.ms(count + 1));
     },
     array_sizes},
    // n inside the array: the elements after it are multiplied by its
    // updated value, since n is read afresh for every element.
    {"multiply_by_n by an element of the array",
     [](const KernelTable& t, Workspace& w, int inside) {
         t.multiply_by_n(w.ms(0), 12, w.ms(inside));
     },
     up_to(11)},
};

// The geometry array forms and the inverse, with every aliasing they
// allow (cross products overlapping at an offset are among the overlap
// cases below).
constexpr int rotated_count = 40;
const WorkspaceCase geometry_cases[] = {
    {"scale_n",
     [](const KernelTable& t, Workspace& w, int count) {
         t.scale_n(w.v(0), count, *w.f(Workspace::capacity - 1));
     },
     array_sizes},
    {"normalize3_n",
     [](const KernelTable& t, Workspace& w, int count) { t.normalize3_n(w.v(0), count); },
     array_sizes},
    {"dot3_n",
     [](const KernelTable& t, Workspace& w, int count) { t.dot3_n(w.f(0), w.v(0), w.v(2), count); },
     array_sizes},
    {"dot3_n, a is b",
     [](const KernelTable& t, Workspace& w, int count) { t.dot3_n(w.f(1), w.v(0), w.v(0), count); },
     array_sizes},
    {"cross3_n apart",
     [](const KernelTable& t, Workspace& w, int count) {
         t.cross3_n(w.v(106), w.v(0), w.v(53), count);
     },
     up_to(53)},
    {"cross3_n, dst is a",
     [](const KernelTable& t, Workspace& w, int count) {
         t.cross3_n(w.v(0), w.v(0), w.v(80), count);
     },
     up_to(80)},
    {"cross3_n, dst is b",
     [](const KernelTable& t, Workspace& w, int count) {
         t.cross3_n(w.v(80), w.v(0), w.v(80), count);
     },
     up_to(80)},
    {"cross3_n, one array",
     [](const KernelTable& t, Workspace& w, int count) {
         t.cross3_n(w.v(0), w.v(0), w.v(0), count);
     },
     array_sizes},
    {"quat_rotate_n",
     [](const KernelTable& t, Workspace& w, int count) {
         t.quat_rotate_n(w.v(0), count, w.quat_in_vectors(Workspace::capacity - 1));
     },
     array_sizes},
    // Every element rotated by the quaternion as it was on entry.
    {"quat_rotate_n by an element of the array",
     [](const KernelTable& t, Workspace& w, int inside) {
         t.quat_rotate_n(w.v(0), rotated_count, w.quat_in_vectors(inside));
     },
     up_to(rotated_count - 1)},
    {"inverse apart",
     [](const KernelTable& t, Workspace& w, int i) { w.result = t.inverse(w.ms(0), w.ms(i + 1)); },
     up_to(150)},
    {"inverse in place",
     [](const KernelTable& t, Workspace& w, int i) { w.result = t.inverse(w.ms(i), w.ms(i)); },
     up_to(150)},
};

// The conventional arithmetic, minimum, maximum and clamp over arrays and
// the array inverse, with every aliasing they allow. The inverse's ok flags
// go into the scalars, as bytes.
unsigned char* ok_flags(Workspace& w) { return reinterpret_cast<unsigned char*>(w.f(0)); }

const WorkspaceCase arithmetic_cases[] = {
    {"madd_n",
     [](const KernelTable& t, Workspace& w, int count) {
         t.madd_n(w.v(0), w.v(160), *w.f(Workspace::capacity - 1), count);
     },
     array_sizes},
    {"madd_n, b is dst",
     [](const KernelTable& t, Workspace& w, int count) {
         t.madd_n(w.v(0), w.v(0), *w.f(Workspace::capacity - 1), count);
     },
     array_sizes},
    {"offset_n",
     [](const KernelTable& t, Workspace& w, int count) {
         t.offset_n(w.v(0), count, w.v(Workspace::capacity - 1));
     },
     array_sizes},
    // Every element offset by d as it was on entry.
    {"offset_n by an element of the array",
     [](const KernelTable& t, Workspace& w, int inside) { t.offset_n(w.v(0), 40, w.v(inside)); },
     up_to(39)},
    {"min_n apart",
     [](const KernelTable& t, Workspace& w, int count) {
         t.min_n(w.v(0), w.v(160), w.v(161), count);
     },
     array_sizes},
    {"min_n, dst is a",
     [](const KernelTable& t, Workspace& w, int count) {
         t.min_n(w.v(0), w.v(0), w.v(160), count);
     },
     array_sizes},
    {"max_n, dst is b",
     [](const KernelTable& t, Workspace& w, int count) {
         t.max_n(w.v(160), w.v(0), w.v(160), count);
     },
     array_sizes},
    {"max_n, one array",
     [](const KernelTable& t, Workspace& w, int count) { t.max_n(w.v(0), w.v(0), w.v(0), count); },
     array_sizes},
    {"clamp_n",
     [](const KernelTable& t, Workspace& w, int count) {
         t.clamp_n(w.v(0), count, w.v(Workspace::capacity - 2), w.v(Workspace::capacity - 1));
     },
     array_sizes},
    // lo and hi as they were on entry.
    {"clamp_n by elements of the array",
     [](const KernelTable& t, Workspace& w, int inside) {
         t.clamp_n(w.v(0), 40, w.v(inside), w.v(inside + 1));
     },
     up_to(38)},
    {"inverse_n apart",
     [](const KernelTable& t, Workspace& w, int count) {
         w.result = t.inverse_n(w.ms(0), w.ms(160), count, ok_flags(w));
     },
     array_sizes},
    {"inverse_n in place",
     [](const KernelTable& t, Workspace& w, int count) {
         w.result = t.inverse_n(w.ms(0), w.ms(0), count, ok_flags(w));
     },
     array_sizes},
    {"inverse_n without flags",
     [](const KernelTable& t, Workspace& w, int count) {
         w.result = t.inverse_n(w.ms(1), w.ms(0), count, nullptr);
     },
     array_sizes},
};

void expect_cases_match_oracle(const KernelTable& kernels, std::span<const WorkspaceCase> cases,
                               std::uint64_t seed,
                               oracle::Inputs::Mix mix = oracle::Inputs::Mix::ordinary) {
    oracle::Inputs inputs(seed, mix);
    for (const WorkspaceCase& c : cases) {
        for (const std::size_t offset : array_offsets) {
            for (const int parameter : c.parameters) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", parameter " << parameter << ", offset " << offset);
                Workspace actual(inputs, offset);
                Workspace expected = actual;
                c.run(kernels, actual, parameter);
                c.run(tables::oracle, expected, parameter);
                ASSERT_NO_FATAL_FAILURE(expect_same(actual, expected));
            }
        }
    }
}

TEST_P(Kernels, TransformsAndProductsMatchOracleWithEveryAllowedAlias) {
    expect_cases_match_oracle(kernels(), matrix_cases, 3);
}

TEST_P(Kernels, GeometryMatchesOracleWithEveryAllowedAlias) {
    expect_cases_match_oracle(kernels(), geometry_cases, 4);
}

TEST_P(Kernels, ArithmeticMatchesOracleWithEveryAllowedAlias) {
    expect_cases_match_oracle(kernels(), arithmetic_cases, 5);
}

// Shifts of up to 17 vectors either way, in floats, so that whole and
// partial vectors, and every step of the widest kernels, are covered.
std::vector<int> shifts(int floats) {
    std::vector<int> values;
    for (int shift = -floats; shift <= floats; ++shift) {
        if (shift != 0) {
            values.push_back(shift);
        }
    }
    return values;
}

constexpr int overlap_count = 40;

// Arrays that overlap at an offset: every kernel set must give what doing
// element 0, 1, 2, ... in turn gives (the oracle does exactly that). The
// parameter is how many floats the destination starts after the operand
// (before it, when negative).
const WorkspaceCase overlap_cases[] = {
    {"add_n, dst against src",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.add_n(w.v_shifted(80, shift), w.v(80), overlap_count);
     },
     shifts(68)},
    {"sub_n, dst against src",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.sub_n(w.v_shifted(80, shift), w.v(80), overlap_count);
     },
     shifts(68)},
    {"add3_n, dst against a",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.add3_n(w.v_shifted(80, shift), w.v(80), w.v(200), overlap_count);
     },
     shifts(68)},
    {"add3_n, dst against b",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.add3_n(w.v_shifted(80, shift), w.v(200), w.v(80), overlap_count);
     },
     shifts(68)},
    {"sub3_n, dst against a",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.sub3_n(w.v_shifted(80, shift), w.v(80), w.v(200), overlap_count);
     },
     shifts(68)},
    {"sub3_n, dst against b",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.sub3_n(w.v_shifted(80, shift), w.v(200), w.v(80), overlap_count);
     },
     shifts(68)},
    // Group i is stored before group i+1 is computed, from a and group i of
    // b as they are then: with dst ahead of an operand, later groups read
    // stored ones, at any float offset. dst = a + 4 floats once differed
    // by path (the scalar kernel read a once on entry), and dst one group
    // past b by compiler (32-bit x86). (dst must not be a itself.)
    {"multiply, dst against b",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.multiply(w.ms_shifted(10, shift), w.ms(20), w.ms(10));
     },
     shifts(15)},
    {"multiply, dst against a",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.multiply(w.ms_shifted(10, shift), w.ms(10), w.ms(20));
     },
     shifts(15)},
    {"multiply, dst against both, a is b",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.multiply(w.ms_shifted(10, shift), w.ms(10), w.ms(10));
     },
     shifts(15)},
    {"cross3_n, dst against a",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.cross3_n(w.v_shifted(80, shift), w.v(80), w.v(200), overlap_count);
     },
     shifts(68)},
    {"cross3_n, dst against b",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.cross3_n(w.v_shifted(80, shift), w.v(200), w.v(80), overlap_count);
     },
     shifts(68)},
    {"multiply_by_n, n across two elements",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.multiply_by_n(w.ms(0), 12, w.ms_shifted(4, shift));
     },
     shifts(60)},
    {"madd_n, dst against b",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.madd_n(w.v_shifted(80, shift), w.v(80), 0.75F, overlap_count);
     },
     shifts(68)},
    {"min_n, dst against a",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.min_n(w.v_shifted(80, shift), w.v(80), w.v(200), overlap_count);
     },
     shifts(68)},
    {"max_n, dst against b",
     [](const KernelTable& t, Workspace& w, int shift) {
         t.max_n(w.v_shifted(80, shift), w.v(200), w.v(80), overlap_count);
     },
     shifts(68)},
    // Each matrix inverted whole before it is stored, in turn.
    {"inverse_n, dst against src",
     [](const KernelTable& t, Workspace& w, int shift) {
         w.result = t.inverse_n(w.ms_shifted(40, shift), w.ms(40), 20, ok_flags(w));
     },
     shifts(68)},
};

TEST_P(Kernels, OverlappingArraysGiveTheElementInTurnResult) {
    expect_cases_match_oracle(kernels(), overlap_cases, 17);
}

// Inputs made of NaNs of every kind, infinities and zeros: every NaN that
// an operation computes is 0x7FC00000, on every path, bit for bit like the
// oracle, and a NaN that is only read keeps its bits.
TEST_P(Kernels, ComputedNaNsAreCanonical) {
    std::vector<WorkspaceCase> cases(std::begin(matrix_cases), std::end(matrix_cases));
    cases.insert(cases.end(), std::begin(overlap_cases), std::end(overlap_cases));
    cases.insert(cases.end(), std::begin(geometry_cases), std::end(geometry_cases));
    cases.insert(cases.end(), std::begin(arithmetic_cases), std::end(arithmetic_cases));
    const WorkspaceCase elementwise_cases[] = {
        {"add_n", [](const KernelTable& t, Workspace& w, int n) { t.add_n(w.v(0), w.v(160), n); },
         array_sizes},
        {"sub3_n",
         [](const KernelTable& t, Workspace& w, int n) { t.sub3_n(w.v(0), w.v(160), w.v(0), n); },
         array_sizes},
    };
    cases.insert(cases.end(), std::begin(elementwise_cases), std::end(elementwise_cases));
    expect_cases_match_oracle(kernels(), cases, 23, oracle::Inputs::Mix::specials);
}

// The operations with operands of their own, each in place on dst with
// src as its other array: the multiply-add and the offset under the watch,
// the minimum, maximum and clamp with results canonical as they are made.
struct InPlaceCase {
    const char* name;
    void (*kernel)(const KernelTable& t, Vector* dst, const Vector* src, int count);
    void (*model)(Vector* dst, const Vector* src, int count);
};

constexpr Vector in_place_offset = {0.5F, -2.0F, 3e38F, -0.0F};
constexpr Vector in_place_lo = {-1.0F, -0.0F, 0.25F, -3e38F};
constexpr Vector in_place_hi = {1.0F, 0.0F, 4.0F, 3e38F};

const InPlaceCase in_place_cases[] = {
    {"madd_n",
     [](const KernelTable& t, Vector* dst, const Vector* src, int n) {
         t.madd_n(dst, src, -0.75F, n);
     },
     [](Vector* dst, const Vector* src, int n) { oracle::madd_n(dst, src, -0.75F, n); }},
    {"offset_n",
     [](const KernelTable& t, Vector* dst, const Vector* /*src*/, int n) {
         t.offset_n(dst, n, &in_place_offset);
     },
     [](Vector* dst, const Vector* /*src*/, int n) { oracle::offset_n(dst, n, &in_place_offset); }},
    {"min_n",
     [](const KernelTable& t, Vector* dst, const Vector* src, int n) { t.min_n(dst, dst, src, n); },
     [](Vector* dst, const Vector* src, int n) { oracle::min_n(dst, dst, src, n); }},
    {"max_n",
     [](const KernelTable& t, Vector* dst, const Vector* src, int n) { t.max_n(dst, src, dst, n); },
     [](Vector* dst, const Vector* src, int n) { oracle::max_n(dst, src, dst, n); }},
    {"clamp_n",
     [](const KernelTable& t, Vector* dst, const Vector* /*src*/, int n) {
         t.clamp_n(dst, n, &in_place_lo, &in_place_hi);
     },
     [](Vector* dst, const Vector* /*src*/, int n) {
         oracle::clamp_n(dst, n, &in_place_lo, &in_place_hi);
     }},
};

// The wide loops watch for NaN results in blocks that double in length;
// the first block that sees one is repaired in place and every later result
// is made canonical as it is stored. A NaN (with a payload) placed in the
// first block, on either side of a block's end, in the tail, and a second
// one after it: every path stores the oracle's bits, whichever way each
// element went.
TEST_P(Kernels, ANaNFirstSeenLateInAnArrayIsCanonical) {
    const auto payload_nan = std::bit_cast<float>(0x7FA12345U);
    constexpr int count = 403;
    const int first_nan_at[] = {0, 31, 32, 95, 96, 223, 224, 400, 402};
    const KernelTable& t = kernels();
    oracle::Inputs inputs(29);
    const std::vector<Vector> ordinary_vectors = [&] {
        std::vector<Vector> v(2 * static_cast<std::size_t>(count));
        for (Vector& each : v) {
            each = inputs.next_vector();
        }
        return v;
    }();
    const Matrix m = inputs.next_matrix();
    for (const int at : first_nan_at) {
        SCOPED_TRACE(at);
        const int later = at + 7 < count ? at + 7 : at;
        std::vector<Vector> values = ordinary_vectors;
        values[static_cast<std::size_t>(at)].y = payload_nan;
        values[static_cast<std::size_t>(later)].w = payload_nan;
        const Vector* src = values.data() + count;
        {
            MisalignedArray<Vector> actual(count, 16);
            std::copy(values.begin(), values.begin() + count, actual.data());
            std::vector<Vector> expected(values.begin(), values.begin() + count);
            t.transform_n(actual.data(), count, &m);
            oracle::transform_n(expected.data(), count, &m);
            expect_same(actual.data(), expected.data(), count);
        }
        for (const TwoOperandCase& c : two_operand_cases) {
            SCOPED_TRACE(c.name);
            MisalignedArray<Vector> actual(count, 16);
            std::copy(values.begin(), values.begin() + count, actual.data());
            std::vector<Vector> expected(values.begin(), values.begin() + count);
            (t.*c.kernel)(actual.data(), src, count);
            c.model(expected.data(), src, count);
            expect_same(actual.data(), expected.data(), count);
        }
        for (const ThreeOperandCase& c : three_operand_cases) {
            SCOPED_TRACE(c.name);
            MisalignedArray<Vector> actual(count, 16);
            std::vector<Vector> expected(static_cast<std::size_t>(count));
            (t.*c.kernel)(actual.data(), values.data(), src, count);
            c.model(expected.data(), values.data(), src, count);
            expect_same(actual.data(), expected.data(), count);
        }
        for (const InPlaceCase& c : in_place_cases) {
            SCOPED_TRACE(c.name);
            MisalignedArray<Vector> actual(count, 16);
            std::copy(values.begin(), values.begin() + count, actual.data());
            std::vector<Vector> expected(values.begin(), values.begin() + count);
            c.kernel(t, actual.data(), src, count);
            c.model(expected.data(), src, count);
            expect_same(actual.data(), expected.data(), count);
        }
    }
    constexpr int matrices = 130;
    for (const int at : {0, 31, 32, 95, 96, 129}) {
        SCOPED_TRACE(at);
        MisalignedArray<Matrix> actual = random_matrices(inputs, matrices, 16);
        actual[at].m[1][2] = payload_nan;
        actual[at + 1 < matrices ? at + 1 : at].m[3][0] = payload_nan;
        std::vector<Matrix> expected = copy_of(actual);
        t.multiply_by_n(actual.data(), matrices, &m);
        oracle::multiply_by_n(expected.data(), matrices, &m);
        expect_same(actual.data(), expected.data(), matrices);
    }
}

// Matrices that random inputs seldom give, each inverted apart and in place
// on every path, bit for bit like the oracle, a refused one leaving dst as
// it was.
TEST_P(Kernels, InverseOfChosenMatricesMatchesOracle) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* why;
        Matrix m;
        int nan_lanes;  // computed NaNs the result must hold
    } cases[] = {
        // Two cofactor products overflow to +inf and meet in one sum.
        {"inf - inf in a cofactor, finite determinant",
         {{{0x1p60F, 0x1p100F, 1, 0x1p-60F},
           {2, 2, 0, 2},
           {0, 1, 0, 0},
           {0x1p100F, 0x1p-60F, -0x1p60F, 0x1p60F}}},
         1},
        {"subnormal determinant",
         {{{0x1p-36F, 0, 0, 0}, {0, 0x1p-36F, 0, 0}, {0, 0, 0x1p-36F, 0}, {0, 0, 0, 0x1p-36F}}},
         0},
        {"subnormal elements",
         {{{1, 0x1p-140F, 0, 0}, {-0x1p-149F, 1, 0, 0}, {0, 0, 2, 0x1p-130F}, {0, 0, 0, 0.5F}}},
         0},
        {"negative zeros and exact cancellations",
         {{{1, -0.0F, 0, 0}, {0, -1, 0, 0}, {-0.0F, 0, 2, -0.0F}, {3, 3, 0, 0.5F}}},
         0},
        {"zero determinant", {{{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 5}, {3, 0, 1, 1}}}, 0},
        {"determinant overflows",
         {{{1e20F, 0, 0, 0}, {0, 1e20F, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
         0},
        {"an infinite element", {{{1, 0, 0, 0}, {0, inf, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, 0},
        {"a NaN element", {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, nan, 0}, {0, 0, 0, 1}}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Matrix expected;
        std::memset(&expected, 0x5A, sizeof expected);
        Matrix apart = expected;
        const int expected_result = oracle::inverse(&expected, &c.m);
        EXPECT_EQ(kernels().inverse(&apart, &c.m), expected_result);
        EXPECT_TRUE(oracle::same_bits(apart, expected)) << oracle::describe(apart);
        Matrix in_place = c.m;
        Matrix expected_in_place = c.m;
        EXPECT_EQ(kernels().inverse(&in_place, &in_place),
                  oracle::inverse(&expected_in_place, &expected_in_place));
        EXPECT_TRUE(oracle::same_bits(in_place, expected_in_place)) << oracle::describe(in_place);
        int canonical_lanes = 0;
        for (const auto& group : apart.m) {
            canonical_lanes +=
                static_cast<int>(std::count_if(std::begin(group), std::end(group), [](float f) {
                    return std::bit_cast<std::uint32_t>(f) == 0x7FC00000U;
                }));
        }
        EXPECT_EQ(canonical_lanes, c.nan_lanes);
    }
}

// Invertible and refused matrices mixed in one array, at every position of
// the widest kernels' groups of matrices and in the part after the last
// group: each refused one leaves its destination as it was and its flag 0,
// the others are the oracle's inverses.
TEST_P(Kernels, InverseArrayRefusesMatrixByMatrix) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr int count = 37;
    oracle::Inputs inputs(31);
    std::vector<Matrix> src(count);
    for (int i = 0; i < count; ++i) {
        Matrix m = inputs.next_matrix();
        switch (i % 6) {
            case 1:  // singular: two equal groups
                std::memcpy(m.m[2], m.m[0], sizeof m.m[0]);
                break;
            case 3:
                m.m[1][2] = nan;
                break;
            case 4:
                m.m[3][0] = inf;
                break;
            default:  // safely invertible
                for (int k = 0; k < 4; ++k) {
                    m.m[k][k] = 4.0F + static_cast<float>(k);
                }
                for (auto& group : m.m) {
                    for (float& element : group) {
                        element = std::isfinite(element) ? std::fmod(element, 1.0F) : 0.5F;
                    }
                }
                break;
        }
        src[static_cast<std::size_t>(i)] = m;
    }
    for (const bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "in place" : "apart");
        std::vector<Matrix> actual(count);
        std::memset(actual.data(), 0x5A, sizeof(Matrix) * count);
        if (in_place) {
            actual = src;
        }
        std::vector<Matrix> expected = actual;
        unsigned char actual_ok[count];
        unsigned char expected_ok[count];
        std::memset(actual_ok, 7, sizeof actual_ok);
        std::memset(expected_ok, 7, sizeof expected_ok);
        const int inverted = kernels().inverse_n(
            actual.data(), in_place ? actual.data() : src.data(), count, actual_ok);
        const int expected_inverted = oracle::inverse_n(
            expected.data(), in_place ? expected.data() : src.data(), count, expected_ok);
        EXPECT_EQ(inverted, expected_inverted);
        EXPECT_LT(inverted, count);
        EXPECT_GT(inverted, 0);
        EXPECT_EQ(std::memcmp(actual_ok, expected_ok, sizeof actual_ok), 0);
        expect_same(actual.data(), expected.data(), count);
    }
}

// The rule of vector_min and vector_max, written out: NaN if either is a
// NaN (any payload, quiet or signalling), -0 below +0, and otherwise the
// order of the numbers, subnormals and infinities included. The expected
// bits are given here, not taken from the oracle, so that a mistake the two
// share still shows.
TEST_P(Kernels, MinimumAndMaximumFollowOneRule) {
    struct Pair {
        std::uint32_t a;
        std::uint32_t b;
        std::uint32_t min;
        std::uint32_t max;
    };
    constexpr std::uint32_t canonical = 0x7FC00000U;
    const Pair pairs[] = {
        {0x00000000U, 0x80000000U, 0x80000000U, 0x00000000U},  // +0, -0
        {0x80000000U, 0x00000000U, 0x80000000U, 0x00000000U},  // -0, +0
        {0x80000000U, 0x80000000U, 0x80000000U, 0x80000000U},
        {0x3F800000U, 0x7FC01234U, canonical, canonical},      // 1, NaN with a payload
        {0xFFC00000U, 0x3F800000U, canonical, canonical},      // negative NaN, 1
        {0x7F800001U, 0x00000000U, canonical, canonical},      // signalling NaN, +0
        {0x7F800000U, 0xFF800000U, 0xFF800000U, 0x7F800000U},  // +inf, -inf
        {0x00000001U, 0x80000001U, 0x80000001U, 0x00000001U},  // subnormals
        {0x00000002U, 0x00000001U, 0x00000001U, 0x00000002U},
        {0xBF800000U, 0xC0000000U, 0xC0000000U, 0xBF800000U},  // -1, -2
        {0x3F800000U, 0x40000000U, 0x3F800000U, 0x40000000U},  // 1, 2
        {0x7F7FFFFFU, 0x7F800000U, 0x7F7FFFFFU, 0x7F800000U},  // largest, +inf
    };
    const auto f = [](std::uint32_t bits) { return std::bit_cast<float>(bits); };
    std::vector<Vector> a;
    std::vector<Vector> b;
    std::vector<Vector> expected_min;
    std::vector<Vector> expected_max;
    // Each pair in each lane of its own vector, and again with the operands
    // swapped lane by lane: the rule does not depend on the order.
    for (const Pair& p : pairs) {
        for (int lane = 0; lane < 4; ++lane) {
            float lanes[4][4] = {{1, 2, 3, 4}, {4, 3, 2, 1}, {1, 2, 2, 1}, {4, 3, 3, 4}};
            lanes[0][lane] = f(p.a);
            lanes[1][lane] = f(p.b);
            lanes[2][lane] = f(p.min);
            lanes[3][lane] = f(p.max);
            a.push_back({lanes[0][0], lanes[0][1], lanes[0][2], lanes[0][3]});
            b.push_back({lanes[1][0], lanes[1][1], lanes[1][2], lanes[1][3]});
            expected_min.push_back({lanes[2][0], lanes[2][1], lanes[2][2], lanes[2][3]});
            expected_max.push_back({lanes[3][0], lanes[3][1], lanes[3][2], lanes[3][3]});
        }
    }
    const int count = static_cast<int>(a.size());
    std::vector<Vector> out[5];
    for (std::vector<Vector>& o : out) {
        o.resize(a.size());
    }
    // Compares and copies only: nothing raised, not even by the signalling
    // NaN, so that a caller with FE_INVALID unmasked does not trap.
    const Vector lo = {-1.0F, f(0x7F800001U), 0.0F, -0.0F};
    const Vector hi = {1.0F, 2.0F, f(0xFFC00001U), 0.0F};
    std::feclearexcept(FE_ALL_EXCEPT);
    kernels().min_n(out[0].data(), a.data(), b.data(), count);
    kernels().min_n(out[1].data(), b.data(), a.data(), count);
    kernels().max_n(out[2].data(), a.data(), b.data(), count);
    kernels().max_n(out[3].data(), b.data(), a.data(), count);
    out[4] = a;
    kernels().clamp_n(out[4].data(), count, &lo, &hi);
#if defined(FE_INVALID) && defined(FE_DIVBYZERO) && defined(FE_OVERFLOW)
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
#endif
    expect_same(out[0].data(), expected_min.data(), count);
    expect_same(out[1].data(), expected_min.data(), count);
    expect_same(out[2].data(), expected_max.data(), count);
    expect_same(out[3].data(), expected_max.data(), count);
    std::vector<Vector> clamped = a;
    oracle::clamp_n(clamped.data(), count, &lo, &hi);
    expect_same(out[4].data(), clamped.data(), count);
}

#if defined(FE_INVALID) && defined(FE_DIVBYZERO) && defined(FE_OVERFLOW)
// The library's own work raises nothing that the documented arithmetic on
// the caller's values would not, so that a caller with these exceptions
// unmasked does not trap: refused matrices are never divided by their zero
// determinant, the lanes after the last matrix or vector are computed on
// values that raise nothing, and the NaN watch over results that are large
// but finite does not overflow.
TEST_P(Kernels, ArraysRaiseNothingTheirArithmeticDoesNot) {
    constexpr int count = 11;
    std::vector<Matrix> matrices(count);
    for (int i = 0; i < count; ++i) {
        Matrix m{};
        if (i % 3 != 0) {  // the others stay zero: refused
            for (int k = 0; k < 4; ++k) {
                m.m[k][k] = static_cast<float>(1 + i % 4);
            }
        }
        matrices[static_cast<std::size_t>(i)] = m;
    }
    std::vector<Matrix> inverses(count);
    const float large = 3e38F;
    std::vector<Vector> big(37, Vector{large, -large, large, -large});
    const std::vector<Vector> zeros(37, Vector{0, 0, 0, 0});
    const Vector none = {0, 0, 0, 0};
    std::feclearexcept(FE_ALL_EXCEPT);
    const int inverted = kernels().inverse_n(inverses.data(), matrices.data(), count, nullptr);
    kernels().madd_n(big.data(), zeros.data(), 1.0F, 37);
    kernels().offset_n(big.data(), 37, &none);
    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    EXPECT_EQ(inverted, 7);
    EXPECT_EQ(raised & FE_INVALID, 0);
    EXPECT_EQ(raised & FE_DIVBYZERO, 0);
    EXPECT_EQ(raised & FE_OVERFLOW, 0);
}
#endif

// Every array operation with a count of zero or less leaves every array
// byte for byte as it was, its operands included.
TEST_P(Kernels, CountsOfZeroOrLessTouchNothing) {
    struct Operation {
        const char* name;
        void (*call)(const KernelTable&, Workspace&, int count);
    };
    const Operation operations[] = {
        {"add_n", [](const KernelTable& t, Workspace& w, int n) { t.add_n(w.v(0), w.v(8), n); }},
        {"add3_n",
         [](const KernelTable& t, Workspace& w, int n) { t.add3_n(w.v(0), w.v(8), w.v(16), n); }},
        {"sub_n", [](const KernelTable& t, Workspace& w, int n) { t.sub_n(w.v(0), w.v(8), n); }},
        {"sub3_n",
         [](const KernelTable& t, Workspace& w, int n) { t.sub3_n(w.v(0), w.v(8), w.v(16), n); }},
        {"transform_n",
         [](const KernelTable& t, Workspace& w, int n) { t.transform_n(w.v(0), n, w.ms(9)); }},
        {"multiply_by_n",
         [](const KernelTable& t, Workspace& w, int n) { t.multiply_by_n(w.ms(0), n, w.ms(9)); }},
        {"scale_n", [](const KernelTable& t, Workspace& w, int n) { t.scale_n(w.v(0), n, 2.0F); }},
        {"dot3_n",
         [](const KernelTable& t, Workspace& w, int n) { t.dot3_n(w.f(0), w.v(8), w.v(16), n); }},
        {"cross3_n",
         [](const KernelTable& t, Workspace& w, int n) { t.cross3_n(w.v(0), w.v(8), w.v(16), n); }},
        {"normalize3_n",
         [](const KernelTable& t, Workspace& w, int n) { t.normalize3_n(w.v(0), n); }},
        {"quat_rotate_n", [](const KernelTable& t, Workspace& w,
                             int n) { t.quat_rotate_n(w.v(0), n, w.quat_in_vectors(9)); }},
        {"madd_n",
         [](const KernelTable& t, Workspace& w, int n) { t.madd_n(w.v(0), w.v(8), 2.0F, n); }},
        {"offset_n",
         [](const KernelTable& t, Workspace& w, int n) { t.offset_n(w.v(0), n, w.v(8)); }},
        {"min_n",
         [](const KernelTable& t, Workspace& w, int n) { t.min_n(w.v(0), w.v(8), w.v(16), n); }},
        {"max_n",
         [](const KernelTable& t, Workspace& w, int n) { t.max_n(w.v(0), w.v(8), w.v(16), n); }},
        {"clamp_n",
         [](const KernelTable& t, Workspace& w, int n) { t.clamp_n(w.v(0), n, w.v(8), w.v(9)); }},
        {"inverse_n", [](const KernelTable& t, Workspace& w,
                         int n) { w.result = t.inverse_n(w.ms(0), w.ms(8), n, ok_flags(w)); }},
        {"sin_n",
         [](const KernelTable& t, Workspace& w, int n) { t.sin_n(&w.v(0)->x, &w.v(8)->x, n); }},
        {"cos_n",
         [](const KernelTable& t, Workspace& w, int n) { t.cos_n(&w.v(0)->x, &w.v(8)->x, n); }},
        {"sincos_n", [](const KernelTable& t, Workspace& w,
                        int n) { t.sincos_n(&w.v(0)->x, &w.v(4)->x, &w.v(8)->x, n); }},
    };
    oracle::Inputs inputs(9);
    for (const Operation& operation : operations) {
        for (const int count : {0, -1, -4, INT_MIN}) {
            SCOPED_TRACE(testing::Message() << operation.name << " count " << count);
            Workspace w(inputs, 16);
            const std::vector<Vector> vectors_before = copy_of(w.vectors);
            const std::vector<Matrix> matrices_before = copy_of(w.matrices);
            const std::vector<float> floats_before = copy_of(w.scalars);
            operation.call(kernels(), w, count);
            EXPECT_EQ(w.result, 0);
            // Bytes, not values: a NaN must keep its payload too.
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
            EXPECT_EQ(std::memcmp(w.vectors.data(), vectors_before.data(),
                                  sizeof(Vector) * Workspace::capacity),
                      0);
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
            EXPECT_EQ(std::memcmp(w.matrices.data(), matrices_before.data(),
                                  sizeof(Matrix) * Workspace::capacity),
                      0);
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
            EXPECT_EQ(std::memcmp(w.scalars.data(), floats_before.data(),
                                  sizeof(float) * Workspace::capacity),
                      0);
        }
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

// The build contains exactly the tables its preset names, and the machine
// running the tests supports every one: a cross build that silently fell
// back to the scalar kernels, or an emulator without the instruction set,
// fails here.
TEST(KernelTables, AreTheOnesTheBuildExpects) {
    constexpr const char* expected_list = DETMATH_EXPECTED_KERNELS;
    const std::string_view expected = expected_list;
    if (expected.empty()) {
        GTEST_SKIP() << "this build names no expected kernel tables";
    }
    std::string compiled;
    for (const KernelTable* table : detmath::kernel_tables()) {
        if (!compiled.empty()) {
            compiled += ',';
        }
        compiled += table->name;
        EXPECT_TRUE(table->supported()) << table->name << " is not supported here";
    }
    EXPECT_EQ(compiled, expected);
}

// Every compiled table, the public functions and, when nothing has been
// called yet in this process, the first-call table have every operation of
// the list: a table that left one out would crash on its first use.
TEST(KernelTables, HaveEveryOperation) {
    std::vector<const KernelTable*> checked = tables::every_path();
    const KernelTable& installed = detmath::installed_kernels();
    if (std::string_view(installed.name) == "first call") {
        checked.push_back(&installed);
    }
    for (const KernelTable* table : checked) {
        EXPECT_NE(table->supported, nullptr) << table->name;
#define EXPECT_OPERATION(member, entry_point, family) \
    EXPECT_NE(table->member, nullptr) << table->name << " has no " #member;
        DETMATH_KERNEL_OPERATIONS(EXPECT_OPERATION)
#undef EXPECT_OPERATION
    }
}

INSTANTIATE_TEST_SUITE_P(AllPaths, Kernels, ::testing::ValuesIn(tables::every_path()),
                         tables::test_name_of<::testing::TestParamInfo<const KernelTable*>>);

#if defined(__linux__)
// An array whose last byte is followed by an inaccessible page (and whose
// first is preceded by one), made of one small chunk of a memory file mapped
// over and over: tens of GiB of addresses on a few MiB of memory. Every
// element therefore shares its memory with many others.
class GuardedArray {
  public:
    GuardedArray(std::size_t bytes, std::size_t chunk) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t mapped = (bytes + chunk - 1) / chunk * chunk;
        total_ = page + mapped + page;
        void* reserved =
            mmap(nullptr, total_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (reserved == MAP_FAILED) {
            return;
        }
        base_ = static_cast<std::byte*>(reserved);
        const int file = memfd_create("detmath-huge-count", 0);
        if (file < 0 || ftruncate(file, static_cast<off_t>(chunk)) != 0) {
            return;
        }
        for (std::size_t at = 0; at < mapped; at += chunk) {
            if (mmap(base_ + page + at, chunk, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, file,
                     0) == MAP_FAILED) {
                close(file);
                return;
            }
        }
        close(file);
        data_ = base_ + page + (mapped - bytes);
        // A NaN with a payload everywhere: whatever an operation writes is
        // the canonical NaN, so a write shows.
        const std::uint32_t marker = 0x7FC01234U;
        for (std::size_t at = 0; at < chunk; at += sizeof marker) {
            std::memcpy(base_ + page + at, &marker, sizeof marker);
        }
    }
    ~GuardedArray() {
        if (base_ != nullptr) {
            munmap(base_, total_);
        }
    }
    GuardedArray(const GuardedArray&) = delete;
    GuardedArray& operator=(const GuardedArray&) = delete;
    GuardedArray(GuardedArray&&) = delete;
    GuardedArray& operator=(GuardedArray&&) = delete;

    // Null when the mappings could not be made.
    std::byte* data() const { return data_; }

  private:
    std::byte* base_ = nullptr;
    std::byte* data_ = nullptr;
    std::size_t total_ = 0;
};

struct HugeCountCase {
    const char* name;
    std::size_t element_bytes;
    void (*run)(const KernelTable& t, std::byte* array, const Matrix* m);
};

// Each with the largest count, over one array (identical operands, as the
// interface allows).
const HugeCountCase huge_count_cases[] = {
    {"add_n", sizeof(Vector),
     [](const KernelTable& t, std::byte* p, const Matrix*) {
         auto* v = reinterpret_cast<Vector*>(p);
         t.add_n(v, v, INT_MAX);
     }},
    {"add3_n", sizeof(Vector),
     [](const KernelTable& t, std::byte* p, const Matrix*) {
         auto* v = reinterpret_cast<Vector*>(p);
         t.add3_n(v, v, v, INT_MAX);
     }},
    {"sub_n", sizeof(Vector),
     [](const KernelTable& t, std::byte* p, const Matrix*) {
         auto* v = reinterpret_cast<Vector*>(p);
         t.sub_n(v, v, INT_MAX);
     }},
    {"sub3_n", sizeof(Vector),
     [](const KernelTable& t, std::byte* p, const Matrix*) {
         auto* v = reinterpret_cast<Vector*>(p);
         t.sub3_n(v, v, v, INT_MAX);
     }},
    {"transform_n", sizeof(Vector),
     [](const KernelTable& t, std::byte* p, const Matrix* m) {
         t.transform_n(reinterpret_cast<Vector*>(p), INT_MAX, m);
     }},
    {"multiply_by_n", sizeof(Matrix),
     [](const KernelTable& t, std::byte* p, const Matrix* m) {
         t.multiply_by_n(reinterpret_cast<Matrix*>(p), INT_MAX, m);
     }},
    {"scale_n", sizeof(Vector),
     [](const KernelTable& t, std::byte* p, const Matrix*) {
         t.scale_n(reinterpret_cast<Vector*>(p), INT_MAX, 2.0F);
     }},
    {"madd_n", sizeof(Vector),
     [](const KernelTable& t, std::byte* p, const Matrix*) {
         auto* v = reinterpret_cast<Vector*>(p);
         t.madd_n(v, v, 2.0F, INT_MAX);
     }},
    {"max_n", sizeof(Vector),
     [](const KernelTable& t, std::byte* p, const Matrix*) {
         auto* v = reinterpret_cast<Vector*>(p);
         t.max_n(v, v, v, INT_MAX);
     }},
};

class HugeCounts
    : public ::testing::TestWithParam<std::tuple<const KernelTable*, const HugeCountCase*>> {};

// Any positive int is a valid count: the wide kernels' loops must neither
// overflow (UndefinedBehaviorSanitizer would say so) nor touch anything
// past the last element (the guard page would stop the test).
TEST_P(HugeCounts, TouchNothingOutsideTheArray) {
    const auto [kernels, operation] = GetParam();
    if (!kernels->supported()) {
        GTEST_SKIP() << kernels->name << " is not supported by this CPU";
    }
    const std::size_t bytes = std::size_t{INT_MAX} * operation->element_bytes;
    // Chunks that stay in the caches, and few enough mappings for the
    // kernel's default limit of 65530 per process.
    const GuardedArray array(bytes, std::size_t{1} << 20U << (operation->element_bytes / 32U));
    if (array.data() == nullptr) {
        GTEST_SKIP() << "cannot map " << bytes << " bytes of addresses";
    }
    Matrix m;
    matrix_identity(&m);
    operation->run(*kernels, array.data(), &m);
    std::uint32_t last = 0;
    std::memcpy(&last, array.data() + bytes - sizeof last, sizeof last);
    EXPECT_EQ(last, detmath::canonical_nan) << "the last element was not written";
}

// The kernel sets whose registers hold more than one vector.
std::vector<const KernelTable*> wide_paths() {
    std::vector<const KernelTable*> wide;
    for (const KernelTable* table : detmath::kernel_tables()) {
        if (std::string_view(table->name) == "avx2" || std::string_view(table->name) == "avx512") {
            wide.push_back(table);
        }
    }
    return wide;
}

std::vector<const HugeCountCase*> huge_count_operations() {
    std::vector<const HugeCountCase*> cases;
    for (const HugeCountCase& c : huge_count_cases) {
        cases.push_back(&c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(WidePaths, HugeCounts,
                         ::testing::Combine(::testing::ValuesIn(wide_paths()),
                                            ::testing::ValuesIn(huge_count_operations())),
                         [](const ::testing::TestParamInfo<HugeCounts::ParamType>& param) {
                             return std::string(std::get<0>(param.param)->name) + "_" +
                                    std::get<1>(param.param)->name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HugeCounts);
#endif

}  // namespace
