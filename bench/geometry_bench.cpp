// Throughput of the geometry and quaternion operations over arrays, beside
// the same work done with GLM, Eigen and cglm (each compiled in when it was
// found): dot products, normalisation, rotation by a quaternion, and the
// inverse of each matrix of an array (one call per matrix for every
// library). Reports items (vectors or matrices) per second.
//
//   geometry_bench [--detmath_sizes=N,N,...] [Google Benchmark flags]
#include <detmath/linalg.h>
#include <detmath/quat.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#if defined(DETMATH_BENCH_GLM)
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#endif
#if defined(DETMATH_BENCH_EIGEN)
#include <Eigen/Dense>
#include <Eigen/Geometry>
#endif
#if defined(DETMATH_BENCH_CGLM)
#include <cglm/cglm.h>
#endif

namespace {

// Reproducible values in [-1, 1): the same inputs for every library.
class Values {
  public:
    float next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // Uses the top 24 bits, since a float holds any 24-bit integer exactly. Bits of 0 give -1,
        // 8388608 gives 0, and the largest, 16777215, gives 1 - 2^-23, so 1 itself is not reached.
        return static_cast<float>(state_ >> 40U) / static_cast<float>(1U << 23U) - 1.0F;
    }

  private:
    // Each new Values restarts from this seed, so two arrays built separately hold the same
    // numbers.
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// Vectors as four floats, and matrices that are safely invertible:
// elements in [-1, 1) plus 4 on the diagonal.
std::vector<float> vector_floats(int count) {
    std::vector<float> out(static_cast<std::size_t>(count) * 4);
    Values values;
    for (float& value : out) {
        value = values.next();
    }
    return out;
}

std::vector<float> matrix_floats(int count) {
    std::vector<float> out(static_cast<std::size_t>(count) * 16);
    Values values;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // i % 16 is the place within one matrix, and the multiples of 5 there (0, 5, 10, 15) are
        // its diagonal, stored by rows or by columns alike. A diagonal element is at least 3,
        // while the other three of its row add up to at most 3 in magnitude.
        out[i] = values.next() + (i % 16 % 5 == 0 ? 4.0F : 0.0F);
    }
    return out;
}

// A unit quaternion, (x, y, z, w).
constexpr float rotation[4] = {0.18257418F, 0.36514837F, 0.54772256F, 0.73029674F};

// Steps through the floats by per_item but through the output by sizeof(T), so T may end in
// padding but must begin with per_item consecutive floats. 1024 floats at 4 per item give 256
// vectors.
template <typename T>
std::vector<T> as(const std::vector<float>& floats, std::size_t per_item) {
    std::vector<T> out(floats.size() / per_item);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::memcpy(static_cast<void*>(&out[i]), &floats[i * per_item], per_item * sizeof(float));
    }
    return out;
}

// --- What each library needs to do the same work -------------------------

struct Detmath {
    using Vec = Vector;
    using Mat = Matrix;
    using Rot = Quat;
    static Rot make_rotation() { return Quat{rotation[0], rotation[1], rotation[2], rotation[3]}; }
    static void dot3_n(float* dst, const Vec* a, const Vec* b, int n) {
        vector_dot3_n(dst, a, b, n);
    }
    static void normalize3_n(Vec* v, int n) { vector_normalize3_n(v, n); }
    static void rotate_n(Vec* v, int n, const Rot& q) { quat_rotate_n(v, n, &q); }
    static void inverse(Mat* dst, const Mat* src, int n) {
        for (int i = 0; i < n; ++i) {
            matrix_inverse(&dst[i], &src[i]);
        }
    }
};

