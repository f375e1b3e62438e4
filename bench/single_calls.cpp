// SPDX-License-Identifier: MIT
#include "single_calls.h"

#include <detmath/linalg.h>
#include <detmath/quat.h>

#include "inputs.h"
#include "peers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(DETMATH_BENCH_SHARED_LIBRARY)
#include <dlfcn.h>
#endif
#if defined(DETMATH_BENCH_GLM)
#include <glm/gtc/quaternion.hpp>
#endif

namespace bench {
namespace {

// The single-item forms four ways: the header's (inline where the build has
// inline forms), the library's function by name, through the shared library,
// and the inline arithmetic without the checks that hand NaN results and
// other floating-point modes to the library (to show what those cost).
struct DetmathInline : Detmath {
    static void transform(Vec* dst, const Vec* src, const Mat& m) {
        vector_transform(dst, src, &m);
    }
    // Inline where the benchmark is compiled for AVX, else the call.
    static void multiply(Mat* dst, const Mat& a, const Mat& b) { matrix_multiply(dst, &a, &b); }
};

// Parentheses around the name stop a function-like macro of that name from expanding, so these
// calls name the function itself. DetmathInline writes the same calls without them and takes
// whatever form the header provides.
struct DetmathStatic : Detmath {
    static void transform(Vec* dst, const Vec* src, const Mat& m) {
        (vector_transform)(dst, src, &m);
    }
    static void multiply(Mat* dst, const Mat& a, const Mat& b) { (matrix_multiply)(dst, &a, &b); }
};

#if defined(DETMATH_BENCH_SHARED_LIBRARY)
// Loaded once by load_shared_library(); called through a pointer, as a call
// through the procedure linkage table or one compiled with -fno-plt is.
struct SharedEntries {
    // The type comes from the header's own declaration, so the pointer follows any change to the
    // signature.
    decltype(&vector_transform) transform = nullptr;
    decltype(&matrix_multiply) multiply = nullptr;
};
// State shared between load_shared_library(), which fills it, and DetmathShared, which calls
// through it with no null test.
SharedEntries shared_entries;

// Returns true only if the library opened and both functions were found. The handle is not closed,
// because the benchmarks call through the pointers later.
bool load_shared_library() {
    // RTLD_NOW resolves the library's symbols at load, so no first-call binding falls into a timed
    // loop. RTLD_LOCAL keeps its names from being used to resolve other libraries.
    void* library = dlopen(DETMATH_BENCH_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "no shared library: %s\n", dlerror());
        return false;
    }
    shared_entries.transform =
        reinterpret_cast<decltype(&vector_transform)>(dlsym(library, "vector_transform"));
    shared_entries.multiply =
        reinterpret_cast<decltype(&matrix_multiply)>(dlsym(library, "matrix_multiply"));
    return shared_entries.transform != nullptr && shared_entries.multiply != nullptr;
}

// Usable only after load_shared_library() has returned true; until then the pointers are null.
struct DetmathShared : Detmath {
    static void transform(Vec* dst, const Vec* src, const Mat& m) {
        shared_entries.transform(dst, src, &m);
    }
    static void multiply(Mat* dst, const Mat& a, const Mat& b) {
        shared_entries.multiply(dst, &a, &b);
    }
};
#endif

#if defined(DETMATH_INLINE_ENABLED)
// Has no multiply of its own, so it is registered with Multiply set to false.
struct DetmathUnchecked : Detmath {
    static void transform(Vec* dst, const Vec* src, const Mat& m) {
        detmath_store4(&dst->x, detmath_transform_lanes(src, &m));
    }
};
#endif

#if defined(DETMATH_BENCH_GLM)
struct GlmSingle : Glm {
    // The product is complete before it is assigned, so dst and src may be the same vector, as the
    // transform benchmarks make them.
    static void transform(Vec* dst, const Vec* src, const Mat& m) { *dst = m * *src; }
    static void multiply(Mat* dst, const Mat& a, const Mat& b) { *dst = a * b; }
};
#endif

#if defined(DETMATH_BENCH_CGLM)
// Cglm::in strips the const that cglm's parameters do not accept; dst goes in as the output.
struct CglmSingle : Cglm {
    static void transform(Vec* dst, const Vec* src, const Mat& m) {
        glm_mat4_mulv(in(m), in(*src), dst->v);
    }
    static void multiply(Mat* dst, const Mat& a, const Mat& b) {
        glm_mat4_mul(in(a), in(b), dst->m);
    }
};
#endif

// A program's own loop over count vectors, in place.
template <typename Lib>
void bench_transform_each(benchmark::State& state, int count) {
    auto vecs = inputs<Lib, typename Lib::Vec>(count, 0, 4);
    const auto m = rotation<Lib>();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            // Each pass rotates what the pass before left in the array. Because m is a rotation,
            // lengths stay about the same, and the values do not drift towards infinity or
            // subnormals, which could change the timing.
            Lib::transform(&vecs[i], &vecs[i], m);
        }
        // Makes the compiler assume that memory is read here, so that it cannot drop the stores of
        // a pass as unused.
        benchmark::ClobberMemory();
    }
    // Two vectors per call: one read and one written.
    finish(state, count, 2 * vector_bytes);
}

