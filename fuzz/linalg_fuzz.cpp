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
// Each check computes the oracle's result once and compares every path's
// with it, over a state that holds all of the check's operands, byte for
// byte. Where an operand lies inside the array that an operation writes,
// each input tries the first and the last element and one place of its own
// choosing. This file and the oracle are built without coverage
// instrumentation and the kernels without compare tracing
// (fuzz/CMakeLists.txt), so that the time goes to the library's code.
//
// Input: one byte for the count (0x80 stands for INT_MIN), one for the
// offset in floats between overlapping arrays (which also chooses the place
// above), then the bit patterns of the floats, four bytes each,
// little-endian, repeated as often as needed to fill every operand.
#include <detmath/linalg.h>
#include <detmath/quat.h>

#include "geometry_cases.h"
#include "kernel/table.h"
#include "oracle.h"
#include "tables.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

// For this file's own hot loops over its own objects, in bounds by
// construction: without the sanitizers' checks, which cost more than the
// loops. The library's accesses stay fully checked.
#define FUZZ_UNCHECKED __attribute__((no_sanitize("address", "undefined")))

using detmath::KernelTable;
using Paths = std::span<const KernelTable* const>;

// Reaches every loop of every kernel: two unrolled steps of the widest
// (16 vectors each), whole registers after them and single vectors.
constexpr int capacity = 40;

// Room for two arrays of up to `capacity` vectors that overlap at an offset
// of up to 17 vectors (68 floats) either way.
constexpr int pool_capacity = 3 * capacity;
constexpr int pool_operand = capacity;

using Vectors = Vector[capacity];

// Every operand, filled from the input in this order: the states that the
// checks run on take their parts of it.
struct Input {
    Vector pool[pool_capacity];
    Vectors a;
    Vectors b;
    Vectors d;
    Matrix ms[capacity];
    Matrix n;
    float scalars[6];
};

// The checks' states: each holds every operand of its checks, and the
// other arrays around them catch a stray write. Only 4-byte members, so no
// padding: two states are equal exactly when their bytes are; a whole
// number of 8-byte words, for the comparisons.
struct VectorState {
    Vectors a;
    Vectors b;
    Vectors d;
    Matrix n;
};

struct TransformState {
    Vectors a;
    Vectors d;
    Matrix ms[capacity];
};

struct MatrixState {
    Matrix ms[capacity];
    Matrix n;
    float scalars[6];
    int result;
    int spare;
};

struct OverlapState {
    Vector pool[pool_capacity];
};

// The input's floats in turn, from the first again after the last; zeros
// when there is none.
class Floats {
  public:
    Floats(const std::uint8_t* data, std::size_t size) : data_(data), count_(size / 4) {}

    // Unchecked: every read is below count_ floats of the input.
    FUZZ_UNCHECKED float next() {
        if (count_ == 0) {
            return 0.0F;
        }
        const std::uint8_t* at = data_ + 4 * next_;
        const std::uint32_t bits = std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8U |
                                   std::uint32_t{at[2]} << 16U | std::uint32_t{at[3]} << 24U;
        next_ = next_ + 1 == count_ ? 0 : next_ + 1;
        float value;
        __builtin_memcpy(&value, &bits, sizeof value);
        return value;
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
    const std::uint8_t* data_;
    std::size_t count_;
    std::size_t next_ = 0;
};

int decode_count(std::uint8_t byte) {
    const auto value = static_cast<std::int8_t>(byte);
    if (value == INT8_MIN) {
        return INT_MIN;
    }
    return value > capacity ? value % (capacity + 1) : value;
}

void describe(std::string& text, const char* name, std::span<const Vector> items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        text.append(name).append("[").append(std::to_string(i)).append("] ");
        text.append(oracle::describe(items[i])).append("\n");
    }
}

void describe(std::string& text, const char* name, std::span<const Matrix> items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        text.append(name).append("[").append(std::to_string(i)).append("]\n");
        text.append(oracle::describe(items[i]));
    }
}

std::string describe(const VectorState& state) {
    std::string text;
    describe(text, "a", state.a);
    describe(text, "b", state.b);
    describe(text, "d", state.d);
    describe(text, "n", {&state.n, 1});
    return text;
}

std::string describe(const TransformState& state) {
    std::string text;
    describe(text, "a", state.a);
    describe(text, "d", state.d);
    describe(text, "ms", state.ms);
    return text;
}

