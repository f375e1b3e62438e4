// SPDX-License-Identifier: MIT
// Every vector and matrix operation on arbitrary bit patterns (NaNs,
// infinities, subnormals, signed zeros) against the tests' oracle, bit for
// bit (so every NaN computed must be the canonical one), with every aliasing
// the interface allows, arrays overlapping at an offset included: through
// the public entry points, and through each compiled instruction set
// directly. Every operand and every element past the count must come back
// as it was; with a count of zero or less, every array must be byte for byte
// unchanged.
//
// Input: one byte for the count (0x80 stands for INT_MIN), one for the
// offset in floats between overlapping arrays, then the bit patterns of the
// floats, four bytes each, little-endian, repeated as often as needed to
// fill every operand.
#include <detmath/linalg.h>
#include <detmath/quat.h>

#include "geometry_cases.h"
#include "kernel/table.h"
#include "oracle.h"
#include "tables.h"

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using detmath::KernelTable;

// Reaches every loop of every kernel: two unrolled steps of the widest
// (16 vectors each), whole registers after them and single vectors.
constexpr int capacity = 40;

// Room for two arrays of up to `capacity` vectors that overlap at an offset
// of up to 17 vectors (68 floats) either way.
constexpr int pool_capacity = 3 * capacity;
constexpr int pool_operand = capacity;

using Vectors = Vector[capacity];

struct State {
    Vectors a;
    Vectors b;
    Vectors d;
    Matrix ms[capacity];
    Matrix n;
    float scalars[6];
    Vector pool[pool_capacity];
};

class Floats {
  public:
    Floats(const std::uint8_t* data, std::size_t size) {
        for (std::size_t at = 0; at + 4 <= size; at += 4) {
            const std::uint32_t bits = std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8U |
                                       std::uint32_t{data[at + 2]} << 16U |
                                       std::uint32_t{data[at + 3]} << 24U;
            bits_.push_back(bits);
        }
    }

    float next() {
        if (bits_.empty()) {
            return 0.0F;
        }
        const std::uint32_t bits = bits_[next_ % bits_.size()];
        ++next_;
        return std::bit_cast<float>(bits);
    }

    void fill(Vector& v) { v = Vector{next(), next(), next(), next()}; }

    void fill(Matrix& m) {
        for (auto& group : m.m) {
            for (float& element : group) {
                element = next();
            }
        }
    }

  private:
    std::vector<std::uint32_t> bits_;
    std::size_t next_ = 0;
};

int decode_count(std::uint8_t byte) {
    const auto value = static_cast<std::int8_t>(byte);
    if (value == INT8_MIN) {
        return INT_MIN;
    }
    return value > capacity ? value % (capacity + 1) : value;
}

bool same_state(const State& lhs, const State& rhs) {
    for (int i = 0; i < capacity; ++i) {
        if (!oracle::same_bits(lhs.a[i], rhs.a[i]) || !oracle::same_bits(lhs.b[i], rhs.b[i]) ||
            !oracle::same_bits(lhs.d[i], rhs.d[i]) || !oracle::same_bits(lhs.ms[i], rhs.ms[i])) {
            return false;
        }
    }
    for (int k = 0; k < 6; ++k) {
        if (!oracle::same_bits(lhs.scalars[k], rhs.scalars[k])) {
            return false;
        }
    }
    for (int i = 0; i < pool_capacity; ++i) {
        if (!oracle::same_bits(lhs.pool[i], rhs.pool[i])) {
            return false;
        }
    }
    return oracle::same_bits(lhs.n, rhs.n);
}

std::string describe(const State& state) {
    std::string text;
    for (int i = 0; i < capacity; ++i) {
        text += "a[" + std::to_string(i) + "] " + oracle::describe(state.a[i]) + "\n";
        text += "b[" + std::to_string(i) + "] " + oracle::describe(state.b[i]) + "\n";
        text += "d[" + std::to_string(i) + "] " + oracle::describe(state.d[i]) + "\n";
        text += "ms[" + std::to_string(i) + "]\n" + oracle::describe(state.ms[i]);
    }
    for (int i = 0; i < pool_capacity; ++i) {
        text += "pool[" + std::to_string(i) + "] " + oracle::describe(state.pool[i]) + "\n";
    }
    return text + "n\n" + oracle::describe(state.n);
}