#if defined(DETMATH_BENCH_GLM)
struct Glm {
    using Vec = glm::vec4;
    using Mat = glm::mat4;
    using Rot = glm::quat;
    static Rot make_rotation() {
        // glm::quat's constructor takes w first, so the last element of rotation leads.
        return glm::quat(rotation[3], rotation[0], rotation[1], rotation[2]);
    }
    static void dot3_n(float* dst, const Vec* a, const Vec* b, int n) {
        for (int i = 0; i < n; ++i) {
            dst[i] = glm::dot(glm::vec3(a[i]), glm::vec3(b[i]));
        }
    }
    static void normalize3_n(Vec* v, int n) {
        for (int i = 0; i < n; ++i) {
            // Normalises x, y and z only and puts w back unchanged.
            v[i] = glm::vec4(glm::normalize(glm::vec3(v[i])), v[i].w);
        }
    }
    static void rotate_n(Vec* v, int n, const Rot& q) {
        for (int i = 0; i < n; ++i) {
            v[i] = glm::vec4(q * glm::vec3(v[i]), v[i].w);
        }
    }
    static void inverse(Mat* dst, const Mat* src, int n) {
        for (int i = 0; i < n; ++i) {
            dst[i] = glm::inverse(src[i]);
        }
    }
};
#endif

#if defined(DETMATH_BENCH_EIGEN)
struct Eigen3 {
    using Vec = Eigen::Vector4f;
    using Mat = Eigen::Matrix4f;
    using Rot = Eigen::Quaternionf;
    static Rot make_rotation() {
        return Eigen::Quaternionf(rotation[3], rotation[0], rotation[1], rotation[2]);
    }
    static void dot3_n(float* dst, const Vec* a, const Vec* b, int n) {
        for (int i = 0; i < n; ++i) {
            // head<3>() is a view of the first three floats, so w is left out without copying the
            // vector.
            dst[i] = a[i].head<3>().dot(b[i].head<3>());
        }
    }
    static void normalize3_n(Vec* v, int n) {
        for (int i = 0; i < n; ++i) {
            v[i].head<3>().normalize();
        }
    }
    static void rotate_n(Vec* v, int n, const Rot& q) {
        for (int i = 0; i < n; ++i) {
            v[i].head<3>() = q * v[i].head<3>();
        }
    }
    static void inverse(Mat* dst, const Mat* src, int n) {
        for (int i = 0; i < n; ++i) {
            dst[i] = src[i].inverse();
        }
    }
};
#endif

#if defined(DETMATH_BENCH_CGLM)
// cglm's types are plain C arrays, which a std::vector cannot hold as elements; the structs make
// them copyable and carry the alignment. The methods take non-const pointers, so the benchmark
// bodies must keep their arrays and quaternion non-const.
struct Cglm {
    struct Vec {
        CGLM_ALIGN(16) vec4 v;
    };
    struct Mat {
        CGLM_ALIGN_MAT mat4 m;
    };
    struct Rot {
        CGLM_ALIGN(16) versor q;
    };
    static Rot make_rotation() { return Rot{{rotation[0], rotation[1], rotation[2], rotation[3]}}; }
    static void dot3_n(float* dst, Vec* a, Vec* b, int n) {
        for (int i = 0; i < n; ++i) {
            dst[i] = glm_vec3_dot(a[i].v, b[i].v);
        }
    }
    static void normalize3_n(Vec* v, int n) {
        for (int i = 0; i < n; ++i) {
            glm_vec3_normalize(v[i].v);
        }
    }
    static void rotate_n(Vec* v, int n, Rot& q) {
        for (int i = 0; i < n; ++i) {
            glm_quat_rotatev(q.q, v[i].v, v[i].v);
        }
    }
    static void inverse(Mat* dst, Mat* src, int n) {
        for (int i = 0; i < n; ++i) {
            // cglm takes the source first and the destination last, the reverse of this method's
            // own order.
            glm_mat4_inv(src[i].m, dst[i].m);
        }
    }
};
#endif

// --- The benchmarks, one body per operation for every library ------------

