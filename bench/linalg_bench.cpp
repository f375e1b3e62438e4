// Throughput of the array operations at several sizes, beside the same work
// done with GLM, Eigen and cglm (each compiled in when it was found), and
// the memory-bandwidth ceiling for the same bytes: an in-place
// read-modify-write pass and memcpy. Then one call per item, as a program's
// own loop makes them: the header's inline forms, the library's functions
// linked statically and from the shared library, and GLM's and cglm's
// inline code, over 4096 items and as a chain of dependent calls.
//
// Every benchmark reports items (vectors or matrices) and bytes moved per
// second; bytes count each array read and each array written once.
//
//   linalg_bench [--detmath_sizes=N,N,...] [Google Benchmark flags]
#include <detmath/linalg.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(DETMATH_BENCH_GLM)
#include <glm/glm.hpp>
#endif
#if defined(DETMATH_BENCH_EIGEN)
#include <Eigen/Core>
#endif
#if defined(DETMATH_BENCH_CGLM)
#include <cglm/call.h>
#include <cglm/cglm.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#if defined(DETMATH_BENCH_SHARED_LIBRARY)
#include <dlfcn.h>
#endif

namespace {

constexpr std::size_t vector_bytes = 4 * sizeof(float);
constexpr std::size_t matrix_bytes = 16 * sizeof(float);

// Reproducible values in [-1, 1): the same inputs for every library.
class Values {
  public:
    float next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<float>(state_ >> 40U) / static_cast<float>(1U << 23U) - 1.0F;
    }

  private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// A rotation: repeated transforms and products keep their magnitudes, so
// no pass meets subnormals or overflow.
void rotation_floats(float (&out)[16]) {
    const float sx = std::sin(0.5F);
    const float sy = std::sin(0.9F);
    const float sz = std::sin(0.1F);
    const float cx = std::cos(0.5F);
    const float cy = std::cos(0.9F);
    const float cz = std::cos(0.1F);
    Matrix m;
    matrix_rotation(&m, sx, sy, sz, cx, cy, cz);
    std::memcpy(out, m.m, sizeof out);
}

void fill(float* floats, std::size_t count, Values& values) {
    for (std::size_t i = 0; i < count; ++i) {
        floats[i] = values.next();
    }
}

// count records of T, each of `floats` floats, filled with the shared
// inputs through T's own float storage.
template <typename T, typename Data>
std::vector<T> records(int count, std::size_t floats, Data data) {
    std::vector<T> out(static_cast<std::size_t>(count));
    Values values;
    for (T& record : out) {
        fill(data(record), floats, values);
    }
    return out;
}

void finish(benchmark::State& state, int count, std::size_t bytes_per_item) {
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(bytes_per_item));
}

// --- What each library needs to do the same work -------------------------

struct Detmath {
    using Vec = Vector;
    using Mat = Matrix;
    static float* data(Vec& v) { return &v.x; }
    static float* data(Mat& m) { return &m.m[0][0]; }
    static void add_n(Vec* dst, const Vec* src, int n) { vector_add_n(dst, src, n); }
    static void add3_n(Vec* dst, const Vec* a, const Vec* b, int n) { vector_add3_n(dst, a, b, n); }
    static void sub_n(Vec* dst, const Vec* src, int n) { vector_sub_n(dst, src, n); }
    static void sub3_n(Vec* dst, const Vec* a, const Vec* b, int n) { vector_sub3_n(dst, a, b, n); }
    static void transform_n(Vec* v, int n, const Mat& m) { vector_transform_n(v, n, &m); }
    static void multiply_by_n(Mat* ms, int n, const Mat& b) { matrix_multiply_by_n(ms, n, &b); }
};

