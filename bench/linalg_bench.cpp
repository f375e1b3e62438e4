// Throughput of the array operations at several sizes, beside the same work
// done with GLM, Eigen and cglm (each compiled in when it was found, see
// peers.h), and the memory-bandwidth ceiling for the same bytes (see
// ceilings.h).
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
#include "peers.h"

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

// count records of T, `offset` bytes past a 64-byte boundary, each of
// `floats` floats filled with the shared inputs through T's own storage.
template <typename T>
class Records {
  public:
    template <typename Data>
    Records(int count, std::size_t offset, std::size_t floats, Data data)
        : bytes_(new std::byte[sizeof(T) * static_cast<std::size_t>(count) + 128]) {
        const auto address = reinterpret_cast<std::uintptr_t>(bytes_.get());
        std::byte* first = bytes_.get() + (64 - address % 64) % 64 + offset;
        records_ = std::launder(reinterpret_cast<T*>(first));
        Values values;
        for (int i = 0; i < count; ++i) {
            new (&records_[i]) T{};
            float* lanes = data(records_[i]);
            for (std::size_t k = 0; k < floats; ++k) {
                lanes[k] = values.next();
            }
        }
    }

    T* data() { return records_; }
    T& operator[](int i) { return records_[i]; }

  private:
    std::unique_ptr<std::byte[]> bytes_;
    T* records_;
};

// A rotation: repeated transforms and products keep their magnitudes, so
// no pass meets subnormals or overflow.
template <typename Lib>
typename Lib::Mat rotation() {
    Matrix m;
    matrix_rotation(&m, std::sin(0.5F), std::sin(0.9F), std::sin(0.1F), std::cos(0.5F),
                    std::cos(0.9F), std::cos(0.1F));
    typename Lib::Mat out{};
    std::memcpy(Lib::data(out), m.m, sizeof m.m);
    return out;
}

template <typename Lib, typename T>
Records<T> inputs(int count, std::size_t offset, std::size_t floats) {
    return Records<T>(count, offset, floats, [](T& record) { return Lib::data(record); });
}

void finish(benchmark::State& state, int count, std::size_t bytes_per_item) {
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(bytes_per_item));
}

// --- The array operations, generic over the library ----------------------

template <typename Lib>
void bench_transform_n(benchmark::State& state, int count, std::size_t offset) {
    auto vecs = inputs<Lib, typename Lib::Vec>(count, offset, 4);
    const auto m = rotation<Lib>();
    for (auto _ : state) {
        Lib::transform_n(vecs.data(), count, m);
        benchmark::ClobberMemory();
    }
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
    finish(state, count, 3 * vector_bytes);
}

using Body = void (*)(benchmark::State&, int count, std::size_t offset);

struct Operation {
    const char* name;
    Body body;
};

template <typename Lib>
const Operation array_operations[] = {
    {"transform_n", bench_transform_n<Lib>},  {"multiply_by_n", bench_multiply_by_n<Lib>},
    {"add_n", bench_two_operand<Lib, false>}, {"add3_n", bench_three_operand<Lib, false>},
    {"sub_n", bench_two_operand<Lib, true>},  {"sub3_n", bench_three_operand<Lib, true>},
};

// --- Single calls: ours against cglm's out-of-line functions -------------

constexpr int single_calls = 256;

void bench_transform_single_detmath(benchmark::State& state) {
    auto src = inputs<Detmath, Vector>(single_calls, 0, 4);
    std::vector<Vector> dst(single_calls);
    const auto m = rotation<Detmath>();
    for (auto _ : state) {
        for (int i = 0; i < single_calls; ++i) {
            vector_transform(&dst[i], &src[i], &m);
        }
        benchmark::ClobberMemory();
    }
    finish(state, single_calls, 2 * vector_bytes);
}

void bench_multiply_single_detmath(benchmark::State& state) {
    auto a = inputs<Detmath, Matrix>(single_calls, 0, 16);
    std::vector<Matrix> dst(single_calls);
    const auto b = rotation<Detmath>();
    for (auto _ : state) {
        for (int i = 0; i < single_calls; ++i) {
            matrix_multiply(&dst[i], &a[i], &b);
        }
        benchmark::ClobberMemory();
    }
    finish(state, single_calls, 2 * matrix_bytes);
}

#if defined(DETMATH_BENCH_CGLM)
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
        for (const Operation& op : array_operations<Lib>) {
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
        benchmark::RegisterBenchmark(("ceiling_rmw/" + std::to_string(size)).c_str(),
                                     bench_read_modify_write, bytes);
        benchmark::RegisterBenchmark(("ceiling_memcpy/" + std::to_string(size)).c_str(),
                                     bench_memcpy, bytes);
    }
    benchmark::RegisterBenchmark("transform/detmath/256", bench_transform_single_detmath);
    benchmark::RegisterBenchmark("multiply/detmath/256", bench_multiply_single_detmath);
#if defined(DETMATH_BENCH_CGLM)
    benchmark::RegisterBenchmark("transform/cglm/256", bench_transform_single_cglm);
    benchmark::RegisterBenchmark("multiply/cglm/256", bench_multiply_single_cglm);
#endif
}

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
    bench::register_all(sizes);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
