// SPDX-License-Identifier: MIT
// The inline forms of <detmath/linalg.h> against the library's functions,
// bit for bit, each compiled with flags a consumer may use (inline_ops.h):
// random inputs with NaNs, infinities and subnormals mixed in, every
// aliasing the functions allow, and every floating-point mode. The same
// code without its barriers must fail the comparison, or the comparison
// proves nothing.
//
// This file itself calls only the library's functions (DETMATH_NO_INLINE).
#include "inline_ops.h"
#include "oracle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

// DETMATH_NO_INLINE leaves every name to the library's function.
#if defined(DETMATH_INLINE_ENABLED) || defined(vector_transform) || defined(vector_transform_n) || \
    defined(matrix_multiply) || defined(vector_dot3) || defined(vector_cross3) ||                  \
    defined(vector_length3) || defined(vector_normalize3) || defined(quat_rotate) ||               \
    defined(quat_multiply)
#error "DETMATH_NO_INLINE must turn the inline forms off"
#endif

namespace {

const InlineOps* const protected_tables[] = {
    &inline_ops_o2,           &inline_ops_fast_math,        &inline_ops_fast_math_cxx,
    &inline_ops_contract,
#if defined(INLINE_TESTS_INTEL_SYNTAX)
    &inline_ops_intel_syntax, &inline_ops_intel_syntax_avx,
#endif
};
const InlineOps* const unprotected_tables[] = {&inline_ops_fast_math_unprotected,
                                               &inline_ops_contract_unprotected};

bool runnable(const InlineOps& ops) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    return ops.needs_fma == 0 || __builtin_cpu_supports("fma");
#else
    return ops.needs_fma == 0;
#endif
}

bool same_bytes(const Vector& lhs, const Vector& rhs) {
    // Bytes, not values: NaN results must agree in every bit too.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
    return std::memcmp(&lhs, &rhs, sizeof lhs) == 0;
}

int different_lanes(const Vector& lhs, const Vector& rhs) {
    const float left[4] = {lhs.x, lhs.y, lhs.z, lhs.w};
    const float right[4] = {rhs.x, rhs.y, rhs.z, rhs.w};
    int count = 0;
    for (int j = 0; j < 4; ++j) {
        count += std::bit_cast<std::uint32_t>(left[j]) != std::bit_cast<std::uint32_t>(right[j]);
    }
    return count;
}

// Inputs of two kinds, alternating: the oracle's, with zeros, infinities,
// NaNs and subnormals mixed in (most results then come from the library),
// and finite values of every sign and of magnitudes from 2^-30 to 2^30,
// whose sums a fused or reordered form rounds differently.
class Cases {
  public:
    explicit Cases(std::uint64_t seed) : specials_(seed), state_(seed) {}

    float next_float(bool special) {
        if (special) {
            return specials_.next_float();
        }
        const std::uint64_t bits = next_bits();
        const auto exponent = static_cast<std::uint32_t>(127 - 30 + (bits >> 40U) % 61U);
        const auto mantissa = static_cast<std::uint32_t>(bits) & 0x007FFFFFU;
        const auto sign = static_cast<std::uint32_t>(bits >> 63U) << 31U;
        return std::bit_cast<float>(sign | exponent << 23U | mantissa);
    }

    Vector next_vector(bool special) {
        return Vector{next_float(special), next_float(special), next_float(special),
                      next_float(special)};
    }

    Matrix next_matrix(bool special) {
        Matrix m;
        for (auto& group : m.m) {
            for (float& element : group) {
                element = next_float(special);
            }
        }
        return m;
    }

  private:
    std::uint64_t next_bits() {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31U);
    }

    oracle::Inputs specials_;
    std::uint64_t state_;
};

constexpr int case_count = 20000;

// One transform by the table's inline form and by the library's function.
struct Both {
    Vector ours;
    Vector library;
};

