// SPDX-License-Identifier: MIT
// Throughput of the array operations (the geometry ones and the inverse of
// each matrix of an array included) at several sizes, beside the same work
// done with GLM, Eigen and cglm (each compiled in when it was found) and in
// plain C (see peers.h), and the memory-bandwidth ceiling for the same
// bytes (see ceilings.h); then one call per item, inline and out of line,
// beside the peers' inline code (see single_calls.h). Before anything is
// timed, the plain C baseline must give the library's bits (see
// plain_c_check.h); the program fails otherwise.
//
// Every array starts on a 64-byte boundary: `add_n/detmath/256`. The
// detmath operations run a second time on arrays that start 16 bytes past
// one, where the usual large allocations of the C library start:
// `add_n@16/detmath/256`.
//
// Every benchmark reports items (vectors or matrices) and bytes moved per
// second; bytes count each array read and each array written once.
//
//   linalg_bench [--detmath_sizes=N,N,...] [Google Benchmark flags]
#include <detmath/linalg.h>

#include "ceilings.h"
#include "inputs.h"
#include "peers.h"
#include "plain_c_check.h"
#include "single_calls.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace bench {
namespace {

// --- The array operations, generic over the library ----------------------

template <typename Lib>
void bench_transform_n(benchmark::State& state, int count, std::size_t offset) {
    auto vecs = inputs<Lib, typename Lib::Vec>(count, offset, 4);
    const auto m = rotation<Lib>();
    for (auto _ : state) {
        Lib::transform_n(vecs.data(), count, m);
        benchmark::ClobberMemory();
    }
    // A vector counts as 16 bytes read and 16 written; the one matrix shared by all of them is
    // left out.
    finish(state, count, 2 * vector_bytes);
}

template <typename Lib>
void bench_multiply_by_n(benchmark::State& state, int count, std::size_t offset) {
    auto ms = inputs<Lib, typename Lib::Mat>(count, offset, 16);
    const auto n = rotation<Lib>();
    for (auto _ : state) {
        Lib::multiply_by_n(ms.data(), count, n);
        benchmark::ClobberMemory();
    }
    finish(state, count, 2 * matrix_bytes);
}

// Subtract is a template parameter, so the choice is made at compile time and adds no branch to
// the timed loop.
template <typename Lib, bool Subtract>
void bench_two_operand(benchmark::State& state, int count, std::size_t offset) {
    auto dst = inputs<Lib, typename Lib::Vec>(count, offset, 4);
    auto src = inputs<Lib, typename Lib::Vec>(count, offset, 4);
    for (auto _ : state) {
        if constexpr (Subtract) {
            Lib::sub_n(dst.data(), src.data(), count);
        } else {
            Lib::add_n(dst.data(), src.data(), count);
        }
        benchmark::ClobberMemory();
    }
    // dst is read as well as written, and src is read: 3 * 16 = 48 bytes per vector.
    finish(state, count, 3 * vector_bytes);
}

template <typename Lib, bool Subtract>
void bench_three_operand(benchmark::State& state, int count, std::size_t offset) {
    auto dst = inputs<Lib, typename Lib::Vec>(count, offset, 4);
    auto a = inputs<Lib, typename Lib::Vec>(count, offset, 4);
    auto b = inputs<Lib, typename Lib::Vec>(count, offset, 4);
    for (auto _ : state) {
        if constexpr (Subtract) {
            Lib::sub3_n(dst.data(), a.data(), b.data(), count);
        } else {
            Lib::add3_n(dst.data(), a.data(), b.data(), count);
        }
        benchmark::ClobberMemory();
    }
    // Here a and b are read and dst is written: 48 bytes again, though spread over three arrays
    // instead of two.
    finish(state, count, 3 * vector_bytes);
}

// --- The geometry array operations ---------------------------------------

template <typename Lib>
void bench_dot3_n(benchmark::State& state, int count, std::size_t offset) {
    // Each Records starts the shared sequence afresh, so a and b hold equal vectors and a dot
    // product here is a squared length.
    auto a = inputs<Lib, typename Lib::Vec>(count, offset, 4);
    auto b = inputs<Lib, typename Lib::Vec>(count, offset, 4);
    // float is not one of the library's types, so this builds Records directly, with one float per
    // record and a function that returns its address. The results start at the same offset as the
    // inputs.
    Records<float> dots(count, offset, 1, [](float& f) { return &f; });
    for (auto _ : state) {
        Lib::dot3_n(dots.data(), a.data(), b.data(), count);
        benchmark::ClobberMemory();
    }
    // 16 bytes from each input and 4 of result make 36 per item.
    finish(state, count, 2 * vector_bytes + sizeof(float));
}

template <typename Lib>
void bench_normalize3_n(benchmark::State& state, int count, std::size_t offset) {
    auto vecs = inputs<Lib, typename Lib::Vec>(count, offset, 4);
    for (auto _ : state) {
        Lib::normalize3_n(vecs.data(), count);
        benchmark::ClobberMemory();
    }
    finish(state, count, 2 * vector_bytes);
}

template <typename Lib>
void bench_quat_rotate_n(benchmark::State& state, int count, std::size_t offset) {
    auto vecs = inputs<Lib, typename Lib::Vec>(count, offset, 4);
    const typename Lib::Rot q = Lib::make_rotation();
    for (auto _ : state) {
        Lib::quat_rotate_n(vecs.data(), count, q);
        benchmark::ClobberMemory();
    }
    finish(state, count, 2 * vector_bytes);
}

// Matrices that are safely invertible: elements in [-1, 1) plus 4 on the
// diagonal. Array: matrix_inverse_n for detmath (`inverse_n`), the same
// loop as `inverse` for the peers, which have no array form.
template <typename Lib, bool Array = false>
void bench_inverse(benchmark::State& state, int count, std::size_t offset) {
    auto src = inputs<Lib, typename Lib::Mat>(count, offset, 16);
    for (int i = 0; i < count; ++i) {
        float* elements = Lib::data(src[i]);
        for (int k = 0; k < 4; ++k) {
            elements[5 * k] += 4.0F;
        }
    }
    auto dst = inputs<Lib, typename Lib::Mat>(count, offset, 16);
    for (auto _ : state) {
        if constexpr (Array) {
            Lib::inverse_array(dst.data(), src.data(), count);
        } else {
            Lib::inverse_n(dst.data(), src.data(), count);
        }
        benchmark::ClobberMemory();
    }
    finish(state, count, 2 * matrix_bytes);
}

// dst[i] += b[i] * s, the step of a particle system. The scale factor
// shrinks the values each pass, which stay normal for any count of passes
// (they converge to dst's start plus a geometric series of b).
template <typename Lib>
void bench_madd_n(benchmark::State& state, int count, std::size_t offset) {
    auto dst = inputs<Lib, typename Lib::Vec>(count, offset, 4);
    auto b = inputs<Lib, typename Lib::Vec>(count, offset, 4);
    float s = 0.015625F;
    benchmark::DoNotOptimize(s);
    for (auto _ : state) {
        Lib::madd_n(dst.data(), b.data(), s, count);
        benchmark::ClobberMemory();
    }
    finish(state, count, 3 * vector_bytes);
}

using Body = void (*)(benchmark::State&, int count, std::size_t offset);

struct Operation {
    const char* name;
    Body body;
};

// The operations Lib has: plain C has the element-wise ones, the
// transform, the product and the dot product only.
template <typename Lib>
std::vector<Operation> array_operations() {
    std::vector<Operation> ops = {
        {"transform_n", bench_transform_n<Lib>},
        {"multiply_by_n", bench_multiply_by_n<Lib>},
        {"add_n", bench_two_operand<Lib, false>},
        {"add3_n", bench_three_operand<Lib, false>},
        {"sub_n", bench_two_operand<Lib, true>},
        {"sub3_n", bench_three_operand<Lib, true>},
        {"dot3_n", bench_dot3_n<Lib>},
    };
    if constexpr (requires { &Lib::normalize3_n; }) {
        ops.push_back({"normalize3_n", bench_normalize3_n<Lib>});
        ops.push_back({"quat_rotate_n", bench_quat_rotate_n<Lib>});
        ops.push_back({"inverse", bench_inverse<Lib>});
        ops.push_back({"inverse_n", bench_inverse<Lib, true>});
        ops.push_back({"madd_n", bench_madd_n<Lib>});
    }
    return ops;
}

// --- Single calls: the library's functions against cglm's out-of-line ones

constexpr int single_calls = 256;

// Writing the function's name in parentheses keeps a function-like macro of that name from
// expanding, so the call goes to the function itself. src starts on a 64-byte boundary, while dst
// starts wherever the vector's allocator puts it.
void bench_transform_single_detmath(benchmark::State& state) {
    auto src = inputs<Detmath, Vector>(single_calls, 0, 4);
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

// a is only read and the products go to dst, so unlike in the array benchmark they do not build up
// from pass to pass.
void bench_multiply_single_detmath(benchmark::State& state) {
    auto a = inputs<Detmath, Matrix>(single_calls, 0, 16);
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
// The glmc_ functions are cglm's compiled versions, where the glm_ ones are inline, so this too
// makes a call into a library for each item.
void bench_transform_single_cglm(benchmark::State& state) {
    auto src = inputs<Cglm, CglmVec>(single_calls, 0, 4);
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
    auto a = inputs<Cglm, CglmMat>(single_calls, 0, 16);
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

// --- Registration ---------------------------------------------------------

// The offsets from a 64-byte boundary each library's arrays run at: the
// peers' types may require 16- or 32-byte alignment, so they run aligned.
template <typename Lib>
std::vector<std::size_t> offsets_for() {
    if constexpr (std::is_same_v<Lib, Detmath>) {
        return {0, 16};
    } else {
        return {0};
    }
}

void register_array_operations(const std::vector<int>& sizes) {
    for_each_library([&]<typename Lib>() {
        for (const Operation& op : array_operations<Lib>()) {
            for (const std::size_t offset : offsets_for<Lib>()) {
                const std::string operation =
                    offset == 0 ? op.name : std::string(op.name) + "@" + std::to_string(offset);
                for (const int size : sizes) {
                    const std::string name =
                        operation + "/" + Lib::name + "/" + std::to_string(size);
                    benchmark::RegisterBenchmark(name.c_str(), op.body, size, offset);
                }
            }
        }
    });
}

void register_all(const std::vector<int>& sizes) {
    register_array_operations(sizes);
    for (const int size : sizes) {
        // The bytes of one array of `size` vectors: what vector_transform_n
        // reads and writes.
        const std::size_t bytes = static_cast<std::size_t>(size) * vector_bytes;
        // A ceiling depends on no library, so it is registered once per size. For size 256, bytes
        // is 4096 and a pass counts 8192, the same as transform_n's 256 * 32, so the two rates
        // compare directly.
        benchmark::RegisterBenchmark(("ceiling_rmw/" + std::to_string(size)).c_str(),
                                     bench_read_modify_write, bytes);
        benchmark::RegisterBenchmark(("ceiling_memcpy/" + std::to_string(size)).c_str(),
                                     bench_memcpy, bytes);
    }
    register_single_calls();
    // The 256 in these names repeats the value of single_calls by hand; change them together.
    benchmark::RegisterBenchmark("transform/detmath/256", bench_transform_single_detmath);
    benchmark::RegisterBenchmark("multiply/detmath/256", bench_multiply_single_detmath);
#if defined(DETMATH_BENCH_CGLM)
    benchmark::RegisterBenchmark("transform/cglm/256", bench_transform_single_cglm);
    benchmark::RegisterBenchmark("multiply/cglm/256", bench_multiply_single_cglm);
#endif
}

// One bad item makes the whole result empty, which main takes as an error, so a partly read list
// is not run.
std::vector<int> sizes_from(std::string_view list) {
    std::vector<int> sizes;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        // strtol needs a terminated string, and a view of one item is not terminated at its comma.
        // For the last item comma is npos, and substr takes the rest.
        const std::string item(list.substr(0, comma));
        char* end = nullptr;
        const long value = std::strtol(item.c_str(), &end, 10);
        // Rejects an item without digits, as in 256,,4096, one with text after the number, and one
        // outside 1 to 67108864. A number too large for long comes back as LONG_MAX and fails the
        // same limit, so the cast to int below loses nothing.
        if (end == item.c_str() || *end != '\0' || value <= 0 || value > (1L << 26)) {
            return {};
        }
        sizes.push_back(static_cast<int>(value));
        // A trailing comma leaves an empty list and ends the loop, so "256," is read as 256.
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return sizes;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    std::vector<int> sizes = {256, 4096, 65536, 4194304};
    std::vector<char*> rest;
    constexpr std::string_view sizes_flag = "--detmath_sizes=";
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, sizes_flag.size()) == sizes_flag) {
            sizes = bench::sizes_from(arg.substr(sizes_flag.size()));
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
    // A baseline that gave other results would be no baseline: it must
    // give the library's bits before it is timed.
    if (!bench::plain_c_matches_library(stderr)) {
        return 1;
    }
    bench::register_all(sizes);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