std::string describe(const MatrixState& state) {
    std::string text;
    describe(text, "ms", state.ms);
    describe(text, "n", {&state.n, 1});
    for (int k = 0; k < 6; ++k) {
        text += "scalars[" + std::to_string(k) + "] " + oracle::describe(state.scalars[k]) + "\n";
    }
    return text + "result " + std::to_string(state.result) + "\n";
}

std::string describe(const OverlapState& state) {
    std::string text;
    describe(text, "pool", state.pool);
    return text;
}

// The geometry and quaternion array forms' state: long enough for two of
// the widest kernels' steps and a remainder.
constexpr int geometry_capacity = 37;

struct GeometryArrays {
    Vector a[geometry_capacity];
    Vector b[geometry_capacity];
    Vector d[geometry_capacity];
    float dots[geometry_capacity];
    float spare;  // makes the size a whole number of 8-byte words
};

std::string describe(const GeometryArrays& arrays) {
    std::string text;
    describe(text, "a", arrays.a);
    describe(text, "b", arrays.b);
    describe(text, "d", arrays.d);
    for (int i = 0; i < geometry_capacity; ++i) {
        text += "dots[" + std::to_string(i) + "] " + oracle::describe(arrays.dots[i]) + "\n";
    }
    return text;
}

// States compared and copied here rather than by memcmp and memcpy, whose
// sanitizer interceptors check the shadow of every byte of both states on
// every call: that took longer than the comparison itself.

FUZZ_UNCHECKED inline std::uint64_t word_at(const unsigned char* bytes, std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    return word;
}

FUZZ_UNCHECKED __attribute__((always_inline)) inline bool same_words(const unsigned char* lhs,
                                                                     const unsigned char* rhs,
                                                                     std::size_t size) {
    std::uint64_t differ = 0;
    for (std::size_t i = 0; i < size; i += 8) {
        differ |= word_at(lhs, i) ^ word_at(rhs, i);
    }
    return differ == 0;
}

#if defined(__x86_64__)
// The same on the 32-byte registers, where the processor has them.
FUZZ_UNCHECKED __attribute__((target("avx2"))) bool same_words_avx2(const unsigned char* lhs,
                                                                    const unsigned char* rhs,
                                                                    std::size_t size) {
    return same_words(lhs, rhs, size);
}
#endif

// Copies `size` bytes (a multiple of 8), as a loop that the compiler may
// not turn back into a call of memcpy.
FUZZ_UNCHECKED __attribute__((no_builtin("memcpy"))) void copy_words(unsigned char* dst,
                                                                     const unsigned char* src,
                                                                     std::size_t size) {
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t word = word_at(src, i);
        __builtin_memcpy_inline(dst + i, &word, sizeof word);
    }
}

// Whether `size` bytes (a multiple of 8) at lhs and rhs are the same.
FUZZ_UNCHECKED bool same_bytes(const unsigned char* lhs, const unsigned char* rhs,
                               std::size_t size) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    if (avx2) {
        return same_words_avx2(lhs, rhs, size);
    }
#endif
    return same_words(lhs, rhs, size);
}

template <typename S>
const unsigned char* bytes_of(const S& state) {
    return reinterpret_cast<const unsigned char*>(&state);
}

template <typename S>
unsigned char* bytes_of(S& state) {
    return reinterpret_cast<unsigned char*>(&state);
}

// The bytes [first, end) outside which two objects of `size` bytes (a
// multiple of 8) are equal, to the nearest 8 bytes; empty when they are
// equal.
struct Span {
    std::size_t first;
    std::size_t end;
};

FUZZ_UNCHECKED Span differing_bytes(const unsigned char* lhs, const unsigned char* rhs,
                                    std::size_t size) {
    // Whole 64-byte blocks from either end while they are equal, then words.
    constexpr std::size_t block = 64;
    std::size_t first = 0;
    while (first + block <= size && same_words(lhs + first, rhs + first, block)) {
        first += block;
    }
    while (first < size && word_at(lhs, first) == word_at(rhs, first)) {
        first += 8;
    }
    if (first == size) {
        return {0, 0};
    }
    std::size_t end = size;
    while (end - first >= block && same_words(lhs + end - block, rhs + end - block, block)) {
        end -= block;
    }
    while (word_at(lhs, end - 8) == word_at(rhs, end - 8)) {
        end -= 8;
    }
    return {first, end};
}