Both transform_both(const InlineOps* ops, const Vector& src, const Matrix& m) {
    Both both{};
    ops->transform(&both.ours, &src, &m);
    vector_transform(&both.library, &src, &m);
    return both;
}

// Calls check(ops) for each protected table this CPU can run, with the
// table's name on every failure.
template <typename Check>
void for_each_protected(Check check) {
    for (const InlineOps* ops : protected_tables) {
        if (runnable(*ops)) {
            SCOPED_TRACE(ops->name);
            check(ops);
        }
    }
}

TEST(InlineForms, TransformGivesTheLibrarysBits) {
    for_each_protected([&](const InlineOps* ops) {
        Cases cases(21);
        int computed_inline = 0;
        int failures = 0;
        for (int i = 0; i < case_count && failures < 5; ++i) {
            const bool special = i % 2 == 0;
            const Vector src = cases.next_vector(special);
            const Matrix m = cases.next_matrix(special);
            Vector ours;
            Vector library;
            Vector model;
            ops->transform(&ours, &src, &m);
            vector_transform(&library, &src, &m);
            oracle::transform(&model, &src, &m);
            if (!same_bytes(ours, library) || !oracle::same_bits(ours, model)) {
                ++failures;
                ADD_FAILURE() << "case " << i << ": inline " << oracle::describe(ours)
                              << ", library " << oracle::describe(library) << ", model "
                              << oracle::describe(model) << "\nsrc " << oracle::describe(src)
                              << "\nm " << oracle::describe(m);
            }
            computed_inline += ops->needs_library(&library) == 0;
        }
        // Most ordinary cases must have been computed by the inline code
        // itself, not handed to the library.
        if (ops->enabled != 0) {
            EXPECT_GT(computed_inline, case_count / 4);
        }
    });
}

// dst may be src, and may overlap the matrix: everything is read first.
TEST(InlineForms, TransformReadsEverythingBeforeItWrites) {
    for_each_protected([&](const InlineOps* ops) {
        Cases cases(22);
        for (int i = 0; i < 200; ++i) {
            const Vector src = cases.next_vector(false);
            const Matrix m = cases.next_matrix(false);
            Vector ours = src;
            Vector library = src;
            ops->transform(&ours, &ours, &m);
            vector_transform(&library, &library, &m);
            EXPECT_TRUE(same_bytes(ours, library)) << "dst == src, case " << i;
            for (int group = 0; group < 4; ++group) {
                Matrix ours_m = m;
                Matrix library_m = m;
                Vector* ours_dst = std::launder(reinterpret_cast<Vector*>(ours_m.m[group]));
                Vector* library_dst = std::launder(reinterpret_cast<Vector*>(library_m.m[group]));
                ops->transform(ours_dst, &src, &ours_m);
                vector_transform(library_dst, &src, &library_m);
                // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
                EXPECT_EQ(std::memcmp(&ours_m, &library_m, sizeof ours_m), 0)
                    << "dst is group " << group << " of m, case " << i;
            }
        }
    });
}

// vector_transform_n: up to eight vectors inline, more the library's; a
// count of zero or less touches nothing, and an array that overlaps the
// matrix is transformed by the matrix as it was on entry.
TEST(InlineForms, TransformArrayOfOneOrMore) {
    for_each_protected([&](const InlineOps* ops) {
        Cases cases(27);
        for (int i = 0; i < 200; ++i) {
            for (const int count : {1, 2, 3, 5, 8, 9, 0, -1, INT_MIN}) {
                Vector ours[9];
                Vector library[9];
                for (Vector& v : ours) {
                    v = cases.next_vector(i % 4 == 0);
                }
                std::memcpy(library, ours, sizeof ours);
                const Matrix m = cases.next_matrix(i % 4 == 0);
                ops->transform_n(ours, count, &m);
                vector_transform_n(library, count, &m);
                // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
                EXPECT_EQ(std::memcmp(ours, library, sizeof ours), 0)
                    << "count " << count << ", case " << i;
            }
            // Vectors inside the matrix they are transformed by: the last
            // `count` groups, so that the array ends where the matrix does.
            for (const int count : {1, 2, 3, 4}) {
                Matrix ours_m = cases.next_matrix(false);
                Matrix library_m = ours_m;
                ops->transform_n(std::launder(reinterpret_cast<Vector*>(ours_m.m[4 - count])),
                                 count, &ours_m);
                vector_transform_n(std::launder(reinterpret_cast<Vector*>(library_m.m[4 - count])),
                                   count, &library_m);
                // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
                EXPECT_EQ(std::memcmp(&ours_m, &library_m, sizeof ours_m), 0)
                    << "count " << count << " inside the matrix, case " << i;
            }
        }
    });
}