struct Run {
    const State& start;
    int count;
    int shift;  // floats, -68 to 68
    const char* path;

    // Applies the operation under test and the oracle each to its own copy
    // of the starting state and compares everything afterwards.
    template <typename Operation, typename Model>
    void expect(const char* what, Operation operation, Model model) const {
        State actual = start;
        State expected = start;
        operation(actual);
        model(expected);
        if (!same_state(actual, expected)) {
            report(what, "differs from the oracle", actual, expected);
        }
    }

    // For operations with a count: with a count of zero or less nothing may
    // change, not even a NaN's payload.
    template <typename Operation, typename Model>
    void expect_counted(const char* what, Operation operation, Model model) const {
        expect(what, operation, model);
        if (count <= 0) {
            State actual = start;
            operation(actual);
            if (std::memcmp(&actual, &start, sizeof(State)) != 0) {
                report(what, "changed memory with a count of zero or less", actual, start);
            }
        }
    }

    [[noreturn]] void report(const char* what, const char* fault, const State& actual,
                             const State& expected) const {
        std::fprintf(stderr, "%s through %s with count %d: %s\nactual:\n%s\nexpected:\n%s\n", what,
                     path, count, fault, describe(actual).c_str(), describe(expected).c_str());
        std::abort();
    }
};

using Operands3 = Vectors State::*;

struct ThreeOperandAlias {
    const char* name;
    Operands3 dst;
    Operands3 a;
    Operands3 b;
};

// The destination may be either operand, and the operands may be one array.
constexpr ThreeOperandAlias three_operand_aliases[] = {
    {"apart", &State::d, &State::a, &State::b},
    {"dst is a", &State::a, &State::a, &State::b},
    {"dst is b", &State::b, &State::a, &State::b},
    {"a is b", &State::d, &State::b, &State::b},
    {"dst, a and b one array", &State::a, &State::a, &State::a},
};

// The operations that each instruction set implements.
void check_kernels(const KernelTable& kernels, const Run& run) {
    const int count = run.count;
    run.expect_counted(
        "add_n", [&](State& s) { kernels.add_n(s.d, s.a, count); },
        [&](State& s) { oracle::add_n(s.d, s.a, count); });
    run.expect_counted(
        "sub_n", [&](State& s) { kernels.sub_n(s.d, s.a, count); },
        [&](State& s) { oracle::sub_n(s.d, s.a, count); });
    for (const ThreeOperandAlias& alias : three_operand_aliases) {
        const auto select = [&](State& s, Operands3 member) { return &(s.*member)[0]; };
        const std::string add = std::string("add3_n, ") + alias.name;
        run.expect_counted(
            add.c_str(),
            [&](State& s) {
                kernels.add3_n(select(s, alias.dst), select(s, alias.a), select(s, alias.b), count);
            },
            [&](State& s) {
                oracle::add3_n(select(s, alias.dst), select(s, alias.a), select(s, alias.b), count);
            });
        const std::string sub = std::string("sub3_n, ") + alias.name;
        run.expect_counted(
            sub.c_str(),
            [&](State& s) {
                kernels.sub3_n(select(s, alias.dst), select(s, alias.a), select(s, alias.b), count);
            },
            [&](State& s) {
                oracle::sub3_n(select(s, alias.dst), select(s, alias.a), select(s, alias.b), count);
            });
    }

    for (int i = 0; i < capacity; ++i) {
        run.expect(
            "transform", [&](State& s) { kernels.transform(&s.d[i], &s.a[i], &s.ms[i]); },
            [&](State& s) { oracle::transform(&s.d[i], &s.a[i], &s.ms[i]); });
        run.expect(
            "transform in place", [&](State& s) { kernels.transform(&s.a[i], &s.a[i], &s.ms[i]); },
            [&](State& s) { oracle::transform(&s.a[i], &s.a[i], &s.ms[i]); });
    }

    run.expect_counted(
        "transform_n", [&](State& s) { kernels.transform_n(s.d, count, &s.n); },
        [&](State& s) { oracle::transform_n(s.d, count, &s.n); });
    // The matrix inside the array, at every offset: the matrix as it was on
    // entry transforms every element.
    for (int offset = 0; offset + 4 <= capacity; ++offset) {
        const auto inside = [offset](State& s) {
            return reinterpret_cast<const Matrix*>(&s.d[offset]);
        };
        run.expect_counted(
            "transform_n over its own matrix",
            [&](State& s) { kernels.transform_n(s.d, count, inside(s)); },
            [&](State& s) { oracle::transform_n(s.d, count, inside(s)); });
    }

    run.expect(
        "multiply", [&](State& s) { kernels.multiply(&s.ms[0], &s.ms[1], &s.n); },
        [&](State& s) { oracle::multiply(&s.ms[0], &s.ms[1], &s.n); });
    run.expect(
        "multiply into b", [&](State& s) { kernels.multiply(&s.n, &s.ms[1], &s.n); },
        [&](State& s) { oracle::multiply(&s.n, &s.ms[1], &s.n); });
    run.expect(
        "multiply with a equal to b", [&](State& s) { kernels.multiply(&s.ms[0], &s.n, &s.n); },
        [&](State& s) { oracle::multiply(&s.ms[0], &s.n, &s.n); });

    run.expect_counted(
        "multiply_by_n", [&](State& s) { kernels.multiply_by_n(s.ms, count, &s.n); },
        [&](State& s) { oracle::multiply_by_n(s.ms, count, &s.n); });
    // n inside the array: read afresh for every element.
    for (int inside = 0; inside < capacity; ++inside) {
        run.expect_counted(
            "multiply_by_n by an element of the array",
            [&](State& s) { kernels.multiply_by_n(s.ms, count, &s.ms[inside]); },
            [&](State& s) { oracle::multiply_by_n(s.ms, count, &s.ms[inside]); });
    }
}