template <typename Lib>
void bench_dot3_n(benchmark::State& state, int count) {
    const std::vector<float> floats = vector_floats(count);
    auto a = as<typename Lib::Vec>(floats, 4);
    auto b = a;
    // Turning b by half the array pairs different vectors: with count 256, a[0] meets what was
    // a[128]. With count 1 the shift is 0 and the vector meets itself.
    std::rotate(b.begin(), b.begin() + count / 2, b.end());
    std::vector<float> dots(static_cast<std::size_t>(count));
    for (auto _ : state) {
        Lib::dot3_n(dots.data(), a.data(), b.data(), count);
        // Letting the pointer escape and then clobbering memory makes the compiler treat the
        // results as read, so it cannot drop the work of a pass.
        benchmark::DoNotOptimize(dots.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <typename Lib>
void bench_normalize3_n(benchmark::State& state, int count) {
    auto v = as<typename Lib::Vec>(vector_floats(count), 4);
    for (auto _ : state) {
        // Works in place, so from the second pass on the input has already been normalised.
        Lib::normalize3_n(v.data(), count);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <typename Lib>
void bench_rotate_n(benchmark::State& state, int count) {
    auto v = as<typename Lib::Vec>(vector_floats(count), 4);
    auto q = Lib::make_rotation();
    for (auto _ : state) {
        // Rotates the same vectors again and again. The squares of the quaternion's parts are
        // 1/30, 4/30, 9/30 and 16/30, which add up to 1, so lengths hold up to rounding over many
        // passes.
        Lib::rotate_n(v.data(), count, q);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <typename Lib>
void bench_inverse(benchmark::State& state, int count) {
    auto src = as<typename Lib::Mat>(matrix_floats(count), 16);
    // The copy sizes dst and touches its memory before timing starts. The loop writes dst alone,
    // so each pass inverts the same matrices.
    auto dst = src;
    for (auto _ : state) {
        Lib::inverse(dst.data(), src.data(), count);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

using Body = void (*)(benchmark::State&, int);

// One library's instantiations of the benchmark bodies behind a common function type, so that
// registration can loop over libraries that share no base type.
struct Library {
    const char* name;
    Body dot3_n;
    Body normalize3_n;
    Body rotate_n;
    Body inverse;
};

template <typename Lib>
constexpr Library library(const char* name) {
    return {name, bench_dot3_n<Lib>, bench_normalize3_n<Lib>, bench_rotate_n<Lib>,
            bench_inverse<Lib>};
}

// A peer joins when its macro is defined. This order is also the order of registration within one
// operation and size.
const Library libraries[] = {
    library<Detmath>("detmath"),
#if defined(DETMATH_BENCH_GLM)
    library<Glm>("glm"),
#endif
#if defined(DETMATH_BENCH_EIGEN)
    library<Eigen3>("eigen"),
#endif
#if defined(DETMATH_BENCH_CGLM)
    library<Cglm>("cglm"),
#endif
};

void register_all(const std::vector<int>& sizes) {
    const struct {
        const char* op;
        Body Library::*body;
    } ops[] = {
        {"dot3_n", &Library::dot3_n},
        {"normalize3_n", &Library::normalize3_n},
        {"quat_rotate_n", &Library::rotate_n},
        {"inverse", &Library::inverse},
    };
    // The library is the innermost loop, so results to compare are registered side by side:
    // dot3_n/detmath/256, then dot3_n/glm/256 when GLM is compiled in.
    for (const auto& op : ops) {
        for (const int size : sizes) {
            for (const Library& lib : libraries) {
                const std::string name =
                    std::string(op.op) + "/" + lib.name + "/" + std::to_string(size);
                // op.body selects the member and lib.* reads the function from it; size becomes
                // the body's count.
                benchmark::RegisterBenchmark(name.c_str(), lib.*op.body, size);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {256, 4096, 65536};
    // Keeps the program name as its first entry, where Google Benchmark expects it, because the
    // loop starts at 0.
    std::vector<char*> rest;
    constexpr std::string_view sizes_flag = "--detmath_sizes=";
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, sizes_flag.size()) == sizes_flag) {
            sizes.clear();
            // strtok writes terminators into its input, so it gets a copy instead of argv's own
            // text. It also skips empty items: 256,,4096 gives two sizes.
            std::string list(arg.substr(sizes_flag.size()));
            for (char* token = std::strtok(list.data(), ","); token != nullptr;
                 token = std::strtok(nullptr, ",")) {
                sizes.push_back(std::atoi(token));
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());
    register_all(sizes);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