// The single-item forms four ways: the header's (inline where the build has
// inline forms), the library's function by name, through the shared library,
// and the inline arithmetic without the checks that hand NaN results and
// other floating-point modes to the library (to show what those cost).
struct DetmathInline : Detmath {
    static void transform(Vec* dst, const Vec* src, const Mat& m) {
        vector_transform(dst, src, &m);
    }
};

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
    decltype(&vector_transform) transform = nullptr;
    decltype(&matrix_multiply) multiply = nullptr;
};
SharedEntries shared_entries;

bool load_shared_library() {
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
struct DetmathUnchecked : Detmath {
    static void transform(Vec* dst, const Vec* src, const Mat& m) {
        detmath_store4(&dst->x, detmath_transform_lanes(detmath_load4(&src->x), &m));
    }
};
#endif

#if defined(DETMATH_BENCH_GLM)
struct Glm {
    using Vec = glm::vec4;
    using Mat = glm::mat4;
    static float* data(Vec& v) { return &v[0]; }
    static float* data(Mat& m) { return &m[0][0]; }
    static void add_n(Vec* dst, const Vec* src, int n) {
        for (int i = 0; i < n; ++i) {
            dst[i] = src[i] + dst[i];
        }
    }
    static void add3_n(Vec* dst, const Vec* a, const Vec* b, int n) {
        for (int i = 0; i < n; ++i) {
            dst[i] = b[i] + a[i];
        }
    }
    static void sub_n(Vec* dst, const Vec* src, int n) {
        for (int i = 0; i < n; ++i) {
            dst[i] = src[i] - dst[i];
        }
    }
    static void sub3_n(Vec* dst, const Vec* a, const Vec* b, int n) {
        for (int i = 0; i < n; ++i) {
            dst[i] = b[i] - a[i];
        }
    }
    static void transform_n(Vec* v, int n, const Mat& m) {
        for (int i = 0; i < n; ++i) {
            v[i] = m * v[i];
        }
    }
    static void multiply_by_n(Mat* ms, int n, const Mat& b) {
        for (int i = 0; i < n; ++i) {
            ms[i] = ms[i] * b;
        }
    }
    static void transform(Vec* dst, const Vec* src, const Mat& m) { *dst = m * *src; }
    static void multiply(Mat* dst, const Mat& a, const Mat& b) { *dst = a * b; }
};
#endif

#if defined(DETMATH_BENCH_EIGEN)
struct Eigen3 {
    using Vec = Eigen::Vector4f;
    using Mat = Eigen::Matrix4f;
    static float* data(Vec& v) { return v.data(); }
    static float* data(Mat& m) { return m.data(); }
    // The element-wise forms over the whole array as one flat array, the
    // fastest way Eigen offers.
    static Eigen::Map<Eigen::ArrayXf> flat(Vec* v, int n) {
        return {v->data(), static_cast<Eigen::Index>(n) * 4};
    }
    static Eigen::Map<const Eigen::ArrayXf> flat(const Vec* v, int n) {
        return {v->data(), static_cast<Eigen::Index>(n) * 4};
    }
    static void add_n(Vec* dst, const Vec* src, int n) {
        flat(dst, n) = flat(src, n) + flat(dst, n);
    }
    static void add3_n(Vec* dst, const Vec* a, const Vec* b, int n) {
        flat(dst, n) = flat(b, n) + flat(a, n);
    }
    static void sub_n(Vec* dst, const Vec* src, int n) {
        flat(dst, n) = flat(src, n) - flat(dst, n);
    }
    static void sub3_n(Vec* dst, const Vec* a, const Vec* b, int n) {
        flat(dst, n) = flat(b, n) - flat(a, n);
    }
    static void transform_n(Vec* v, int n, const Mat& m) {
        for (int i = 0; i < n; ++i) {
            v[i] = m * v[i];
        }
    }
    static void multiply_by_n(Mat* ms, int n, const Mat& b) {
        for (int i = 0; i < n; ++i) {
            ms[i] = ms[i] * b;
        }
    }
};
#endif

#if defined(DETMATH_BENCH_CGLM)
// cglm's types are arrays; wrapped so that they can live in a std::vector
// with their required alignment.
struct CglmVec {
    vec4 v;
};
struct CglmMat {
    mat4 m;
};

struct Cglm {
    using Vec = CglmVec;
    using Mat = CglmMat;
    static float* data(Vec& v) { return v.v; }
    static float* data(Mat& m) { return m.m[0]; }
    // cglm takes non-const pointers even for its inputs.
    static float* in(const Vec& v) { return const_cast<float*>(v.v); }
    static vec4* in(const Mat& m) { return const_cast<vec4*>(m.m); }
    static void add_n(Vec* dst, const Vec* src, int n) {
        for (int i = 0; i < n; ++i) {
            glm_vec4_add(in(src[i]), dst[i].v, dst[i].v);
        }
    }
    static void add3_n(Vec* dst, const Vec* a, const Vec* b, int n) {
        for (int i = 0; i < n; ++i) {
            glm_vec4_add(in(b[i]), in(a[i]), dst[i].v);
        }
    }
    static void sub_n(Vec* dst, const Vec* src, int n) {
        for (int i = 0; i < n; ++i) {
            glm_vec4_sub(in(src[i]), dst[i].v, dst[i].v);
        }
    }
    static void sub3_n(Vec* dst, const Vec* a, const Vec* b, int n) {
        for (int i = 0; i < n; ++i) {
            glm_vec4_sub(in(b[i]), in(a[i]), dst[i].v);
        }
    }
    static void transform_n(Vec* v, int n, const Mat& m) {
        for (int i = 0; i < n; ++i) {
            glm_mat4_mulv(in(m), v[i].v, v[i].v);
        }
    }
    static void multiply_by_n(Mat* ms, int n, const Mat& b) {
        for (int i = 0; i < n; ++i) {
            glm_mat4_mul(ms[i].m, in(b), ms[i].m);
        }
    }
    static void transform(Vec* dst, const Vec* src, const Mat& m) {
        glm_mat4_mulv(in(m), in(*src), dst->v);
    }
    static void multiply(Mat* dst, const Mat& a, const Mat& b) {
        glm_mat4_mul(in(a), in(b), dst->m);
    }
};
#endif

// --- The array operations, generic over the library ----------------------

template <typename Lib>
typename Lib::Mat rotation() {
    typename Lib::Mat m{};
    float floats[16];
    rotation_floats(floats);
    std::memcpy(Lib::data(m), floats, sizeof floats);
    return m;
}

template <typename Lib, typename T>
std::vector<T> inputs(int count, std::size_t floats) {
    return records<T>(count, floats, [](T& record) { return Lib::data(record); });
}

template <typename Lib>
void bench_transform_n(benchmark::State& state, int count) {
    auto vecs = inputs<Lib, typename Lib::Vec>(count, 4);
    const auto m = rotation<Lib>();
    for (auto _ : state) {
        Lib::transform_n(vecs.data(), count, m);
        benchmark::ClobberMemory();
    }
    finish(state, count, 2 * vector_bytes);
}

template <typename Lib>
void bench_multiply_by_n(benchmark::State& state, int count) {
    auto ms = inputs<Lib, typename Lib::Mat>(count, 16);
    const auto n = rotation<Lib>();
    for (auto _ : state) {
        Lib::multiply_by_n(ms.data(), count, n);
        benchmark::ClobberMemory();
    }
    finish(state, count, 2 * matrix_bytes);
}

template <typename Lib, bool Subtract>
void bench_two_operand(benchmark::State& state, int count) {
    auto dst = inputs<Lib, typename Lib::Vec>(count, 4);
    const auto src = inputs<Lib, typename Lib::Vec>(count, 4);
    for (auto _ : state) {
        if constexpr (Subtract) {
            Lib::sub_n(dst.data(), src.data(), count);
        } else {
            Lib::add_n(dst.data(), src.data(), count);
        }
        benchmark::ClobberMemory();
    }
    finish(state, count, 3 * vector_bytes);
}

template <typename Lib, bool Subtract>
void bench_three_operand(benchmark::State& state, int count) {
    auto dst = inputs<Lib, typename Lib::Vec>(count, 4);
    const auto a = inputs<Lib, typename Lib::Vec>(count, 4);
    const auto b = inputs<Lib, typename Lib::Vec>(count, 4);
    for (auto _ : state) {
        if constexpr (Subtract) {
            Lib::sub3_n(dst.data(), a.data(), b.data(), count);
        } else {
            Lib::add3_n(dst.data(), a.data(), b.data(), count);
        }
        benchmark::ClobberMemory();
    }
    finish(state, count, 3 * vector_bytes);
}

// --- One call per item ----------------------------------------------------

// A program's own loop over count vectors, in place.
template <typename Lib>
void bench_transform_each(benchmark::State& state, int count) {
    auto vecs = inputs<Lib, typename Lib::Vec>(count, 4);
    const auto m = rotation<Lib>();
    for (auto _ : state) {
        for (auto& v : vecs) {
            Lib::transform(&v, &v, m);
        }
        benchmark::ClobberMemory();
    }
    finish(state, count, 2 * vector_bytes);
}

// count calls, each on the result of the one before: the latency of a call.
// The rotation keeps the vector's length.
template <typename Lib>
void bench_transform_chain(benchmark::State& state, int count) {
    const auto start = inputs<Lib, typename Lib::Vec>(1, 4).front();
    const auto m = rotation<Lib>();
    for (auto _ : state) {
        auto v = start;
        for (int i = 0; i < count; ++i) {
            Lib::transform(&v, &v, m);
        }
        benchmark::DoNotOptimize(v);
    }
    finish(state, count, 2 * vector_bytes);
}

template <typename Lib>
void bench_multiply_each(benchmark::State& state, int count) {
    const auto a = inputs<Lib, typename Lib::Mat>(count, 16);
    std::vector<typename Lib::Mat> dst(static_cast<std::size_t>(count));
    const auto b = rotation<Lib>();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            Lib::multiply(&dst[static_cast<std::size_t>(i)], a[static_cast<std::size_t>(i)], b);
        }
        benchmark::ClobberMemory();
    }
    finish(state, count, 3 * matrix_bytes);
}

