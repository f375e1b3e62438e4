// SPDX-License-Identifier: MIT
// Floating-point traps: with FE_INVALID, FE_DIVBYZERO or FE_OVERFLOW
// unmasked, a call traps only where the documented arithmetic on the
// caller's own inputs raises that exception, the same on every kernel set
// and in every inline form. Each operation runs on a table of inputs (the
// ordinary, a zero vector, and the faults a w that is only carried or
// ignored can hide: huge, infinite, a signalling NaN; then NaNs and
// infinities where they are computed with) and, for the array forms, at
// counts that leave every kind of part-filled group.
//
// Two checks on each path: the exceptions the call raises with everything
// masked (which any machine can test, an emulator included) are those the
// scalar reference raises; and, in a child process with the exceptions
// unmasked, the call traps exactly when the reference traps, with the same
// si_code. An operation that ignores w must raise nothing at all on inputs
// whose only oddity is in w, and none raises anything for a quiet NaN.
//
// The library's own functions are reached through their kernel tables and
// through the public entry points; the inline forms through the tables of
// inline_ops.h, each compiled with a consumer's flags.
#include <detmath/linalg.h>
#include <detmath/quat.h>
#include <detmath/trig.h>

#include "kernel/table.h"

#include "inline_ops.h"
#include "tables.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__linux__) && !defined(DETMATH_TESTS_UNDER_EMULATOR)
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#define TRAP_TESTS_FORK 1
#endif

// WebAssembly has no floating-point exceptions at all (its <fenv.h> names
// none), so there is nothing to test there.
#if defined(FE_INVALID) && defined(FE_DIVBYZERO) && defined(FE_OVERFLOW)