// Runs checks on one starting state through a list of paths. Each check
// applies the oracle's model once to a copy of the start, then the
// operation through each path to another copy, and compares the two whole
// states byte for byte (which is every float bit for bit: padding there is
// none). Both copies are then put back as they started, which after a match
// means copying back only the bytes that the model changed.
template <typename S>
class Checker {
    static_assert(sizeof(S) % 8 == 0);

  public:
    Checker(const S& start, Paths paths, int count) : start_(start), paths_(paths), count_(count) {
        copy_words(bytes_of(expected_), bytes_of(start_), sizeof(S));
        copy_words(bytes_of(actual_), bytes_of(start_), sizeof(S));
    }

    template <typename Operation, typename Model>
    void expect(const char* what, Operation operation, Model model) {
        check(what, operation, model, false);
    }

    // For operations with a count: with a count of zero or less nothing may
    // change, not even a NaN's payload.
    template <typename Operation, typename Model>
    void expect_counted(const char* what, Operation operation, Model model) {
        check(what, operation, model, true);
    }

    int count() const { return count_; }

  private:
    template <typename Operation, typename Model>
    void check(const char* what, Operation& operation, Model& model, bool counted) {
        // expected_ is a copy of start_ here, as actual_ is.
        model(expected_);
        const Span changed = differing_bytes(bytes_of(expected_), bytes_of(start_), sizeof(S));
        // The model changes nothing either, so a path that matches it has
        // left every byte as it was.
        const bool unchanged = counted && count_ <= 0;
        if (unchanged && changed.first != changed.end) {
            report(what, "the oracle", "changed memory with a count of zero or less", start_);
        }
        for (const KernelTable* path : paths_) {
            operation(*path, actual_);
            if (!same_bytes(bytes_of(actual_), bytes_of(expected_), sizeof(S))) {
                report(what, path->name,
                       unchanged ? "changed memory with a count of zero or less"
                                 : "differs from the oracle",
                       expected_);
            }
            copy_words(bytes_of(actual_) + changed.first, bytes_of(start_) + changed.first,
                       changed.end - changed.first);
        }
        copy_words(bytes_of(expected_) + changed.first, bytes_of(start_) + changed.first,
                   changed.end - changed.first);
    }

    [[noreturn]] void report(const char* what, const char* path, const char* fault,
                             const S& expected) const {
        std::fprintf(stderr, "%s through %s with count %d: %s\nactual:\n%s\nexpected:\n%s\n", what,
                     path, count_, fault, describe(actual_).c_str(), describe(expected).c_str());
        std::abort();
    }

    const S& start_;
    Paths paths_;
    int count_;
    S expected_;
    S actual_;
};

// Where a check puts an operand that lies inside the array an operation
// writes, given `count` elements written and `limit` places it may take:
// the first element (every later element sees it changed), the last (the
// overlap tests' edge), and one that the input chooses, up to the first
// past the end, so that the fuzzer reaches every place without each input
// paying for all of them. Places further past the end are the operand
// apart, checked on its own. Each place once, in increasing order.
struct Places {
    int list[3];
    int size = 0;

    const int* begin() const { return list; }
    const int* end() const { return list + size; }
};

Places places(int count, int limit, std::uint8_t choice) {
    const int written = std::max(count, 0);
    int candidates[] = {0, written - 1, choice % (written + 1)};
    std::sort(std::begin(candidates), std::end(candidates));
    Places chosen;
    for (const int place : candidates) {
        if (place >= 0 && place < limit &&
            (chosen.size == 0 || chosen.list[chosen.size - 1] != place)) {
            chosen.list[chosen.size++] = place;
        }
    }
    return chosen;
}

using Operands3 = Vectors VectorState::*;

// The names are whole, so that no check builds a string.
struct ThreeOperandAlias {
    const char* add_name;
    const char* sub_name;
    Operands3 dst;
    Operands3 a;
    Operands3 b;
};

// The destination may be either operand, and the operands may be one array.
constexpr ThreeOperandAlias three_operand_aliases[] = {
    {"add3_n, apart", "sub3_n, apart", &VectorState::d, &VectorState::a, &VectorState::b},
    {"add3_n, dst is a", "sub3_n, dst is a", &VectorState::a, &VectorState::a, &VectorState::b},
    {"add3_n, dst is b", "sub3_n, dst is b", &VectorState::b, &VectorState::a, &VectorState::b},
    {"add3_n, a is b", "sub3_n, a is b", &VectorState::d, &VectorState::b, &VectorState::b},
    {"add3_n, dst, a and b one array", "sub3_n, dst, a and b one array", &VectorState::a,
     &VectorState::a, &VectorState::a},
};