// `floats` floats (which may be negative) after v.
Vector* shifted(Vector* v, int floats) {
    return reinterpret_cast<Vector*>(reinterpret_cast<std::byte*>(v) +
                                     static_cast<std::ptrdiff_t>(floats) * 4);
}

Matrix* shifted(Matrix* m, int floats) {
    return reinterpret_cast<Matrix*>(reinterpret_cast<std::byte*>(m) +
                                     static_cast<std::ptrdiff_t>(floats) * 4);
}

// Destinations that overlap an operand at the run's offset: the result is
// that of doing element 0, 1, 2, ... in turn, which the oracle does.
void check_overlaps(const KernelTable& kernels, const Run& run) {
    if (run.shift == 0) {
        return;
    }
    const int count = run.count;
    const int shift = run.shift;
    const auto operand = [](State& s) { return &s.pool[pool_operand]; };
    const auto dst = [shift](State& s) { return shifted(&s.pool[pool_operand], shift); };
    const auto other = [](State& s) { return &s.pool[0]; };
    run.expect_counted(
        "add_n overlapping", [&](State& s) { kernels.add_n(dst(s), operand(s), count); },
        [&](State& s) { oracle::add_n(dst(s), operand(s), count); });
    run.expect_counted(
        "sub_n overlapping", [&](State& s) { kernels.sub_n(dst(s), operand(s), count); },
        [&](State& s) { oracle::sub_n(dst(s), operand(s), count); });
    run.expect_counted(
        "add3_n overlapping a",
        [&](State& s) { kernels.add3_n(dst(s), operand(s), other(s), count); },
        [&](State& s) { oracle::add3_n(dst(s), operand(s), other(s), count); });
    run.expect_counted(
        "sub3_n overlapping b",
        [&](State& s) { kernels.sub3_n(dst(s), other(s), operand(s), count); },
        [&](State& s) { oracle::sub3_n(dst(s), other(s), operand(s), count); });
    // The product's destination one to three groups from b.
    const int groups = shift % 4;
    if (groups != 0) {
        const auto b = [](State& s) { return &s.ms[capacity / 2]; };
        const auto into = [groups](State& s) { return shifted(&s.ms[capacity / 2], 4 * groups); };
        run.expect(
            "multiply overlapping b", [&](State& s) { kernels.multiply(into(s), &s.n, b(s)); },
            [&](State& s) { oracle::multiply(into(s), &s.n, b(s)); });
    }
}