namespace {

using detmath::KernelTable;

constexpr int raising = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// The sets of unmasked exceptions each call runs under.
constexpr std::array<int, 4> unmasked_sets = {FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW, raising};

enum class Input {
    ordinary,
    zero_length,
    huge_w,
    infinite_w,
    signalling_w,
    quiet_nan,
    infinite,
    huge,
};

constexpr std::array<Input, 8> inputs = {Input::ordinary,   Input::zero_length,  Input::huge_w,
                                         Input::infinite_w, Input::signalling_w, Input::quiet_nan,
                                         Input::infinite,   Input::huge};

const float inf = std::numeric_limits<float>::infinity();
const float quiet_nan = std::bit_cast<float>(0x7FC00000U);
const float signalling_nan = std::bit_cast<float>(0x7FA00000U);

struct InputRow {
    const char* name;
    Vector vector;
    // Whether the input's only oddity is in w (or it has none).
    bool odd_only_in_w;
};

// In the order of Input.
const InputRow& row_of(Input input) {
    static const InputRow rows[] = {
        {"ordinary", {1.0F, 2.0F, 3.0F, 1.0F}, true},
        {"zero_length", {0.0F, 0.0F, 0.0F, 1.0F}, true},
        {"huge_w", {1.0F, 2.0F, 3.0F, 3e38F}, true},
        {"infinite_w", {1.0F, 2.0F, 3.0F, inf}, true},
        {"signalling_w", {1.0F, 2.0F, 3.0F, signalling_nan}, true},
        {"quiet_nan", {quiet_nan, 2.0F, 3.0F, 1.0F}, false},
        {"infinite", {inf, 2.0F, 3.0F, 1.0F}, false},
        {"huge", {3e38F, 2.0F, 3.0F, 1.0F}, false},
    };
    return rows[static_cast<int>(input)];
}

const char* name_of(Input input) { return row_of(input).name; }
bool odd_only_in_w(Input input) { return row_of(input).odd_only_in_w; }

// The vector of an input, and a second operand of the same kind.
Vector vector_of(Input input) { return row_of(input).vector; }

Vector other_of(Input input) {
    Vector v = vector_of(input);
    v.x = v.x == 1.0F ? 4.0F : v.x;
    v.y = 5.0F;
    v.z = v.z == 3.0F ? -6.0F : v.z;
    return v;
}

// A matrix whose groups are e0, e1, e2 (as vectors with the input's w) and
// the input's vector: invertible for the ordinary input.
Matrix matrix_of(Input input) {
    const Vector v = vector_of(input);
    Matrix m{};
    for (int i = 0; i < 3; ++i) {
        m.m[i][i] = 1.0F;
        m.m[i][3] = i == 0 ? v.w : 0.0F;
    }
    m.m[3][0] = v.x;
    m.m[3][1] = v.y;
    m.m[3][2] = v.z;
    m.m[3][3] = v.w == 1.0F ? 1.0F : v.w;
    return m;
}

const Matrix& rotation_matrix() {
    static const Matrix m = {{{0.36F, 0.48F, -0.8F, 0.0F},
                              {-0.8F, 0.6F, 0.0F, 0.0F},
                              {0.48F, 0.64F, 0.6F, 0.0F},
                              {0.5F, -1.5F, 2.5F, 1.0F}}};
    return m;
}

const Quat unit_quat = {0.5F, 0.5F, 0.5F, 0.5F};

// A quaternion of the input: its lanes, w included (w is the scalar part
// and always computed with).
Quat quat_of(Input input) {
    const Vector v = vector_of(input);
    return {v.x, v.y, v.z, v.w};
}

// One way of reaching the operations.
struct Path {
    std::string name;
    const KernelTable* table = nullptr;  // a kernel set, or the public entry points if null
    const InlineOps* inline_ops = nullptr;
    bool is_inline() const { return inline_ops != nullptr; }
};

// An operation: a call on an input at a count (1 for the single forms),
// or nothing where the path has no form of it (false).
struct Operation {
    const char* name;
    bool array;
    // Whether the operation only carries or ignores w, so that an odd w
    // alone must raise nothing.
    bool ignores_w;
    std::function<bool(const Path&, Input, int)> call;
};

std::vector<Vector> vectors_of(Input input, int count) {
    std::vector<Vector> out(static_cast<std::size_t>(count), vector_of(input));
    return out;
}

std::vector<Vector> others_of(Input input, int count) {
    std::vector<Vector> out(static_cast<std::size_t>(count), other_of(input));
    return out;
}

// The lanes of the input's vector, one after another, as an array of
// floats: the trig arrays see every kind of value.
std::vector<float> floats_of(Input input, int count) {
    const Vector v = vector_of(input);
    const float lanes[4] = {v.w, v.x, v.y, v.z};
    std::vector<float> out(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = lanes[i % 4];
    }
    return out;
}

const KernelTable& table_of(const Path& path) {
    return path.table != nullptr ? *path.table : tables::public_api;
}

// An array operation of the kernel table, on the kernel sets and the public
// entry points alone.
template <typename F>
Operation table_array(const char* name, bool ignores_w, F f) {
    return {name, true, ignores_w, [f](const Path& path, Input input, int count) {
                if (path.is_inline()) {
                    return false;
                }
                f(table_of(path), input, count);
                return true;
            }};
}

std::vector<Operation> operations() {
    std::vector<Operation> ops;
    ops.push_back(table_array("add3_n", false, [](const KernelTable& t, Input in, int n) {
        std::vector<Vector> a = vectors_of(in, n);
        const std::vector<Vector> b = others_of(in, n);
        std::vector<Vector> dst(static_cast<std::size_t>(n));
        t.add3_n(dst.data(), a.data(), b.data(), n);
    }));
    ops.push_back(table_array("sub_n", false, [](const KernelTable& t, Input in, int n) {
        std::vector<Vector> dst = vectors_of(in, n);
        const std::vector<Vector> src = others_of(in, n);
        t.sub_n(dst.data(), src.data(), n);
    }));
    ops.push_back(table_array("scale_n", false, [](const KernelTable& t, Input in, int n) {
        std::vector<Vector> v = vectors_of(in, n);
        t.scale_n(v.data(), n, 0.5F);
    }));
    ops.push_back(table_array("dot3_n", true, [](const KernelTable& t, Input in, int n) {
        const std::vector<Vector> a = vectors_of(in, n);
        const std::vector<Vector> b = others_of(in, n);
        std::vector<float> dst(static_cast<std::size_t>(n));
        t.dot3_n(dst.data(), a.data(), b.data(), n);
    }));
    ops.push_back(table_array("cross3_n", true, [](const KernelTable& t, Input in, int n) {
        const std::vector<Vector> a = vectors_of(in, n);
        const std::vector<Vector> b = others_of(in, n);
        std::vector<Vector> dst(static_cast<std::size_t>(n));
        t.cross3_n(dst.data(), a.data(), b.data(), n);
    }));
    ops.push_back(table_array("normalize3_n", true, [](const KernelTable& t, Input in, int n) {
        std::vector<Vector> v = vectors_of(in, n);
        t.normalize3_n(v.data(), n);
    }));
    ops.push_back(table_array("quat_rotate_n", true, [](const KernelTable& t, Input in, int n) {
        std::vector<Vector> v = vectors_of(in, n);
        t.quat_rotate_n(v.data(), n, &unit_quat);
    }));
    ops.push_back(table_array("multiply_by_n", false, [](const KernelTable& t, Input in, int n) {
        std::vector<Matrix> ms(static_cast<std::size_t>(n), matrix_of(in));
        t.multiply_by_n(ms.data(), n, &rotation_matrix());
    }));
    ops.push_back(table_array("sin_n", false, [](const KernelTable& t, Input in, int n) {
        const std::vector<float> src = floats_of(in, n);
        std::vector<float> dst(src.size());
        t.sin_n(dst.data(), src.data(), n);
    }));
    ops.push_back(table_array("sincos_n", false, [](const KernelTable& t, Input in, int n) {
        const std::vector<float> src = floats_of(in, n);
        std::vector<float> s(src.size());
        std::vector<float> c(src.size());
        t.sincos_n(s.data(), c.data(), src.data(), n);
    }));
    ops.push_back({"inverse", false, false, [](const Path& path, Input in, int /*count*/) {
                       if (path.is_inline()) {
                           return false;
                       }
                       const Matrix m = matrix_of(in);
                       Matrix dst{};
                       (void)table_of(path).inverse(&dst, &m);
                       return true;
                   }});
    // The forms that have both a kernel-table entry and an inline form, each
    // body written once over the function it calls.
    const auto add_with_inline = [&ops](const char* name, bool array, auto table_member,
                                        auto inline_member, auto body) {
        ops.push_back({name, array, false, [=](const Path& path, Input in, int count) {
                           if (path.is_inline()) {
                               body(path.inline_ops->*inline_member, in, count);
                           } else {
                               body(table_of(path).*table_member, in, count);
                           }
                           return true;
                       }});
    };
    add_with_inline("transform", false, &KernelTable::transform, &InlineOps::transform,
                    [](auto transform, Input in, int /*count*/) {
                        const Vector v = vector_of(in);
                        Vector dst{};
                        transform(&dst, &v, &rotation_matrix());
                    });
    add_with_inline("transform_n", true, &KernelTable::transform_n, &InlineOps::transform_n,
                    [](auto transform_n, Input in, int n) {
                        std::vector<Vector> v = vectors_of(in, n);
                        transform_n(v.data(), n, &rotation_matrix());
                    });
    add_with_inline("multiply", false, &KernelTable::multiply, &InlineOps::multiply,
                    [](auto multiply, Input in, int /*count*/) {
                        const Matrix a = matrix_of(in);
                        Matrix dst{};
                        multiply(&dst, &a, &rotation_matrix());
                    });
    // The single forms that have no kernel-table entry: the public function
    // (the reference) and the inline forms, each body written once over the
    // function it calls.
    const auto add_single = [&ops](const char* name, bool ignores_w, auto library, auto member,
                                   auto body) {
        ops.push_back({name, false, ignores_w, [=](const Path& path, Input in, int /*count*/) {
                           if (path.is_inline()) {
                               if constexpr (std::is_same_v<decltype(member), std::nullptr_t>) {
                                   return false;
                               } else {
                                   body(path.inline_ops->*member, in);
                                   return true;
                               }
                           }
                           if (path.table != nullptr &&
                               std::strcmp(path.table->name, "scalar") != 0) {
                               return false;
                           }
                           body(library, in);
                           return true;
                       }});
    };
    add_single("dot3", true, vector_dot3, &InlineOps::dot3, [](auto dot3, Input in) {
        const Vector a = vector_of(in);
        const Vector b = other_of(in);
        volatile float dot = dot3(&a, &b);
        (void)dot;
    });
    add_single("cross3", true, vector_cross3, &InlineOps::cross3, [](auto cross3, Input in) {
        const Vector a = vector_of(in);
        const Vector b = other_of(in);
        Vector dst{};
        cross3(&dst, &a, &b);
    });
    add_single("length3", true, vector_length3, &InlineOps::length3, [](auto length3, Input in) {
        const Vector v = vector_of(in);
        volatile float length = length3(&v);
        (void)length;
    });
    add_single("normalize3", true, vector_normalize3, &InlineOps::normalize3,
               [](auto normalize3, Input in) {
                   const Vector v = vector_of(in);
                   Vector dst{};
                   (void)normalize3(&dst, &v);
               });
    add_single("quat_rotate", true, quat_rotate, &InlineOps::quat_rotate,
               [](auto rotate, Input in) {
                   const Vector v = vector_of(in);
                   Vector dst{};
                   rotate(&dst, &unit_quat, &v);
               });
    // The input in q, whose w is computed with, and a signalling NaN in the
    // w of v, which is only carried.
    add_single("quat_rotate_by_odd_q", false, quat_rotate, &InlineOps::quat_rotate,
               [](auto rotate, Input in) {
                   const Quat q = quat_of(in);
                   const Vector v = {1.0F, -2.0F, 0.5F, signalling_nan};
                   Vector dst{};
                   rotate(&dst, &q, &v);
               });
    add_single("quat_multiply", false, quat_multiply, &InlineOps::quat_multiply,
               [](auto multiply, Input in) {
                   const Quat a = quat_of(in);
                   Quat dst{};
                   multiply(&dst, &a, &unit_quat);
               });
    // Their comparisons of the dot product are quiet ones: a NaN d raises
    // nothing (d < 0 once raised invalid for a quiet NaN).
    add_single("quat_nlerp", false, quat_nlerp, nullptr, [](auto nlerp, Input in) {
        const Quat a = quat_of(in);
        Quat dst{};
        nlerp(&dst, &a, &unit_quat, 0.25F);
    });
    add_single("quat_slerp", false, quat_slerp, nullptr, [](auto slerp, Input in) {
        const Quat a = quat_of(in);
        Quat dst{};
        slerp(&dst, &a, &unit_quat, 0.25F);
    });
    return ops;
}

// Counts that leave every kind of part-filled group of 4, 8 and 16
// vectors, and a count the inline transform_n still takes.
constexpr std::array<int, 9> array_counts = {1, 2, 3, 4, 5, 7, 8, 9, 17};

std::vector<Path> paths() {
    std::vector<Path> out;
    for (const KernelTable* table : detmath::kernel_tables()) {
        if (table->supported()) {
            out.push_back({table->name, table});
        }
    }
    out.push_back({"public", nullptr});
#if defined(DETMATH_TRAP_TESTS_INLINE)
    const InlineOps* const tables[] = {
        &inline_ops_o2,
        &inline_ops_fast_math,
        &inline_ops_fast_math_cxx,
        &inline_ops_contract,
#if defined(INLINE_TESTS_INTEL_SYNTAX)
        &inline_ops_intel_syntax,
        &inline_ops_intel_syntax_avx,
#endif
    };
    for (const InlineOps* ops : tables) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        if (ops->needs_fma != 0 && !__builtin_cpu_supports("fma")) {
            continue;
        }
#endif
        if (ops->enabled != 0) {
            Path path{std::string("inline ") + ops->name, nullptr};
            path.inline_ops = ops;
            out.push_back(path);
        }
    }
#endif
    return out;
}