// The inline transform adds its +0 to the last product instead of starting
// from it: zero products of every sign, where the two orders would differ
// if they could.
TEST(InlineForms, TransformSignedZeros) {
    for_each_protected([&](const InlineOps* ops) {
        for (unsigned signs = 0; signs < 256; ++signs) {
            // Zero lanes of src of the signs in bits 0-3, groups of m of
            // the signs in bits 4-7 (1 or -1, so each product is a zero).
            const auto sign = [signs](unsigned bit) {
                return (signs >> bit & 1U) != 0 ? -1.0F : 1.0F;
            };
            const Vector src = {0.0F * sign(0), 0.0F * sign(1), 0.0F * sign(2), 0.0F * sign(3)};
            Matrix m;
            for (unsigned group = 0; group < 4; ++group) {
                for (float& element : m.m[group]) {
                    element = sign(4 + group);
                }
            }
            const Both both = transform_both(ops, src, m);
            Vector model;
            oracle::transform(&model, &src, &m);
            EXPECT_TRUE(same_bytes(both.ours, both.library) && oracle::same_bits(both.ours, model))
                << "signs " << signs << ": inline " << oracle::describe(both.ours) << ", library "
                << oracle::describe(both.library);
        }
    });
}

// matrix_multiply, inline where the table was compiled for AVX: the same
// bits as the library's, with dst a matrix of its own, b itself, or any
// other float offset from a or b (which the library defines group by group,
// and the inline form leaves to it).
TEST(InlineForms, MultiplyGivesTheLibrarysBits) {
    for_each_protected([&](const InlineOps* ops) {
        Cases cases(28);
        int failures = 0;
        for (int i = 0; i < 4000 && failures < 5; ++i) {
            Matrix ours[3] = {cases.next_matrix(i % 2 == 0), cases.next_matrix(i % 2 == 0),
                              cases.next_matrix(false)};
            Matrix library[3];
            std::memcpy(library, ours, sizeof ours);
            // a is ours[0], b is ours[1]; dst starts `shift` floats past a.
            const int shift = i % 40 < 20 ? 32 : i % 40 == 20 ? 16 : i % 40 - 20;
            const auto at = [shift](Matrix* three) {
                return std::launder(reinterpret_cast<Matrix*>(&three[0].m[0][0] + shift));
            };
            ops->multiply(at(ours), &ours[0], &ours[1]);
            (matrix_multiply)(at(library), &library[0], &library[1]);
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
            if (std::memcmp(ours, library, sizeof ours) != 0) {
                ++failures;
                ADD_FAILURE() << "case " << i << ", dst " << shift << " floats past a";
            }
        }
    });
}

// --- The single-item geometry operations ------------------------------

// Where the result goes: a vector of its own, which starts as a sentinel so
// that "left untouched" shows, or the first or the second operand.
enum class Into { own, first, second };

struct Outcome {
    Vector out;
    std::uint32_t value;  // the bits of a float result, or an int result
};

// One operation on a and b, by the table's inline form or, with no table,
// by the library's function.
using Run = Outcome (*)(const InlineOps* ops, Into into, const Vector& a, const Vector& b);