// count calls, each on the result of the one before: the latency of a call.
// The rotation keeps the vector's length.
template <typename Lib>
void bench_transform_chain(benchmark::State& state, int count) {
    auto start = inputs<Lib, typename Lib::Vec>(1, 0, 4);
    const auto m = rotation<Lib>();
    for (auto _ : state) {
        // Every pass starts again from the same vector, so rounding error builds up over count
        // calls at most.
        auto v = start[0];
        for (int i = 0; i < count; ++i) {
            Lib::transform(&v, &v, m);
        }
        // Only the last value is marked as used, which is enough: every call feeds the next, so
        // none can be left out.
        benchmark::DoNotOptimize(v);
    }
    finish(state, count, 2 * vector_bytes);
}

// Results go to a separate array, so every pass multiplies the same inputs. The first contents of
// dst serve only as storage and are overwritten.
template <typename Lib>
void bench_multiply_each(benchmark::State& state, int count) {
    auto a = inputs<Lib, typename Lib::Mat>(count, 0, 16);
    auto dst = inputs<Lib, typename Lib::Mat>(count, 0, 16);
    const auto b = rotation<Lib>();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            Lib::multiply(&dst[i], a[i], b);
        }
        benchmark::ClobberMemory();
    }
    // Three matrices per call: two read and one written.
    finish(state, count, 3 * matrix_bytes);
}

// m = r * m, count times: the product of rotations stays a rotation.
template <typename Lib>
void bench_multiply_chain(benchmark::State& state, int count) {
    const auto r = rotation<Lib>();
    for (auto _ : state) {
        // Starts from r itself, so after count steps m is r to the power count + 1: 4097 for a
        // count of 4096.
        auto m = r;
        for (int i = 0; i < count; ++i) {
            auto next = m;
            // The product goes to an object of its own, so dst never overlaps the operand m. The
            // copy back into m is part of the measured loop for every library.
            Lib::multiply(&next, r, m);
            m = next;
        }
        benchmark::DoNotOptimize(m);
    }
    finish(state, count, 3 * matrix_bytes);
}

// The array form on groups of `group` vectors against as many single calls,
// over 4096 vectors.
constexpr int group_total = 4096;

// Makes 4096 / group calls per pass, for example 512 for groups of 8. The loop skips an incomplete
// last group while finish() is still given all 4096 vectors, so a new group size has to divide
// 4096.
void bench_transform_groups_array(benchmark::State& state, int group) {
    auto vecs = inputs<Detmath, Vector>(group_total, 0, 4);
    const auto m = rotation<Detmath>();
    for (auto _ : state) {
        for (int i = 0; i + group <= group_total; i += group) {
            vector_transform_n(&vecs[i], group, &m);
        }
        benchmark::ClobberMemory();
    }
    finish(state, group_total, 2 * vector_bytes);
}

// Walks the same vectors in the same groups as the array version, with an inner loop of single
// calls in place of the array call, so the two can be compared size by size.
void bench_transform_groups_single(benchmark::State& state, int group) {
    auto vecs = inputs<Detmath, Vector>(group_total, 0, 4);
    const auto m = rotation<Detmath>();
    for (auto _ : state) {
        for (int i = 0; i + group <= group_total; i += group) {
            for (int k = 0; k < group; ++k) {
                Vector* v = &vecs[i + k];
                vector_transform(v, v, &m);
            }
        }
        benchmark::ClobberMemory();
    }
    finish(state, group_total, 2 * vector_bytes);
}