// m = r * m, count times: the product of rotations stays a rotation.
template <typename Lib>
void bench_multiply_chain(benchmark::State& state, int count) {
    const auto r = rotation<Lib>();
    for (auto _ : state) {
        auto m = r;
        for (int i = 0; i < count; ++i) {
            auto next = m;
            Lib::multiply(&next, r, m);
            m = next;
        }
        benchmark::DoNotOptimize(m);
    }
    finish(state, count, 3 * matrix_bytes);
}

// The array form on groups of `group` vectors against as many single calls,
// over 4096 vectors.
constexpr int small_count_total = 4096;

void bench_transform_groups_array(benchmark::State& state, int group) {
    auto vecs = inputs<Detmath, Vector>(small_count_total, 4);
    const auto m = rotation<Detmath>();
    for (auto _ : state) {
        for (int i = 0; i + group <= small_count_total; i += group) {
            vector_transform_n(&vecs[static_cast<std::size_t>(i)], group, &m);
        }
        benchmark::ClobberMemory();
    }
    finish(state, small_count_total, 2 * vector_bytes);
}

void bench_transform_groups_single(benchmark::State& state, int group) {
    auto vecs = inputs<Detmath, Vector>(small_count_total, 4);
    const auto m = rotation<Detmath>();
    for (auto _ : state) {
        for (int i = 0; i + group <= small_count_total; i += group) {
            for (int k = 0; k < group; ++k) {
                Vector* v = &vecs[static_cast<std::size_t>(i + k)];
                vector_transform(v, v, &m);
            }
        }
        benchmark::ClobberMemory();
    }
    finish(state, small_count_total, 2 * vector_bytes);
}