// The exceptions of `raising` that the call raises with everything masked.
int raised_by(const std::function<void()>& call) {
    std::feclearexcept(FE_ALL_EXCEPT);
    call();
    const int raised = std::fetestexcept(raising);
    std::feclearexcept(FE_ALL_EXCEPT);
    return raised;
}

std::string exceptions_text(int excepts) {
    std::string text;
    const auto add = [&](int e, const char* name) {
        if ((excepts & e) != 0) {
            text += text.empty() ? name : std::string("|") + name;
        }
    };
    add(FE_INVALID, "invalid");
    add(FE_DIVBYZERO, "divbyzero");
    add(FE_OVERFLOW, "overflow");
    return text.empty() ? "none" : text;
}

#if defined(TRAP_TESTS_FORK)

// How a call ended in a child with `unmasked` unmasked: 0 without a trap,
// else the si_code of its SIGFPE; -1 when the child ended otherwise.
extern "C" void exit_with_code(int /*signal*/, siginfo_t* info, void* /*context*/) {
    _exit(100 + info->si_code);
}

int trap_in_child(int unmasked, const std::function<void()>& call) {
    const pid_t pid = fork();
    if (pid == 0) {
        struct sigaction action = {};
        action.sa_sigaction = exit_with_code;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGFPE, &action, nullptr);
        std::feclearexcept(FE_ALL_EXCEPT);
        if (feenableexcept(unmasked) == -1) {
            _exit(1);
        }
        call();
        fedisableexcept(unmasked);
        _exit(0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    const int code = WEXITSTATUS(status);
    return code >= 100 ? code - 100 : (code == 0 ? 0 : -1);
}

// Whether this machine traps at all (AArch64 cores may not implement the
// trap enables).
bool traps_supported() {
    volatile float zero = 0.0F;
    return trap_in_child(FE_DIVBYZERO, [&] {
               volatile float q = 1.0F / zero;
               (void)q;
           }) == FPE_FLTDIV;
}

#endif

// The path every other is compared with: the scalar kernel set, which for
// the operations without a kernel-table entry is the public function (see
// `single` above).
const Path& reference_of(const std::vector<Path>& all) { return all.front(); }

std::string label(const Operation& op, Input input, int count, const Path& path) {
    return std::string(op.name) + " on " + name_of(input) +
           (op.array ? " x" + std::to_string(count) : std::string()) + " through " + path.name;
}

TEST(Traps, RaisedExceptionsAreTheReferences) {
    const std::vector<Path> all = paths();
    ASSERT_FALSE(all.empty());
    ASSERT_STREQ(all.front().name.c_str(), "scalar");
    for (const Operation& op : operations()) {
        const Path& reference = reference_of(all);
        for (const Input input : inputs) {
            for (const int count : op.array
                                       ? std::vector<int>(array_counts.begin(), array_counts.end())
                                       : std::vector<int>{1}) {
                const int expected = raised_by([&] { (void)op.call(reference, input, count); });
                // A quiet NaN raises nothing in any documented step (the
                // comparisons are quiet ones), and an odd w nothing where w
                // is not computed with.
                if (input == Input::quiet_nan || (op.ignores_w && odd_only_in_w(input))) {
                    EXPECT_EQ(exceptions_text(expected), "none")
                        << label(op, input, count, reference);
                }
                for (const Path& path : all) {
                    bool exists = false;
                    const int raised = raised_by([&] { exists = op.call(path, input, count); });
                    if (exists) {
                        EXPECT_EQ(exceptions_text(raised), exceptions_text(expected))
                            << label(op, input, count, path);
                    }
                }
            }
        }
    }
}

#if defined(TRAP_TESTS_FORK)

// Whether the path has a form of the operation: a call on the ordinary
// input tells.
bool has_form(const Operation& op, const Path& path) { return op.call(path, Input::ordinary, 1); }

TEST(Traps, UnmaskedExceptionsTrapAsTheReferenceDoes) {
    if (!traps_supported()) {
        GTEST_SKIP() << "this machine does not trap on floating-point exceptions";
    }
    const std::vector<Path> all = paths();
    for (const Operation& op : operations()) {
        const Path& reference = reference_of(all);
        for (const Input input : inputs) {
            for (const int count : op.array
                                       ? std::vector<int>(array_counts.begin(), array_counts.end())
                                       : std::vector<int>{1}) {
                const int raised = raised_by([&] { (void)op.call(reference, input, count); });
                for (const int unmasked : unmasked_sets) {
                    const int expected =
                        trap_in_child(unmasked, [&] { (void)op.call(reference, input, count); });
                    ASSERT_GE(expected, 0) << label(op, input, count, reference);
                    // The reference traps exactly when it raises an unmasked
                    // exception.
                    EXPECT_EQ(expected != 0, (raised & unmasked) != 0)
                        << label(op, input, count, reference) << " with "
                        << exceptions_text(unmasked) << " unmasked";
                    // Which exception comes first may differ between paths
                    // that compute several vectors at once, when the call
                    // raises two; then only whether it traps is compared.
                    const bool one_kind =
                        std::has_single_bit(static_cast<unsigned>(raised & unmasked));
                    for (const Path& path : all) {
                        if (&path == &reference || !has_form(op, path)) {
                            continue;
                        }
                        const int outcome =
                            trap_in_child(unmasked, [&] { (void)op.call(path, input, count); });
                        ASSERT_GE(outcome, 0) << label(op, input, count, path);
                        if (one_kind || expected == 0) {
                            EXPECT_EQ(outcome, expected)
                                << label(op, input, count, path) << " with "
                                << exceptions_text(unmasked) << " unmasked";
                        } else {
                            EXPECT_NE(outcome, 0) << label(op, input, count, path) << " with "
                                                  << exceptions_text(unmasked) << " unmasked";
                        }
                    }
                }
            }
        }
    }
}

#endif

}  // namespace

#else

TEST(Traps, NoFloatingPointExceptionsHere) { GTEST_SKIP() << "this platform has no FE_INVALID"; }

#endif
