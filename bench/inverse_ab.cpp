// SPDX-License-Identifier: MIT
// matrix_inverse, one call per matrix over an array, from shared builds of
// the library named on the command line (say main's and a branch's), beside
// this build's own and the peers' inverses compiled into this program. The
// candidates take turns in many short rounds and each keeps its fastest
// round, so that work from elsewhere on a shared machine, which slows a
// whole benchmark run of one candidate at a time, mostly falls out; only
// the ratios within one run mean anything.
//
//   inverse_ab [--rounds=N] [--count=N] [LIBRARY.so ...]
//
// Prints nanoseconds and millions of inverses per second for each, and the
// ratio of each detmath candidate to the fastest peer; this build's array
// form, matrix_inverse_n, is one of the candidates.
#include <detmath/linalg.h>

#include "inputs.h"
#include "peers.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace bench {
namespace {

using Inverse = decltype(&matrix_inverse);

// The loop of calls, as Detmath::inverse_n writes it, through a pointer.
void inverse_through(Inverse inverse, Matrix* dst, const Matrix* src, int count) {
    for (int i = 0; i < count; ++i) {
        inverse(&dst[i], &src[i]);
    }
}

struct Candidate {
    std::string name;
    bool peer;
    // One pass over the array.
    void (*pass)(const Candidate& self, int count);
    Inverse inverse;  // the shared builds' entry point
    double best_ns = 1e300;
};

// Matrices that are safely invertible: elements in [-1, 1) plus 4 on the
// diagonal, as the inverse benchmark of linalg_bench makes them.
template <typename Lib>
struct Arrays {
    Records<typename Lib::Mat> src;
    Records<typename Lib::Mat> dst;
    explicit Arrays(int count)
        : src(inputs<Lib, typename Lib::Mat>(count, 0, 16)),
          dst(inputs<Lib, typename Lib::Mat>(count, 0, 16)) {
        for (int i = 0; i < count; ++i) {
            float* elements = Lib::data(src[i]);
            for (int k = 0; k < 4; ++k) {
                elements[5 * k] += 4.0F;
            }
        }
    }
};

template <typename Lib>
Arrays<Lib>& arrays_of(int count) {
    static Arrays<Lib> arrays(count);
    return arrays;
}

template <typename Lib>
void library_pass(const Candidate& /*self*/, int count) {
    Arrays<Lib>& a = arrays_of<Lib>(count);
    Lib::inverse_n(a.dst.data(), a.src.data(), count);
}

// This build's array form, matrix_inverse_n, over the same matrices.
void array_pass(const Candidate& /*self*/, int count) {
    Arrays<Detmath>& a = arrays_of<Detmath>(count);
    Detmath::inverse_array(a.dst.data(), a.src.data(), count);
}

void shared_pass(const Candidate& self, int count) {
    Arrays<Detmath>& a = arrays_of<Detmath>(count);
    inverse_through(self.inverse, a.dst.data(), a.src.data(), count);
}

int parse_count(std::string_view arg, std::string_view prefix, int fallback) {
    if (arg.substr(0, prefix.size()) != prefix) {
        return fallback;
    }
    const int value = std::atoi(std::string(arg.substr(prefix.size())).c_str());
    return value > 0 ? value : fallback;
}

int run(int argc, char** argv) {
    int rounds = 400;
    int count = 4096;
    std::vector<Candidate> candidates;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, 2) == "--") {
            rounds = parse_count(arg, "--rounds=", rounds);
            count = parse_count(arg, "--count=", count);
            continue;
        }
        void* library = dlopen(argv[i], RTLD_NOW | RTLD_LOCAL);
        void* entry = library != nullptr ? dlsym(library, "matrix_inverse") : nullptr;
        if (entry == nullptr) {
            std::fprintf(stderr, "%s: cannot load %s: %s\n", argv[0], argv[i], dlerror());
            return 1;
        }
        candidates.push_back(
            {std::string(arg), false, shared_pass, reinterpret_cast<Inverse>(entry)});
    }
    for_each_library([&]<typename Lib>() {
        if constexpr (requires { &Lib::inverse_n; }) {
            candidates.push_back(
                {Lib::name, std::string_view(Lib::name) != "detmath", library_pass<Lib>, nullptr});
        }
    });
    candidates.push_back({"detmath matrix_inverse_n", false, array_pass, nullptr});
    // Four passes a round: long enough for the clock, short enough that a
    // burst of other work spoils few rounds.
    constexpr int passes = 4;
    for (int r = 0; r < rounds; ++r) {
        for (Candidate& c : candidates) {
            const auto start = std::chrono::steady_clock::now();
            for (int p = 0; p < passes; ++p) {
                c.pass(c, count);
            }
            const std::chrono::duration<double, std::nano> took =
                std::chrono::steady_clock::now() - start;
            c.best_ns = std::min(c.best_ns, took.count() / (passes * static_cast<double>(count)));
        }
    }
    double fastest_peer = 1e300;
    for (const Candidate& c : candidates) {
        if (c.peer) {
            fastest_peer = std::min(fastest_peer, c.best_ns);
        }
    }
    std::printf("matrix_inverse over %d matrices, fastest of %d rounds\n", count, rounds);
    for (const Candidate& c : candidates) {
        std::printf("%-60s %7.2f ns %7.1f M/s", c.name.c_str(), c.best_ns, 1e3 / c.best_ns);
        if (!c.peer && fastest_peer < 1e300) {
            std::printf("  %.2fx the fastest peer", fastest_peer / c.best_ns);
        }
        std::printf("\n");
    }
    return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::run(argc, argv); }