Quat as_quat(const Vector& v) { return Quat{v.x, v.y, v.z, v.w}; }
Vector as_vector(const Quat& q) { return Vector{q.x, q.y, q.z, q.w}; }

constexpr Vector sentinel = {12345.0F, -6789.0F, 0.5F, -0.25F};

struct Geometry {
    const char* name;
    bool into_first;   // dst may be the first operand
    bool into_second;  // dst may be the second operand
    Run run;
};

const Geometry geometry[] = {
    {"vector_dot3", false, false,
     [](const InlineOps* ops, Into, const Vector& a, const Vector& b) {
         const float dot = ops != nullptr ? ops->dot3(&a, &b) : vector_dot3(&a, &b);
         return Outcome{sentinel, std::bit_cast<std::uint32_t>(dot)};
     }},
    {"vector_cross3", true, true,
     [](const InlineOps* ops, Into into, const Vector& a, const Vector& b) {
         Vector left = a;
         Vector right = b;
         Vector own = sentinel;
         Vector* dst = into == Into::first ? &left : into == Into::second ? &right : &own;
         (ops != nullptr ? ops->cross3 : vector_cross3)(dst, &left, &right);
         return Outcome{*dst, 0};
     }},
    {"vector_length3", false, false,
     [](const InlineOps* ops, Into, const Vector& a, const Vector&) {
         const float length = ops != nullptr ? ops->length3(&a) : vector_length3(&a);
         return Outcome{sentinel, std::bit_cast<std::uint32_t>(length)};
     }},
    {"vector_normalize3", true, false,
     [](const InlineOps* ops, Into into, const Vector& a, const Vector&) {
         Vector v = a;
         Vector own = sentinel;
         Vector* dst = into == Into::first ? &v : &own;
         const int done = (ops != nullptr ? ops->normalize3 : vector_normalize3)(dst, &v);
         return Outcome{*dst, static_cast<std::uint32_t>(done)};
     }},
    {"quat_rotate", false, true,
     [](const InlineOps* ops, Into into, const Vector& a, const Vector& b) {
         const Quat q = as_quat(a);
         Vector v = b;
         Vector own = sentinel;
         Vector* dst = into == Into::second ? &v : &own;
         (ops != nullptr ? ops->quat_rotate : quat_rotate)(dst, &q, &v);
         return Outcome{*dst, 0};
     }},
    {"vector_add", true, true,
     [](const InlineOps* ops, Into into, const Vector& a, const Vector& b) {
         Vector left = a;
         Vector right = b;
         Vector own = sentinel;
         Vector* dst = into == Into::first ? &left : into == Into::second ? &right : &own;
         (ops != nullptr ? ops->add : vector_add)(dst, &left, &right);
         return Outcome{*dst, 0};
     }},
    {"vector_sub", true, true,
     [](const InlineOps* ops, Into into, const Vector& a, const Vector& b) {
         Vector left = a;
         Vector right = b;
         Vector own = sentinel;
         Vector* dst = into == Into::first ? &left : into == Into::second ? &right : &own;
         (ops != nullptr ? ops->sub : vector_sub)(dst, &left, &right);
         return Outcome{*dst, 0};
     }},
    {"vector_scale", true, false,
     [](const InlineOps* ops, Into into, const Vector& a, const Vector& b) {
         Vector v = a;
         Vector own = sentinel;
         Vector* dst = into == Into::first ? &v : &own;
         (ops != nullptr ? ops->scale : vector_scale)(dst, &v, b.x);
         return Outcome{*dst, 0};
     }},
    // The product and the sum rounded apart: a fused form differs here.
    {"vector_madd", true, true,
     [](const InlineOps* ops, Into into, const Vector& a, const Vector& b) {
         Vector left = a;
         Vector right = b;
         Vector own = sentinel;
         Vector* dst = into == Into::first ? &left : into == Into::second ? &right : &own;
         (ops != nullptr ? ops->madd : vector_madd)(dst, &left, &right, a.w + b.y);
         return Outcome{*dst, 0};
     }},
    {"vector_min", true, true,
     [](const InlineOps* ops, Into into, const Vector& a, const Vector& b) {
         Vector left = a;
         Vector right = into == Into::own ? Vector{-0.0F, b.y, b.z, b.w} : b;
         Vector own = sentinel;
         Vector* dst = into == Into::first ? &left : into == Into::second ? &right : &own;
         (ops != nullptr ? ops->min : vector_min)(dst, &left, &right);
         return Outcome{*dst, 0};
     }},
    {"vector_max", true, true,
     [](const InlineOps* ops, Into into, const Vector& a, const Vector& b) {
         Vector left = into == Into::own ? Vector{0.0F, a.y, a.z, a.w} : a;
         Vector right = b;
         Vector own = sentinel;
         Vector* dst = into == Into::first ? &left : into == Into::second ? &right : &own;
         (ops != nullptr ? ops->max : vector_max)(dst, &left, &right);
         return Outcome{*dst, 0};
     }},
    {"quat_multiply", true, true,
     [](const InlineOps* ops, Into into, const Vector& a, const Vector& b) {
         Quat left = as_quat(a);
         Quat right = as_quat(b);
         Quat own = as_quat(sentinel);
         Quat* dst = into == Into::first ? &left : into == Into::second ? &right : &own;
         (ops != nullptr ? ops->quat_multiply : quat_multiply)(dst, &left, &right);
         return Outcome{as_vector(*dst), 0};
     }},
};