// --- Single calls: ours against cglm's out-of-line functions -------------

constexpr int single_calls = 256;

void bench_transform_single_detmath(benchmark::State& state) {
    const auto src = inputs<Detmath, Vector>(single_calls, 4);
    std::vector<Vector> dst(single_calls);
    const auto m = rotation<Detmath>();
    for (auto _ : state) {
        for (int i = 0; i < single_calls; ++i) {
            (vector_transform)(&dst[i], &src[i], &m);
        }
        benchmark::ClobberMemory();
    }
    finish(state, single_calls, 2 * vector_bytes);
}

void bench_multiply_single_detmath(benchmark::State& state) {
    const auto a = inputs<Detmath, Matrix>(single_calls, 16);
    std::vector<Matrix> dst(single_calls);
    const auto b = rotation<Detmath>();
    for (auto _ : state) {
        for (int i = 0; i < single_calls; ++i) {
            (matrix_multiply)(&dst[i], &a[i], &b);
        }
        benchmark::ClobberMemory();
    }
    finish(state, single_calls, 2 * matrix_bytes);
}

#if defined(DETMATH_BENCH_CGLM)
void bench_transform_single_cglm(benchmark::State& state) {
    const auto src = inputs<Cglm, CglmVec>(single_calls, 4);
    std::vector<CglmVec> dst(single_calls);
    const auto m = rotation<Cglm>();
    for (auto _ : state) {
        for (int i = 0; i < single_calls; ++i) {
            glmc_mat4_mulv(Cglm::in(m), Cglm::in(src[i]), dst[i].v);
        }
        benchmark::ClobberMemory();
    }
    finish(state, single_calls, 2 * vector_bytes);
}