// The operations that only exist as public entry points.
void check_public_only(const Run& run) {
    run.expect(
        "matrix_identity", [](State& s) { matrix_identity(&s.ms[0]); },
        [](State& s) { oracle::identity(&s.ms[0]); });
    run.expect(
        "matrix_transpose", [](State& s) { matrix_transpose(&s.ms[0], &s.ms[1]); },
        [](State& s) { oracle::transpose(&s.ms[0], &s.ms[1]); });
    run.expect(
        "matrix_multiply_by", [](State& s) { matrix_multiply_by(&s.ms[0], &s.n); },
        [](State& s) { oracle::multiply_by(&s.ms[0], &s.n); });
    run.expect(
        "matrix_multiply_by itself", [](State& s) { matrix_multiply_by(&s.ms[0], &s.ms[0]); },
        [](State& s) { oracle::multiply_by(&s.ms[0], &s.ms[0]); });
    run.expect(
        "matrix_rotation",
        [](State& s) {
            const float* k = s.scalars;
            matrix_rotation(&s.ms[0], k[0], k[1], k[2], k[3], k[4], k[5]);
        },
        [](State& s) {
            const float* k = s.scalars;
            oracle::rotation(&s.ms[0], k[0], k[1], k[2], k[3], k[4], k[5]);
        });
}

// The geometry and quaternion operations: every single-item case of the
// tests' table, then the array forms on arrays long enough for two of the
// widest kernels' steps and a remainder.
constexpr int geometry_capacity = 37;

struct GeometryArrays {
    Vector a[geometry_capacity];
    Vector b[geometry_capacity];
    Vector d[geometry_capacity];
    float dots[geometry_capacity];
};

int decode_geometry_count(std::uint8_t byte) {
    const auto value = static_cast<std::int8_t>(byte);
    if (value == INT8_MIN) {
        return INT_MIN;
    }
    return value > geometry_capacity ? value % (geometry_capacity + 1) : value;
}

[[noreturn]] void report_geometry(const char* what, const char* path, int count) {
    std::fprintf(stderr, "%s through %s with count %d differs from the oracle\n", what, path,
                 count);
    std::abort();
}

void check_geometry_cases(Floats& floats) {
    geometry_cases::State start{};
    for (int i = 0; i < 3; ++i) {
        floats.fill(start.v[i]);
        Vector q;
        floats.fill(q);
        start.q[i] = Quat{q.x, q.y, q.z, q.w};
    }
    for (Matrix& m : start.m) {
        floats.fill(m);
    }
    for (float& value : start.f) {
        value = floats.next();
    }
    for (const geometry_cases::Case& c : geometry_cases::all()) {
        geometry_cases::State actual = start;
        geometry_cases::State expected = start;
        c.actual(actual);
        c.model(expected);
        if (!geometry_cases::same_state(actual, expected)) {
            std::fprintf(stderr, "%s differs from the oracle\nactual:\n%s\nexpected:\n%s\n", c.name,
                         geometry_cases::describe(actual).c_str(),
                         geometry_cases::describe(expected).c_str());
            std::abort();
        }
    }
}

bool same_arrays(const GeometryArrays& lhs, const GeometryArrays& rhs) {
    for (int i = 0; i < geometry_capacity; ++i) {
        if (!oracle::same_bits(lhs.a[i], rhs.a[i]) || !oracle::same_bits(lhs.b[i], rhs.b[i]) ||
            !oracle::same_bits(lhs.d[i], rhs.d[i]) ||
            !oracle::same_bits(lhs.dots[i], rhs.dots[i])) {
            return false;
        }
    }
    return true;
}

// Applies the operation and its model each to a copy of the arrays; with a
// count of zero or less nothing may change at all.
template <typename Operation, typename Model>
void expect_arrays(const GeometryArrays& start, const char* path, int count, const char* what,
                   Operation operation, Model model) {
    GeometryArrays actual = start;
    GeometryArrays expected = start;
    operation(actual);
    model(expected);
    if (!same_arrays(actual, expected) ||
        (count <= 0 && std::memcmp(&actual, &start, sizeof start) != 0)) {
        report_geometry(what, path, count);
    }
}