bool same_outcome(const Outcome& lhs, const Outcome& rhs) {
    return same_bytes(lhs.out, rhs.out) && lhs.value == rhs.value;
}

std::string describe(const Outcome& outcome) {
    return oracle::describe(outcome.out) + " / " + std::to_string(outcome.value);
}

// Inputs for a geometry case: unit quaternions and vectors of every size
// make the ordinary cases; the oracle's specials and zero vectors the rest.
std::pair<Vector, Vector> geometry_case(Cases& cases, int i) {
    const bool special = i % 3 == 0;
    Vector a = cases.next_vector(special);
    const Vector b = cases.next_vector(special);
    if (i % 7 == 1) {
        a = Vector{0.0F, -0.0F, 0.0F, a.w};  // a zero length: refused by normalize3
    }
    return {a, b};
}

TEST(InlineForms, GeometryGivesTheLibrarysBits) {
    for (const InlineOps* ops : protected_tables) {
        if (!runnable(*ops)) {
            continue;
        }
        SCOPED_TRACE(ops->name);
        for (const Geometry& op : geometry) {
            SCOPED_TRACE(op.name);
            Cases cases(25);
            int failures = 0;
            for (int i = 0; i < case_count && failures < 5; ++i) {
                const auto [a, b] = geometry_case(cases, i);
                for (const Into into : {Into::own, Into::first, Into::second}) {
                    if ((into == Into::first && !op.into_first) ||
                        (into == Into::second && !op.into_second)) {
                        continue;
                    }
                    const Outcome ours = op.run(ops, into, a, b);
                    const Outcome library = op.run(nullptr, into, a, b);
                    if (!same_outcome(ours, library)) {
                        ++failures;
                        ADD_FAILURE()
                            << "case " << i << " into " << static_cast<int>(into) << ": inline "
                            << describe(ours) << ", library " << describe(library) << "\na "
                            << oracle::describe(a) << "\nb " << oracle::describe(b);
                    }
                }
            }
        }
    }
}