void bench_multiply_single_cglm(benchmark::State& state) {
    const auto a = inputs<Cglm, CglmMat>(single_calls, 16);
    std::vector<CglmMat> dst(single_calls);
    const auto b = rotation<Cglm>();
    for (auto _ : state) {
        for (int i = 0; i < single_calls; ++i) {
            glmc_mat4_mul(Cglm::in(a[i]), Cglm::in(b), dst[i].m);
        }
        benchmark::ClobberMemory();
    }
    finish(state, single_calls, 2 * matrix_bytes);
}
#endif

// --- The memory-bandwidth ceiling for `bytes` bytes ----------------------

// Reads and writes every byte once, in place, with the widest stores this
// CPU has; flipping one bit keeps the compiler from dropping the stores.
#if defined(__x86_64__)
__attribute__((target("avx512f"))) void flip_avx512(std::uint32_t* words, std::size_t count) {
    const __m512i flip = _mm512_set1_epi32(1);
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        // Four lines loaded before any is stored, the fastest order here.
        const __m512i line0 = _mm512_loadu_si512(words + i);
        const __m512i line1 = _mm512_loadu_si512(words + i + 16);
        const __m512i line2 = _mm512_loadu_si512(words + i + 32);
        const __m512i line3 = _mm512_loadu_si512(words + i + 48);
        _mm512_storeu_si512(words + i, _mm512_xor_si512(line0, flip));
        _mm512_storeu_si512(words + i + 16, _mm512_xor_si512(line1, flip));
        _mm512_storeu_si512(words + i + 32, _mm512_xor_si512(line2, flip));
        _mm512_storeu_si512(words + i + 48, _mm512_xor_si512(line3, flip));
    }
    for (; i < count; ++i) {
        words[i] ^= 1U;
    }
}
#endif

void flip_portable(std::uint32_t* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        words[i] ^= 1U;
    }
}