GeometryArrays geometry_arrays(Floats& floats) {
    GeometryArrays start;
    for (int i = 0; i < geometry_capacity; ++i) {
        floats.fill(start.a[i]);
        floats.fill(start.b[i]);
        floats.fill(start.d[i]);
        start.dots[i] = floats.next();
    }
    return start;
}

// The geometry array forms through one table.
void check_geometry_arrays(const KernelTable& kernels, const GeometryArrays& start, int count,
                           float s) {
    using A = GeometryArrays;
    expect_arrays(
        start, kernels.name, count, "vector_scale_n", [&](A& x) { kernels.scale_n(x.d, count, s); },
        [&](A& x) { oracle::scale_n(x.d, count, s); });
    expect_arrays(
        start, kernels.name, count, "vector_normalize3_n",
        [&](A& x) { kernels.normalize3_n(x.d, count); },
        [&](A& x) { oracle::normalize3_n(x.d, count); });
    expect_arrays(
        start, kernels.name, count, "vector_dot3_n",
        [&](A& x) { kernels.dot3_n(x.dots, x.a, x.b, count); },
        [&](A& x) { oracle::dot3_n(x.dots, x.a, x.b, count); });
    expect_arrays(
        start, kernels.name, count, "vector_dot3_n, a is b",
        [&](A& x) { kernels.dot3_n(x.dots, x.b, x.b, count); },
        [&](A& x) { oracle::dot3_n(x.dots, x.b, x.b, count); });
    using Member = Vector(GeometryArrays::*)[geometry_capacity];
    const struct {
        const char* name;
        Member dst;
        Member lhs;
        Member rhs;
    } cross_aliases[] = {
        {"vector_cross3_n", &A::d, &A::a, &A::b},
        {"vector_cross3_n, dst is a", &A::a, &A::a, &A::b},
        {"vector_cross3_n, dst is b", &A::b, &A::a, &A::b},
        {"vector_cross3_n, a is b", &A::d, &A::b, &A::b},
        {"vector_cross3_n, one array", &A::a, &A::a, &A::a},
    };
    for (const auto& alias : cross_aliases) {
        expect_arrays(
            start, kernels.name, count, alias.name,
            [&](A& x) { kernels.cross3_n(x.*alias.dst, x.*alias.lhs, x.*alias.rhs, count); },
            [&](A& x) { oracle::cross3_n(x.*alias.dst, x.*alias.lhs, x.*alias.rhs, count); });
    }
    // The conventional arithmetic, minimum, maximum and clamp, with the
    // aliases they allow and their operands inside the array.
    for (const auto& alias : cross_aliases) {
        expect_arrays(
            start, kernels.name, count, "vector_min_n",
            [&](A& x) { kernels.min_n(x.*alias.dst, x.*alias.lhs, x.*alias.rhs, count); },
            [&](A& x) { oracle::min_n(x.*alias.dst, x.*alias.lhs, x.*alias.rhs, count); });
        expect_arrays(
            start, kernels.name, count, "vector_max_n",
            [&](A& x) { kernels.max_n(x.*alias.dst, x.*alias.lhs, x.*alias.rhs, count); },
            [&](A& x) { oracle::max_n(x.*alias.dst, x.*alias.lhs, x.*alias.rhs, count); });
    }
    expect_arrays(
        start, kernels.name, count, "vector_madd_n",
        [&](A& x) { kernels.madd_n(x.d, x.a, s, count); },
        [&](A& x) { oracle::madd_n(x.d, x.a, s, count); });
    expect_arrays(
        start, kernels.name, count, "vector_madd_n, b is dst",
        [&](A& x) { kernels.madd_n(x.d, x.d, s, count); },
        [&](A& x) { oracle::madd_n(x.d, x.d, s, count); });
    for (int inside = 0; inside + 1 < geometry_capacity && inside <= count; ++inside) {
        expect_arrays(
            start, kernels.name, count, "vector_offset_n",
            [&](A& x) { kernels.offset_n(x.d, count, &x.d[inside]); },
            [&](A& x) { oracle::offset_n(x.d, count, &x.d[inside]); });
        expect_arrays(
            start, kernels.name, count, "vector_clamp_n",
            [&](A& x) { kernels.clamp_n(x.d, count, &x.d[inside], &x.d[inside + 1]); },
            [&](A& x) { oracle::clamp_n(x.d, count, &x.d[inside], &x.d[inside + 1]); });
    }
    // The inverse of up to nine matrices laid over the vectors, apart and in
    // place, its flags into the dots' bytes.
    const int matrices = count > geometry_capacity / 4 ? geometry_capacity / 4 : count;
    const auto as_matrices = [](Vector* v) { return reinterpret_cast<Matrix*>(v); };
    const auto flags = [](A& x) { return reinterpret_cast<unsigned char*>(x.dots); };
    // The number inverted, where it is not 0 (a count of zero or less must
    // leave everything as it was).
    const auto record = [](A& x, int inverted) {
        if (inverted != 0) {
            x.dots[geometry_capacity - 1] = static_cast<float>(inverted);
        }
    };
    expect_arrays(
        start, kernels.name, matrices, "matrix_inverse_n",
        [&](A& x) {
            record(x, kernels.inverse_n(as_matrices(x.d), as_matrices(x.a), matrices, flags(x)));
        },
        [&](A& x) {
            record(x, oracle::inverse_n(as_matrices(x.d), as_matrices(x.a), matrices, flags(x)));
        });
    expect_arrays(
        start, kernels.name, matrices, "matrix_inverse_n in place",
        [&](A& x) {
            record(x, kernels.inverse_n(as_matrices(x.a), as_matrices(x.a), matrices, nullptr));
        },
        [&](A& x) {
            record(x, oracle::inverse_n(as_matrices(x.a), as_matrices(x.a), matrices, nullptr));
        });
    // The quaternion apart, and inside the array at every position that the
    // rotation writes.
    expect_arrays(
        start, kernels.name, count, "quat_rotate_n",
        [&](A& x) { kernels.quat_rotate_n(x.d, count, reinterpret_cast<const Quat*>(&x.a[0])); },
        [&](A& x) { oracle::quat_rotate_n(x.d, count, reinterpret_cast<const Quat*>(&x.a[0])); });
    for (int inside = 0; inside < geometry_capacity && inside < count; ++inside) {
        expect_arrays(
            start, kernels.name, count, "quat_rotate_n by an element of the array",
            [&](A& x) {
                kernels.quat_rotate_n(x.d, count, reinterpret_cast<const Quat*>(&x.d[inside]));
            },
            [&](A& x) {
                oracle::quat_rotate_n(x.d, count, reinterpret_cast<const Quat*>(&x.d[inside]));
            });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    State start;
    Floats floats(data + 2, size - 2);
    for (Vector& v : start.pool) {
        floats.fill(v);
    }
    for (int i = 0; i < capacity; ++i) {
        floats.fill(start.a[i]);
        floats.fill(start.b[i]);
        floats.fill(start.d[i]);
        floats.fill(start.ms[i]);
    }
    floats.fill(start.n);
    for (float& scalar : start.scalars) {
        scalar = floats.next();
    }

    const int count = decode_count(data[0]);
    const int shift = static_cast<std::int8_t>(data[1]) % 69;
    const Run public_run{start, count, shift, tables::public_api.name};
    check_kernels(tables::public_api, public_run);
    check_overlaps(tables::public_api, public_run);
    check_public_only(public_run);
    for (const KernelTable* kernels : detmath::kernel_tables()) {
        if (kernels->supported()) {
            const Run run{start, count, shift, kernels->name};
            check_kernels(*kernels, run);
            check_overlaps(*kernels, run);
        }
    }

    Floats geometry_floats(data + 1, size - 1);
    check_geometry_cases(geometry_floats);
    const GeometryArrays arrays = geometry_arrays(geometry_floats);
    const float scale = geometry_floats.next();
    const int geometry_count = decode_geometry_count(data[0]);
    check_geometry_arrays(tables::public_api, arrays, geometry_count, scale);
    for (const KernelTable* kernels : detmath::kernel_tables()) {
        if (kernels->supported()) {
            check_geometry_arrays(*kernels, arrays, geometry_count, scale);
        }
    }
    return 0;
}