// The array operations on vectors that each instruction set implements.
void check_vectors(Checker<VectorState>& run, std::uint8_t choice) {
    using K = KernelTable;
    const int count = run.count();
    run.expect_counted(
        "add_n", [&](const K& k, VectorState& s) { k.add_n(s.d, s.a, count); },
        [&](VectorState& s) { oracle::add_n(s.d, s.a, count); });
    run.expect_counted(
        "sub_n", [&](const K& k, VectorState& s) { k.sub_n(s.d, s.a, count); },
        [&](VectorState& s) { oracle::sub_n(s.d, s.a, count); });
    for (const ThreeOperandAlias& alias : three_operand_aliases) {
        const auto select = [&](VectorState& s, Operands3 member) { return &(s.*member)[0]; };
        run.expect_counted(
            alias.add_name,
            [&](const K& k, VectorState& s) {
                k.add3_n(select(s, alias.dst), select(s, alias.a), select(s, alias.b), count);
            },
            [&](VectorState& s) {
                oracle::add3_n(select(s, alias.dst), select(s, alias.a), select(s, alias.b), count);
            });
        run.expect_counted(
            alias.sub_name,
            [&](const K& k, VectorState& s) {
                k.sub3_n(select(s, alias.dst), select(s, alias.a), select(s, alias.b), count);
            },
            [&](VectorState& s) {
                oracle::sub3_n(select(s, alias.dst), select(s, alias.a), select(s, alias.b), count);
            });
    }

    run.expect_counted(
        "transform_n", [&](const K& k, VectorState& s) { k.transform_n(s.d, count, &s.n); },
        [&](VectorState& s) { oracle::transform_n(s.d, count, &s.n); });
    // The matrix inside the array: the matrix as it was on entry transforms
    // every element.
    for (const int offset : places(count, capacity - 3, choice)) {
        const auto inside = [offset](VectorState& s) {
            return reinterpret_cast<const Matrix*>(&s.d[offset]);
        };
        run.expect_counted(
            "transform_n over its own matrix",
            [&](const K& k, VectorState& s) { k.transform_n(s.d, count, inside(s)); },
            [&](VectorState& s) { oracle::transform_n(s.d, count, inside(s)); });
    }
}