// The negative control: without the barriers, the same code compiled with
// the same flags gives other bits, and the comparison above notices.
TEST(InlineForms, WithoutBarriersTheFlagsChangeTheBits) {
    for (const InlineOps* ops : unprotected_tables) {
        if (!runnable(*ops) || ops->enabled == 0) {
            continue;
        }
        SCOPED_TRACE(ops->name);
        Cases cases(23);
        int different = 0;
        for (int i = 0; i < case_count; ++i) {
            const Vector src = cases.next_vector(false);
            const Matrix m = cases.next_matrix(false);
            const Both both = transform_both(ops, src, m);
            different += different_lanes(both.ours, both.library);
        }
        // A fused or reordered sum differs in about one lane in ten of
        // such inputs.
        EXPECT_GT(different, 4 * case_count / 100);
        // An operation may come out exact by chance of the compiler's
        // choices: clang computes dot3's three products in one vector
        // multiply, which it cannot fuse, and without fused multiply-add
        // (-ffast-math for plain x86-64) only the longer sums can be
        // reordered. At least one must differ.
        int operations_differing = 0;
        for (const Geometry& op : geometry) {
            Cases geometry_cases(26);
            int differing = 0;
            for (int i = 0; i < case_count; ++i) {
                const Vector a = geometry_cases.next_vector(false);
                const Vector b = geometry_cases.next_vector(false);
                differing +=
                    !same_outcome(op.run(ops, Into::own, a, b), op.run(nullptr, Into::own, a, b));
            }
            operations_differing += differing > 0 ? 1 : 0;
            std::printf("%s: %s: %d of %d results differ\n", ops->name, op.name, differing,
                        case_count);
        }
        EXPECT_GE(operations_differing, 1);
        // The inline product, where the table has one (AVX).
        if (ops->inline_multiply != 0) {
            Cases products(29);
            int products_differing = 0;
            for (int i = 0; i < 2000; ++i) {
                const Matrix a = products.next_matrix(false);
                const Matrix b = products.next_matrix(false);
                Matrix ours;
                Matrix library;
                ops->multiply(&ours, &a, &b);
                (matrix_multiply)(&library, &a, &b);
                // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
                products_differing += std::memcmp(&ours, &library, sizeof ours) != 0 ? 1 : 0;
            }
            std::printf("%s: matrix_multiply: %d of 2000 products differ\n", ops->name,
                        products_differing);
            EXPECT_GT(products_differing, 0);
        }
        std::printf("%s: %d of %d lanes differ\n", ops->name, different, 4 * case_count);
    }
}

// Only NaN lanes need the library's canonical NaN; an infinite lane is the
// library's bits already.
TEST(InlineForms, NaNResultsGoToTheLibrary) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector handled_inline[] = {
        {0.0F, -0.0F, 1.0F, -1.0F},
        {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
         std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min()},
        {-std::numeric_limits<float>::denorm_min(), 3.0e-39F, 1.0e30F, -7.5F},
        {1.0F, inf, 1.0F, 1.0F},
        {1.0F, 1.0F, -inf, 1.0F},
        {inf, -inf, inf, -inf},
        // Values whose exponent bits or to all ones: a test that ors lanes
        // together would see a NaN here.
        {1.0F, 2.0F, 1.5F, 2.5F},
    };
    const Vector sent_to_library[] = {
        {nan, 0.0F, 0.0F, 0.0F},
        {0.0F, 0.0F, 0.0F, -nan},
        {inf, nan, -inf, 1.0F},
        {std::bit_cast<float>(0x7F800001U), 1.0F, 1.0F, 1.0F},  // signalling NaN
        {1.0F, 1.0F, 1.0F, std::bit_cast<float>(0xFFFFFFFFU)},
    };
    for_each_protected([&](const InlineOps* ops) {
        if (ops->enabled == 0) {
            return;
        }
        for (const Vector& v : handled_inline) {
            EXPECT_EQ(ops->needs_library(&v), 0) << oracle::describe(v);
        }
        for (const Vector& v : sent_to_library) {
            EXPECT_NE(ops->needs_library(&v), 0) << oracle::describe(v);
        }
    });
}

// --- Floating-point modes ------------------------------------------------

struct Mode {
    const char* name;
    // Sets the mode on top of the default one.
    void (*enter)();
};