// What a test of the floating-point mode costs: reading the mode register,
// against the inline forms' test by one addition and a comparison, with
// the NaN test of a result (on values that change, as results do).
#if defined(__x86_64__)
void bench_mode_register(benchmark::State& state, int count) {
    for (auto _ : state) {
        unsigned int all = 0;
        for (int i = 0; i < count; ++i) {
            unsigned int csr = 0;
            // Stores the SSE control and status register to memory. The volatile keeps all count
            // reads, although nothing in the loop changes the register in a way the compiler can
            // see.
            __asm__ volatile("stmxcsr %0" : "=m"(csr));
            // Folding each value into one result gives the loop an output to keep, at the price of
            // one OR per read.
            all |= csr;
        }
        benchmark::DoNotOptimize(all);
    }
    // Items are tests of the mode, so the reported rate compares directly with that of
    // bench_mode_probe.
    state.SetItemsProcessed(state.iterations() * count);
}
#endif

#if defined(DETMATH_INLINE_ENABLED)
void bench_mode_probe(benchmark::State& state, int count) {
    auto vecs = inputs<Detmath, Vector>(count, 0, 4);
    for (auto _ : state) {
        int any = 0;
        for (int i = 0; i < count; ++i) {
            // The answers are combined with OR instead of branched on, so the loop measures the
            // test and not a jump. The vectors are only read, so every pass tests the same values.
            any |= detmath_needs_library(detmath_load4(&vecs[i].x));
        }
        benchmark::DoNotOptimize(any);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
#endif

using Body = void (*)(benchmark::State&, int);

// The count handed to every body that goes through register_single, and the last part of its name.
constexpr int single_count = 4096;

// Builds names such as transform_each/glm/4096. The count is passed on to body as its second
// argument, so the name and the work agree.
void register_single(const char* name, const char* library, Body body) {
    const std::string full = std::string(name) + "/" + library + "/" + std::to_string(single_count);
    benchmark::RegisterBenchmark(full.c_str(), body, single_count);
}

template <typename Lib, bool Multiply = true>
void register_library(const char* library) {
    register_single("transform_each", library, bench_transform_each<Lib>);
    register_single("transform_chain", library, bench_transform_chain<Lib>);
    // With Multiply false this branch is discarded and the multiply bodies are never instantiated,
    // so a Lib without a multiply still compiles.
    if constexpr (Multiply) {
        register_single("multiply_each", library, bench_multiply_each<Lib>);
        register_single("multiply_chain", library, bench_multiply_chain<Lib>);
    }
}

// --- The geometry operations, one call per item --------------------------

// Unit quaternions in the first operand's storage, vectors in the second's:
// what the rotations and products of rotations need to stay bounded.
template <typename Lib, typename Op>
void bench_geometry_each(benchmark::State& state, int count) {
    auto a = inputs<Lib, typename Lib::Vec>(count, 0, 4);
    auto b = inputs<Lib, typename Lib::Vec>(count, 0, 4);
    for (int i = 0; i < count; ++i) {
        float* q = Lib::data(a[i]);
        // Dividing by the length gives a unit quaternion: (1, 1, 1, 1) has length 2 and becomes
        // 0.5 in each part. This happens once, outside the timed loop, and needs a length other
        // than zero. The second operand b is left as it was filled.
        const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        for (int k = 0; k < 4; ++k) {
            q[k] /= length;
        }
    }
    // Results go to arrays of their own, so that every pass sees the same
    // inputs.
    auto out = inputs<Lib, typename Lib::Vec>(count, 0, 4);
    // Keeps the float each operation returns; for a dot product that is the only result, and
    // without this store the call could be dropped.
    std::vector<float> results(static_cast<std::size_t>(count));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            // The store happens for operations that return a constant 0 as well, so all of them
            // carry the same loop overhead.
            results[static_cast<std::size_t>(i)] = Op::run(out[i], a[i], b[i]);
        }
        benchmark::ClobberMemory();
    }
    // The same three vectors are counted for every operation, even for Dot3, which writes no
    // vector.
    finish(state, count, 3 * vector_bytes);
}