// The single transform, which each instruction set implements.
void check_transforms(Checker<TransformState>& run) {
    using K = KernelTable;
    // The single transform on every element, all in one check. Into d,
    // downwards: a stray write above the element lands on a result already
    // stored. In place, upwards: a stray write above spoils the next
    // element's input, one below a result already stored.
    run.expect(
        "transform",
        [&](const K& k, TransformState& s) {
            for (int i = capacity - 1; i >= 0; --i) {
                k.transform(&s.d[i], &s.a[i], &s.ms[i]);
            }
        },
        [&](TransformState& s) {
            for (int i = capacity - 1; i >= 0; --i) {
                oracle::transform(&s.d[i], &s.a[i], &s.ms[i]);
            }
        });
    run.expect(
        "transform in place",
        [&](const K& k, TransformState& s) {
            for (int i = 0; i < capacity; ++i) {
                k.transform(&s.a[i], &s.a[i], &s.ms[i]);
            }
        },
        [&](TransformState& s) {
            for (int i = 0; i < capacity; ++i) {
                oracle::transform(&s.a[i], &s.a[i], &s.ms[i]);
            }
        });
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

// The matrix operations that each instruction set implements.
void check_matrices(Checker<MatrixState>& run, std::uint8_t choice, int shift) {
    using K = KernelTable;
    const int count = run.count();
    run.expect(
        "multiply", [&](const K& k, MatrixState& s) { k.multiply(&s.ms[0], &s.ms[1], &s.n); },
        [&](MatrixState& s) { oracle::multiply(&s.ms[0], &s.ms[1], &s.n); });
    run.expect(
        "multiply into b", [&](const K& k, MatrixState& s) { k.multiply(&s.n, &s.ms[1], &s.n); },
        [&](MatrixState& s) { oracle::multiply(&s.n, &s.ms[1], &s.n); });
    run.expect(
        "multiply with a equal to b",
        [&](const K& k, MatrixState& s) { k.multiply(&s.ms[0], &s.n, &s.n); },
        [&](MatrixState& s) { oracle::multiply(&s.ms[0], &s.n, &s.n); });

    run.expect_counted(
        "multiply_by_n", [&](const K& k, MatrixState& s) { k.multiply_by_n(s.ms, count, &s.n); },
        [&](MatrixState& s) { oracle::multiply_by_n(s.ms, count, &s.n); });
    // n inside the array: read afresh for every element.
    for (const int inside : places(count, capacity, choice)) {
        run.expect_counted(
            "multiply_by_n by an element of the array",
            [&](const K& k, MatrixState& s) { k.multiply_by_n(s.ms, count, &s.ms[inside]); },
            [&](MatrixState& s) { oracle::multiply_by_n(s.ms, count, &s.ms[inside]); });
    }

    // A refused matrix leaves dst as it was; the result says which.
    run.expect(
        "inverse", [&](const K& k, MatrixState& s) { s.result = k.inverse(&s.ms[0], &s.ms[1]); },
        [&](MatrixState& s) { s.result = oracle::inverse(&s.ms[0], &s.ms[1]); });
    run.expect(
        "inverse in place", [&](const K& k, MatrixState& s) { s.result = k.inverse(&s.n, &s.n); },
        [&](MatrixState& s) { s.result = oracle::inverse(&s.n, &s.n); });
    // The product's destination one to three groups from b.
    const int groups = shift % 4;
    if (groups != 0) {
        const auto b = [](MatrixState& s) { return &s.ms[capacity / 2]; };
        const auto into = [groups](MatrixState& s) {
            return shifted(&s.ms[capacity / 2], 4 * groups);
        };
        run.expect(
            "multiply overlapping b",
            [&](const K& k, MatrixState& s) { k.multiply(into(s), &s.n, b(s)); },
            [&](MatrixState& s) { oracle::multiply(into(s), &s.n, b(s)); });
    }
}

// Destinations that overlap an operand at `shift` floats (not 0): the
// result is that of doing element 0, 1, 2, ... in turn, which the oracle
// does.
void check_overlaps(Checker<OverlapState>& run, int shift) {
    using K = KernelTable;
    const int count = run.count();
    const auto operand = [](OverlapState& s) { return &s.pool[pool_operand]; };
    const auto dst = [shift](OverlapState& s) { return shifted(&s.pool[pool_operand], shift); };
    const auto other = [](OverlapState& s) { return &s.pool[0]; };
    run.expect_counted(
        "add_n overlapping",
        [&](const K& k, OverlapState& s) { k.add_n(dst(s), operand(s), count); },
        [&](OverlapState& s) { oracle::add_n(dst(s), operand(s), count); });
    run.expect_counted(
        "sub_n overlapping",
        [&](const K& k, OverlapState& s) { k.sub_n(dst(s), operand(s), count); },
        [&](OverlapState& s) { oracle::sub_n(dst(s), operand(s), count); });
    run.expect_counted(
        "add3_n overlapping a",
        [&](const K& k, OverlapState& s) { k.add3_n(dst(s), operand(s), other(s), count); },
        [&](OverlapState& s) { oracle::add3_n(dst(s), operand(s), other(s), count); });
    run.expect_counted(
        "sub3_n overlapping b",
        [&](const K& k, OverlapState& s) { k.sub3_n(dst(s), other(s), operand(s), count); },
        [&](OverlapState& s) { oracle::sub3_n(dst(s), other(s), operand(s), count); });
}

// The operations that only exist as public entry points.
void check_public_only(Checker<MatrixState>& run) {
    using K = KernelTable;
    run.expect(
        "matrix_identity", [](const K&, MatrixState& s) { matrix_identity(&s.ms[0]); },
        [](MatrixState& s) { oracle::identity(&s.ms[0]); });
    run.expect(
        "matrix_transpose", [](const K&, MatrixState& s) { matrix_transpose(&s.ms[0], &s.ms[1]); },
        [](MatrixState& s) { oracle::transpose(&s.ms[0], &s.ms[1]); });
    run.expect(
        "matrix_multiply_by", [](const K&, MatrixState& s) { matrix_multiply_by(&s.ms[0], &s.n); },
        [](MatrixState& s) { oracle::multiply_by(&s.ms[0], &s.n); });
    run.expect(
        "matrix_multiply_by itself",
        [](const K&, MatrixState& s) { matrix_multiply_by(&s.ms[0], &s.ms[0]); },
        [](MatrixState& s) { oracle::multiply_by(&s.ms[0], &s.ms[0]); });
    run.expect(
        "matrix_rotation",
        [](const K&, MatrixState& s) {
            const float* k = s.scalars;
            matrix_rotation(&s.ms[0], k[0], k[1], k[2], k[3], k[4], k[5]);
        },
        [](MatrixState& s) {
            const float* k = s.scalars;
            oracle::rotation(&s.ms[0], k[0], k[1], k[2], k[3], k[4], k[5]);
        });
}

int decode_geometry_count(std::uint8_t byte) {
    const auto value = static_cast<std::int8_t>(byte);
    if (value == INT8_MIN) {
        return INT_MIN;
    }
    return value > geometry_capacity ? value % (geometry_capacity + 1) : value;
}

// Every single-item case of the tests' table, through the public functions.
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

GeometryArrays geometry_arrays(Floats& floats) {
    GeometryArrays start{};
    for (int i = 0; i < geometry_capacity; ++i) {
        floats.fill(start.a[i]);
        floats.fill(start.b[i]);
        floats.fill(start.d[i]);
        start.dots[i] = floats.next();
    }
    return start;
}

// The geometry array forms; with a count of zero or less nothing may change
// at all.
void check_geometry_arrays(Checker<GeometryArrays>& run, float s, std::uint8_t choice) {
    using A = GeometryArrays;
    using K = KernelTable;
    const int count = run.count();
    run.expect_counted(
        "vector_scale_n", [&](const K& k, A& x) { k.scale_n(x.d, count, s); },
        [&](A& x) { oracle::scale_n(x.d, count, s); });
    run.expect_counted(
        "vector_normalize3_n", [&](const K& k, A& x) { k.normalize3_n(x.d, count); },
        [&](A& x) { oracle::normalize3_n(x.d, count); });
    run.expect_counted(
        "vector_dot3_n", [&](const K& k, A& x) { k.dot3_n(x.dots, x.a, x.b, count); },
        [&](A& x) { oracle::dot3_n(x.dots, x.a, x.b, count); });
    run.expect_counted(
        "vector_dot3_n, a is b", [&](const K& k, A& x) { k.dot3_n(x.dots, x.b, x.b, count); },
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
        run.expect_counted(
            alias.name,
            [&](const K& k, A& x) { k.cross3_n(x.*alias.dst, x.*alias.lhs, x.*alias.rhs, count); },
            [&](A& x) { oracle::cross3_n(x.*alias.dst, x.*alias.lhs, x.*alias.rhs, count); });
    }
    // The conventional arithmetic, minimum, maximum and clamp, with the
    // aliases they allow and their operands inside the array.
    for (const auto& alias : cross_aliases) {
        run.expect_counted(
            "vector_min_n",
            [&](const K& k, A& x) { k.min_n(x.*alias.dst, x.*alias.lhs, x.*alias.rhs, count); },
            [&](A& x) { oracle::min_n(x.*alias.dst, x.*alias.lhs, x.*alias.rhs, count); });
        run.expect_counted(
            "vector_max_n",
            [&](const K& k, A& x) { k.max_n(x.*alias.dst, x.*alias.lhs, x.*alias.rhs, count); },
            [&](A& x) { oracle::max_n(x.*alias.dst, x.*alias.lhs, x.*alias.rhs, count); });
    }
    run.expect_counted(
        "vector_madd_n", [&](const K& k, A& x) { k.madd_n(x.d, x.a, s, count); },
        [&](A& x) { oracle::madd_n(x.d, x.a, s, count); });
    run.expect_counted(
        "vector_madd_n, b is dst", [&](const K& k, A& x) { k.madd_n(x.d, x.d, s, count); },
        [&](A& x) { oracle::madd_n(x.d, x.d, s, count); });
    for (const int inside : places(count, geometry_capacity - 1, choice)) {
        run.expect_counted(
            "vector_offset_n", [&](const K& k, A& x) { k.offset_n(x.d, count, &x.d[inside]); },
            [&](A& x) { oracle::offset_n(x.d, count, &x.d[inside]); });
        run.expect_counted(
            "vector_clamp_n",
            [&](const K& k, A& x) { k.clamp_n(x.d, count, &x.d[inside], &x.d[inside + 1]); },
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
    run.expect_counted(
        "matrix_inverse_n",
        [&](const K& k, A& x) {
            record(x, k.inverse_n(as_matrices(x.d), as_matrices(x.a), matrices, flags(x)));
        },
        [&](A& x) {
            record(x, oracle::inverse_n(as_matrices(x.d), as_matrices(x.a), matrices, flags(x)));
        });
    run.expect_counted(
        "matrix_inverse_n in place",
        [&](const K& k, A& x) {
            record(x, k.inverse_n(as_matrices(x.a), as_matrices(x.a), matrices, nullptr));
        },
        [&](A& x) {
            record(x, oracle::inverse_n(as_matrices(x.a), as_matrices(x.a), matrices, nullptr));
        });
    // The quaternion apart, and inside the part of the array that the
    // rotation writes.
    const auto quat_at = [](Vector& v) { return reinterpret_cast<const Quat*>(&v); };
    run.expect_counted(
        "quat_rotate_n", [&](const K& k, A& x) { k.quat_rotate_n(x.d, count, quat_at(x.a[0])); },
        [&](A& x) { oracle::quat_rotate_n(x.d, count, quat_at(x.a[0])); });
    for (const int inside : places(count, std::min(count, geometry_capacity), choice)) {
        run.expect_counted(
            "quat_rotate_n by an element of the array",
            [&](const K& k, A& x) { k.quat_rotate_n(x.d, count, quat_at(x.d[inside])); },
            [&](A& x) { oracle::quat_rotate_n(x.d, count, quat_at(x.d[inside])); });
    }
}

// The public entry points, then every compiled table that this processor
// runs.
Paths every_path() {
    static const std::vector<const KernelTable*> paths = [] {
        std::vector<const KernelTable*> list{&tables::public_api};
        for (const KernelTable* kernels : detmath::kernel_tables()) {
            if (kernels->supported()) {
                list.push_back(kernels);
            }
        }
        return list;
    }();
    return paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    static const KernelTable* const public_only[] = {&tables::public_api};
    Input input;
    Floats floats(data + 2, size - 2);
    for (Vector& v : input.pool) {
        floats.fill(v);
    }
    for (int i = 0; i < capacity; ++i) {
        floats.fill(input.a[i]);
        floats.fill(input.b[i]);
        floats.fill(input.d[i]);
        floats.fill(input.ms[i]);
    }
    floats.fill(input.n);
    for (float& scalar : input.scalars) {
        scalar = floats.next();
    }

    const int count = decode_count(data[0]);
    const int shift = static_cast<std::int8_t>(data[1]) % 69;
    const std::uint8_t choice = data[1];
    {
        VectorState start;
        std::copy(std::begin(input.a), std::end(input.a), start.a);
        std::copy(std::begin(input.b), std::end(input.b), start.b);
        std::copy(std::begin(input.d), std::end(input.d), start.d);
        start.n = input.n;
        Checker<VectorState> run(start, every_path(), count);
        check_vectors(run, choice);
    }
    {
        TransformState start;
        std::copy(std::begin(input.a), std::end(input.a), start.a);
        std::copy(std::begin(input.d), std::end(input.d), start.d);
        std::copy(std::begin(input.ms), std::end(input.ms), start.ms);
        Checker<TransformState> run(start, every_path(), count);
        check_transforms(run);
    }
    {
        MatrixState start{};
        std::copy(std::begin(input.ms), std::end(input.ms), start.ms);
        start.n = input.n;
        std::copy(std::begin(input.scalars), std::end(input.scalars), start.scalars);
        Checker<MatrixState> run(start, every_path(), count);
        check_matrices(run, choice, shift);
        Checker<MatrixState> public_run(start, public_only, count);
        check_public_only(public_run);
    }
    if (shift != 0) {
        OverlapState start;
        std::copy(std::begin(input.pool), std::end(input.pool), start.pool);
        Checker<OverlapState> run(start, every_path(), count);
        check_overlaps(run, shift);
    }

    Floats geometry_floats(data + 1, size - 1);
    check_geometry_cases(geometry_floats);
    const GeometryArrays arrays = geometry_arrays(geometry_floats);
    const float scale = geometry_floats.next();
    Checker<GeometryArrays> run(arrays, every_path(), decode_geometry_count(data[0]));
    check_geometry_arrays(run, scale, choice);
    return 0;
}