#if defined(__x86_64__)
constexpr unsigned int default_csr = 0x1F80U;  // all exceptions masked, round to nearest
std::uint64_t read_mode() { return _mm_getcsr() & 0xFFC0U; }  // without the status flags
void set_csr(unsigned int bits) { _mm_setcsr(default_csr | bits); }
void restore_default_mode() { _mm_setcsr(default_csr); }
const Mode modes[] = {
    {"flush to zero", [] { set_csr(0x8000U); }},
    {"denormals are zero", [] { set_csr(0x0040U); }},
    {"both flushes", [] { set_csr(0x8040U); }},
    {"round upward", [] { set_csr(0x4000U); }},
    {"round downward", [] { set_csr(0x2000U); }},
    {"round toward zero", [] { set_csr(0x6000U); }},
    {"round upward, flush to zero", [] { set_csr(0xC000U); }},
};
#elif defined(__aarch64__)
std::uint64_t read_mode() {
    std::uint64_t fpcr = 0;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    return fpcr;
}
void set_fpcr(std::uint64_t bits) { __asm__ volatile("msr fpcr, %0" : : "r"(bits)); }
void restore_default_mode() { set_fpcr(0); }
const Mode modes[] = {
    {"flush to zero", [] { set_fpcr(1ULL << 24U); }},
    {"round upward", [] { set_fpcr(1ULL << 22U); }},
    {"round downward", [] { set_fpcr(2ULL << 22U); }},
    {"round toward zero", [] { set_fpcr(3ULL << 22U); }},
    {"round upward, flush to zero", [] { set_fpcr(1ULL << 24U | 1ULL << 22U); }},
};
#else
std::uint64_t read_mode() { return static_cast<std::uint64_t>(std::fegetround()); }
void restore_default_mode() { std::fesetround(FE_TONEAREST); }
const Mode modes[] = {
    {"rounding mode unchanged", [] {}},
};
#endif

// In every mode but the default one the inline forms hand the work to the
// library, which then gives the default mode's bits; the mode is as the
// caller left it afterwards.
TEST(InlineForms, OtherModesGoToTheLibrary) {
    const Vector finite = {1.0F, -2.0F, 0.5F, 0.0F};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        for (const InlineOps* ops : protected_tables) {
            if (!runnable(*ops)) {
                continue;
            }
            SCOPED_TRACE(ops->name);
            Cases cases(24);
            mode.enter();
            const std::uint64_t entered = read_mode();
            const int needs_library = ops->needs_library(&finite);
            bool same = true;
            for (int i = 0; i < 2000 && same; ++i) {
                const bool special = i % 4 == 0;
                const Vector src = cases.next_vector(special);
                const Matrix m = cases.next_matrix(special);
                const Both both = transform_both(ops, src, m);
                Matrix ours_product;
                Matrix library_product;
                ops->multiply(&ours_product, &m, &m);
                (matrix_multiply)(&library_product, &m, &m);
                Vector ours_array[8];
                Vector library_array[8];
                for (Vector& v : ours_array) {
                    v = cases.next_vector(special);
                }
                std::memcpy(library_array, ours_array, sizeof ours_array);
                const int count = 1 + i % 8;
                ops->transform_n(ours_array, count, &m);
                vector_transform_n(library_array, count, &m);
                same =
                    same_bytes(both.ours, both.library) &&
                    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
                    std::memcmp(ours_array, library_array, sizeof ours_array) == 0 &&
                    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
                    std::memcmp(&ours_product, &library_product, sizeof ours_product) == 0;
                for (const Geometry& op : geometry) {
                    same = same && same_outcome(op.run(ops, Into::own, src, src),
                                                op.run(nullptr, Into::own, src, src));
                }
            }
            const std::uint64_t after = read_mode();
            restore_default_mode();
            if (ops->enabled != 0) {
                EXPECT_NE(needs_library, 0);
            }
            EXPECT_TRUE(same);
            EXPECT_EQ(after, entered);
        }
    }
}

}  // namespace