// Each operation's call for each library: run(dst, a, b) writes dst where
// the operation has a vector result and returns its float result (else 0).
struct DetmathGeometry {
    struct Dot3 {
        // The vector result is unused, so its parameter has no name.
        static float run(Vector&, const Vector& a, const Vector& b) { return vector_dot3(&a, &b); }
    };
    struct Cross3 {
        static float run(Vector& dst, const Vector& a, const Vector& b) {
            vector_cross3(&dst, &a, &b);
            return 0.0F;
        }
    };
    // Takes b, because the vectors in a already have unit length in four parts and b holds the
    // plain inputs. The function's own result is returned as a float, so it counts as used.
    struct Normalize3 {
        static float run(Vector& dst, const Vector&, const Vector& b) {
            return static_cast<float>(vector_normalize3(&dst, &b));
        }
    };
    struct QuatRotate {
        static float run(Vector& dst, const Vector& a, const Vector& b) {
            Quat q;
            // Copies the bits, since reading a Vector through a Quat pointer would break the
            // aliasing rules. Both hold x, y, z, w in that order, and compilers commonly turn such
            // a small fixed copy into register moves.
            std::memcpy(&q, &a, sizeof q);
            quat_rotate(&dst, &q, &b);
            return 0.0F;
        }
    };
    struct QuatMultiply {
        static float run(Vector& dst, const Vector& a, const Vector& b) {
            Quat q;
            Quat r;
            Quat out;
            std::memcpy(&q, &a, sizeof q);
            std::memcpy(&r, &b, sizeof r);
            quat_multiply(&out, &q, &r);
            // The product is formed in a Quat and then copied out, because dst is a Vector.
            std::memcpy(&dst, &out, sizeof dst);
            return 0.0F;
        }
    };
};

// The library's functions by name, as the static library's calls.
struct DetmathGeometryStatic {
    // The bodies match DetmathGeometry except for the parentheses around the function names, so a
    // change to one struct belongs in the other as well.
    struct Dot3 {
        static float run(Vector&, const Vector& a, const Vector& b) {
            return (vector_dot3)(&a, &b);
        }
    };
    struct Cross3 {
        static float run(Vector& dst, const Vector& a, const Vector& b) {
            (vector_cross3)(&dst, &a, &b);
            return 0.0F;
        }
    };
    struct Normalize3 {
        static float run(Vector& dst, const Vector&, const Vector& b) {
            return static_cast<float>((vector_normalize3)(&dst, &b));
        }
    };
    struct QuatRotate {
        static float run(Vector& dst, const Vector& a, const Vector& b) {
            Quat q;
            std::memcpy(&q, &a, sizeof q);
            (quat_rotate)(&dst, &q, &b);
            return 0.0F;
        }
    };
    struct QuatMultiply {
        static float run(Vector& dst, const Vector& a, const Vector& b) {
            Quat q;
            Quat r;
            Quat out;
            std::memcpy(&q, &a, sizeof q);
            std::memcpy(&r, &b, sizeof r);
            (quat_multiply)(&out, &q, &r);
            std::memcpy(&dst, &out, sizeof dst);
            return 0.0F;
        }
    };
};

#if defined(DETMATH_BENCH_GLM)
struct GlmGeometry {
    using V = glm::vec4;
    // The constructor takes w first by default, while the storage in V has it last.
    static glm::quat quat(const V& v) { return glm::quat(v.w, v.x, v.y, v.z); }
    // Reads the parts by name, so it does not depend on how GLM orders them in memory.
    static V vec(const glm::quat& q) { return V(q.x, q.y, q.z, q.w); }
    struct Dot3 {
        static float run(V&, const V& a, const V& b) {
            return glm::dot(glm::vec3(a), glm::vec3(b));
        }
    };
    struct Cross3 {
        static float run(V& dst, const V& a, const V& b) {
            // A cross product has three parts; w is set to 0 here, and the cglm version does the
            // same.
            dst = V(glm::cross(glm::vec3(a), glm::vec3(b)), 0.0F);
            return 0.0F;
        }
    };
    struct Normalize3 {
        static float run(V& dst, const V&, const V& b) {
            // Scales x, y and z and carries b's w over.
            dst = V(glm::normalize(glm::vec3(b)), b.w);
            return 0.0F;
        }
    };
    struct QuatRotate {
        static float run(V& dst, const V& a, const V& b) {
            // The quaternion rotates the three-part vector; w passes through from b.
            dst = V(quat(a) * glm::vec3(b), b.w);
            return 0.0F;
        }
    };
    struct QuatMultiply {
        static float run(V& dst, const V& a, const V& b) {
            // Both operands are converted to quaternions and the product back to a vector, all
            // inside the timed call. The order is a times b, which matters because quaternion
            // products do not commute.
            dst = vec(quat(a) * quat(b));
            return 0.0F;
        }
    };
};
#endif