void bench_read_modify_write(benchmark::State& state, std::size_t bytes) {
    // On a 64-byte boundary, so that no 512-bit access spans two cache lines.
    constexpr std::size_t line_words = 64 / sizeof(std::uint32_t);
    const std::size_t count = bytes / sizeof(std::uint32_t);
    std::vector<std::uint32_t> buffer(count + line_words, 0x3F800000U);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
    std::uint32_t* words = buffer.data() + (64 - address % 64) % 64 / sizeof(std::uint32_t);
    void (*flip)(std::uint32_t*, std::size_t) = flip_portable;
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512f")) {
        flip = flip_avx512;
    }
#endif
    for (auto _ : state) {
        flip(words, count);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(2 * bytes));
}

void bench_memcpy(benchmark::State& state, std::size_t bytes) {
    // The copy starts 2 KiB past a 4 KiB multiple of the source, so that no
    // load waits on an earlier store that only looks the same to the core.
    constexpr std::size_t stagger = 2048;
    std::vector<std::byte> buffer(2 * bytes + 2 * 4096, std::byte{1});
    const std::byte* src = buffer.data();
    std::byte* dst = buffer.data() + (bytes + 4095) / 4096 * 4096 + stagger;
    for (auto _ : state) {
        std::memcpy(dst, src, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(2 * bytes));
}

// --- Registration ---------------------------------------------------------

using Body = void (*)(benchmark::State&, int);

struct Operation {
    const char* name;
    Body detmath;
    Body glm;
    Body eigen;
    Body cglm;
};

#if defined(DETMATH_BENCH_GLM)
#define DETMATH_PEER_GLM(body) body<Glm>
#define DETMATH_PEER_GLM2(body, sub) body<Glm, sub>
#else
#define DETMATH_PEER_GLM(body) nullptr
#define DETMATH_PEER_GLM2(body, sub) nullptr
#endif
#if defined(DETMATH_BENCH_EIGEN)
#define DETMATH_PEER_EIGEN(body) body<Eigen3>
#define DETMATH_PEER_EIGEN2(body, sub) body<Eigen3, sub>
#else
#define DETMATH_PEER_EIGEN(body) nullptr
#define DETMATH_PEER_EIGEN2(body, sub) nullptr
#endif
#if defined(DETMATH_BENCH_CGLM)
#define DETMATH_PEER_CGLM(body) body<Cglm>
#define DETMATH_PEER_CGLM2(body, sub) body<Cglm, sub>
#else
#define DETMATH_PEER_CGLM(body) nullptr
#define DETMATH_PEER_CGLM2(body, sub) nullptr
#endif

#define DETMATH_OPERATION(name, body)                                          \
    Operation {                                                                \
        name, body<Detmath>, DETMATH_PEER_GLM(body), DETMATH_PEER_EIGEN(body), \
            DETMATH_PEER_CGLM(body)                                            \
    }
#define DETMATH_OPERATION2(name, body, sub)                                                     \
    Operation {                                                                                 \
        name, body<Detmath, sub>, DETMATH_PEER_GLM2(body, sub), DETMATH_PEER_EIGEN2(body, sub), \
            DETMATH_PEER_CGLM2(body, sub)                                                       \
    }

const Operation operations[] = {
    DETMATH_OPERATION("transform_n", bench_transform_n),
    DETMATH_OPERATION("multiply_by_n", bench_multiply_by_n),
    DETMATH_OPERATION2("add_n", bench_two_operand, false),
    DETMATH_OPERATION2("add3_n", bench_three_operand, false),
    DETMATH_OPERATION2("sub_n", bench_two_operand, true),
    DETMATH_OPERATION2("sub3_n", bench_three_operand, true),
};

std::vector<int> sizes_from(std::string_view list) {
    std::vector<int> sizes;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string item(list.substr(0, comma));
        char* end = nullptr;
        const long value = std::strtol(item.c_str(), &end, 10);
        if (end == item.c_str() || *end != '\0' || value <= 0 || value > (1L << 26)) {
            return {};
        }
        sizes.push_back(static_cast<int>(value));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return sizes;
}

constexpr int single_count = 4096;

void register_single(const char* name, const char* library, Body body) {
    const std::string full = std::string(name) + "/" + library + "/" + std::to_string(single_count);
    benchmark::RegisterBenchmark(full.c_str(), body, single_count);
}

template <typename Lib, bool Multiply = true>
void register_single_library(const char* library) {
    register_single("transform_each", library, bench_transform_each<Lib>);
    register_single("transform_chain", library, bench_transform_chain<Lib>);
    if constexpr (Multiply) {
        register_single("multiply_each", library, bench_multiply_each<Lib>);
        register_single("multiply_chain", library, bench_multiply_chain<Lib>);
    }
}

void register_single_calls() {
    // matrix_multiply has no inline form (see the README): its calls are
    // the static library's.
    register_single_library<DetmathInline, false>("detmath-inline");
    register_single_library<DetmathStatic>("detmath-static");
#if defined(DETMATH_BENCH_SHARED_LIBRARY)
    if (load_shared_library()) {
        register_single_library<DetmathShared>("detmath-shared");
    }
#endif
#if defined(DETMATH_INLINE_ENABLED)
    register_single_library<DetmathUnchecked, false>("detmath-unchecked");
#endif
#if defined(DETMATH_BENCH_GLM)
    register_single_library<Glm>("glm");
#endif
#if defined(DETMATH_BENCH_CGLM)
    register_single_library<Cglm>("cglm");
#endif
    for (const int group : {1, 2, 4, 8}) {
        const std::string size = std::to_string(group);
        benchmark::RegisterBenchmark(("transform_groups/detmath-array/" + size).c_str(),
                                     bench_transform_groups_array, group);
        benchmark::RegisterBenchmark(("transform_groups/detmath-single/" + size).c_str(),
                                     bench_transform_groups_single, group);
    }
}

void register_all(const std::vector<int>& sizes) {
    for (const Operation& op : operations) {
        const std::pair<const char*, Body> libraries[] = {
            {"detmath", op.detmath}, {"glm", op.glm}, {"eigen", op.eigen}, {"cglm", op.cglm}};
        for (const int size : sizes) {
            for (const auto& [library, body] : libraries) {
                if (body == nullptr) {
                    continue;
                }
                const std::string name =
                    std::string(op.name) + "/" + library + "/" + std::to_string(size);
                benchmark::RegisterBenchmark(name.c_str(), body, size);
            }
        }
    }
    for (const int size : sizes) {
        // The bytes of one array of `size` vectors: what vector_transform_n
        // reads and writes.
        const std::size_t bytes = static_cast<std::size_t>(size) * vector_bytes;
        benchmark::RegisterBenchmark(("ceiling_rmw/" + std::to_string(size)).c_str(),
                                     bench_read_modify_write, bytes);
        benchmark::RegisterBenchmark(("ceiling_memcpy/" + std::to_string(size)).c_str(),
                                     bench_memcpy, bytes);
    }
    register_single_calls();
    benchmark::RegisterBenchmark("transform/detmath/256", bench_transform_single_detmath);
    benchmark::RegisterBenchmark("multiply/detmath/256", bench_multiply_single_detmath);
#if defined(DETMATH_BENCH_CGLM)
    benchmark::RegisterBenchmark("transform/cglm/256", bench_transform_single_cglm);
    benchmark::RegisterBenchmark("multiply/cglm/256", bench_multiply_single_cglm);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {256, 4096, 65536, 4194304};
    std::vector<char*> rest;
    constexpr std::string_view sizes_flag = "--detmath_sizes=";
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, sizes_flag.size()) == sizes_flag) {
            sizes = sizes_from(arg.substr(sizes_flag.size()));
            if (sizes.empty()) {
                std::fprintf(stderr, "%s: bad size list: %s\n", argv[0], argv[i]);
                return 2;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) {
        return 2;
    }
    register_all(sizes);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