#if defined(DETMATH_BENCH_CGLM)
struct CglmGeometry {
    using V = CglmVec;
    // For inputs only: cglm's parameters are not const, although these functions just read them.
    static float* in(const V& v) { return const_cast<float*>(v.v); }
    struct Dot3 {
        static float run(V&, const V& a, const V& b) { return glm_vec3_dot(in(a), in(b)); }
    };
    struct Cross3 {
        static float run(V& dst, const V& a, const V& b) {
            glm_vec3_cross(in(a), in(b), dst.v);
            // glm_vec3_cross writes three floats, so w needs a store of its own.
            dst.v[3] = 0.0F;
            return 0.0F;
        }
    };
    struct Normalize3 {
        static float run(V& dst, const V&, const V& b) {
            // Writes three floats; the w of dst keeps what it held before.
            glm_vec3_normalize_to(in(b), dst.v);
            return 0.0F;
        }
    };
    struct QuatRotate {
        static float run(V& dst, const V& a, const V& b) {
            // A versor is four floats in the order x, y, z, w, so the storage of a can be passed
            // as a quaternion with no conversion.
            glm_quat_rotatev(in(a), in(b), dst.v);
            return 0.0F;
        }
    };
    struct QuatMultiply {
        static float run(V& dst, const V& a, const V& b) {
            // All three arguments are read or written as versors in place, so no copies are needed
            // as in DetmathGeometry.
            glm_quat_mul(in(a), in(b), dst.v);
            return 0.0F;
        }
    };
};
#endif

// The conventional single-vector arithmetic, one call per item.
struct DetmathArithmetic {
    struct Add {
        static float run(Vector& dst, const Vector& a, const Vector& b) {
            vector_add(&dst, &a, &b);
            return 0.0F;
        }
    };
    struct Madd {
        static float run(Vector& dst, const Vector& a, const Vector& b) {
            // A scale of 0.5 adds half of b to a: 1 and 4 give 3. The GLM and cglm versions use
            // the same factor.
            vector_madd(&dst, &a, &b, 0.5F);
            return 0.0F;
        }
    };
    struct Min {
        static float run(Vector& dst, const Vector& a, const Vector& b) {
            vector_min(&dst, &a, &b);
            return 0.0F;
        }
    };
};

// Must stay in step with DetmathArithmetic; only the parentheses differ, which rule out a macro
// form of each name.
struct DetmathArithmeticStatic {
    struct Add {
        static float run(Vector& dst, const Vector& a, const Vector& b) {
            (vector_add)(&dst, &a, &b);
            return 0.0F;
        }
    };
    struct Madd {
        static float run(Vector& dst, const Vector& a, const Vector& b) {
            (vector_madd)(&dst, &a, &b, 0.5F);
            return 0.0F;
        }
    };
    struct Min {
        static float run(Vector& dst, const Vector& a, const Vector& b) {
            (vector_min)(&dst, &a, &b);
            return 0.0F;
        }
    };
};

#if defined(DETMATH_BENCH_GLM)
struct GlmArithmetic {
    using V = glm::vec4;
    struct Add {
        static float run(V& dst, const V& a, const V& b) {
            dst = a + b;
            return 0.0F;
        }
    };
    struct Madd {
        static float run(V& dst, const V& a, const V& b) {
            dst = a + b * 0.5F;
            return 0.0F;
        }
    };
    struct Min {
        static float run(V& dst, const V& a, const V& b) {
            // Compares part by part: (1, 5, 0, 2) and (3, 4, 0, 1) give (1, 4, 0, 1).
            dst = glm::min(a, b);
            return 0.0F;
        }
    };
};
#endif

#if defined(DETMATH_BENCH_CGLM)
struct CglmArithmetic {
    using V = CglmVec;
    static float* in(const V& v) { return const_cast<float*>(v.v); }
    struct Add {
        static float run(V& dst, const V& a, const V& b) {
            glm_vec4_add(in(a), in(b), dst.v);
            return 0.0F;
        }
    };
    // dst = a, then dst += b * s: cglm's form of the step.
    struct Madd {
        static float run(V& dst, const V& a, const V& b) {
            // glm_vec4_muladds adds to its destination, so a has to be there first. Without this
            // copy the sums would pile up in dst from one pass to the next.
            glm_vec4_copy(in(a), dst.v);
            glm_vec4_muladds(in(b), 0.5F, dst.v);
            return 0.0F;
        }
    };
    struct Min {
        static float run(V& dst, const V& a, const V& b) {
            glm_vec4_minv(in(a), in(b), dst.v);
            return 0.0F;
        }
    };
};
#endif

// Lib supplies the storage and data(), Ops the calls to time. The two must agree on the vector
// type, because Op::run receives elements of Lib's arrays directly.
template <typename Lib, typename Ops>
void register_arithmetic(const char* library) {
    register_single("add_each", library, bench_geometry_each<Lib, typename Ops::Add>);
    register_single("madd_each", library, bench_geometry_each<Lib, typename Ops::Madd>);
    register_single("min_each", library, bench_geometry_each<Lib, typename Ops::Min>);
}

// Pairs Lib and Ops as register_arithmetic does, which lets one storage type, Detmath, run with
// both the inline and the by-name calls.
template <typename Lib, typename Ops>
void register_geometry(const char* library) {
    register_single("dot3_each", library, bench_geometry_each<Lib, typename Ops::Dot3>);
    register_single("cross3_each", library, bench_geometry_each<Lib, typename Ops::Cross3>);
    register_single("normalize3_each", library, bench_geometry_each<Lib, typename Ops::Normalize3>);
    register_single("quat_rotate_each", library,
                    bench_geometry_each<Lib, typename Ops::QuatRotate>);
    register_single("quat_multiply_each", library,
                    bench_geometry_each<Lib, typename Ops::QuatMultiply>);
}

}  // namespace

// Only registers: the bodies run later, when Google Benchmark is told to run them. Any state they
// need, such as shared_entries, has to be ready by the time this returns and stay valid
// afterwards.
void register_single_calls() {
    register_library<DetmathInline>("detmath-inline");
    register_library<DetmathStatic>("detmath-static");
#if defined(DETMATH_BENCH_SHARED_LIBRARY)
    // Loading happens before the rows are registered. If it fails, only the detmath-shared rows
    // are missing, and the rest are registered as usual.
    if (load_shared_library()) {
        register_library<DetmathShared>("detmath-shared");
    }
#endif
#if defined(DETMATH_INLINE_ENABLED)
    // Registers the two transform rows only.
    register_library<DetmathUnchecked, false>("detmath-unchecked");
#endif
#if defined(DETMATH_BENCH_GLM)
    register_library<GlmSingle>("glm");
#endif
#if defined(DETMATH_BENCH_CGLM)
    register_library<CglmSingle>("cglm");
#endif
    // The plain Detmath adapter is enough here, since bench_geometry_each takes only the storage
    // type and data() from it.
    register_geometry<Detmath, DetmathGeometry>("detmath-inline");
    register_geometry<Detmath, DetmathGeometryStatic>("detmath-static");
#if defined(DETMATH_BENCH_GLM)
    register_geometry<Glm, GlmGeometry>("glm");
#endif
#if defined(DETMATH_BENCH_CGLM)
    register_geometry<Cglm, CglmGeometry>("cglm");
#endif
    register_arithmetic<Detmath, DetmathArithmetic>("detmath-inline");
    register_arithmetic<Detmath, DetmathArithmeticStatic>("detmath-static");
#if defined(DETMATH_BENCH_GLM)
    register_arithmetic<Glm, GlmArithmetic>("glm");
#endif
#if defined(DETMATH_BENCH_CGLM)
    register_arithmetic<Cglm, CglmArithmetic>("cglm");
#endif
#if defined(__x86_64__)
    // Shares the mode_check prefix with the probe below, so one name filter selects both ways of
    // testing the mode.
    register_single("mode_check", "stmxcsr", bench_mode_register);
#endif
#if defined(DETMATH_INLINE_ENABLED)
    register_single("mode_check", "detmath-probe", bench_mode_probe);
#endif
    // These names end in the group size, not in a vector count: transform_groups/detmath-array/8
    // still covers 4096 vectors. Each size divides 4096, as the loops in both bodies need.
    for (const int group : {1, 2, 4, 8}) {
        const std::string size = std::to_string(group);
        benchmark::RegisterBenchmark(("transform_groups/detmath-array/" + size).c_str(),
                                     bench_transform_groups_array, group);
        benchmark::RegisterBenchmark(("transform_groups/detmath-single/" + size).c_str(),
                                     bench_transform_groups_single, group);
    }
}

}  // namespace bench
