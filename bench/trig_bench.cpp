// SPDX-License-Identifier: MIT
// Throughput of the correctly rounded trig functions beside the C library's
// sinf, cosf, sincosf, tanf, asinf, acosf, atanf and atan2f, on the same
// 4096 inputs in one run: each scalar function over |x| <= pi/4, |x| <= 100
// and huge arguments (the inverses over their own domains), and the array
// forms against a loop of the C library's scalar function.
//
//   trig_bench [Google Benchmark flags]
//
// Items are calls (or elements); compare items_per_second of the pairs
// <function>/<range>/detmath and <function>/<range>/libc.
#include <detmath/trig.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The length of every input and output array here. The loops index up to it without asking a
// vector for its size, so an input array must hold at least this many values.
constexpr int count = 4096;

// Reproducible uniform values in [low, high).
std::vector<float> uniform(float low, float high, std::uint64_t seed) {
    std::vector<float> out(count);
    std::uint64_t state = seed;
    for (float& x : out) {
        // A linear congruential step; unsigned overflow wraps, which supplies the reduction modulo
        // 2^64. The same seed therefore gives the same inputs in every run.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the top 53 bits, as many as a double's significand holds, so scaling by 2^-53 is
        // exact and gives a value in [0, 1). The bits dropped are the low ones, the weakest of
        // such a generator. With limits -100 and 100, a unit of 0.25 becomes -50.
        const double unit = static_cast<double>(state >> 11U) * 0x1p-53;
        x = static_cast<float>(low + (high - low) * unit);
    }
    return out;
}

// Huge arguments: random significands with exponents from 2^20 to 2^127.
std::vector<float> huge(std::uint64_t seed) {
    std::vector<float> out(count);
    std::uint64_t state = seed;
    for (float& x : out) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto bits = static_cast<std::uint32_t>(state >> 32U);
        // The top 8 bits choose the exponent and the low 23 the significand, so the two do not
        // overlap. The biased exponent runs from 147 to 254: a top byte of 200 gives 200 % 108 =
        // 92, then 239, which is 2^112.
        const std::uint32_t exponent = 127U + 20U + (bits >> 24U) % 108U;
        // Setting bit 23 supplies the leading 1, so the scaled significand lies in [1, 2). With an
        // exponent of at most 127 the result stays below 2^128 and is finite. No sign is applied,
        // so all the values are positive.
        x = std::ldexp(static_cast<float>((bits & 0x7FFFFFU) | 0x800000U) * 0x1p-23F,
                       static_cast<int>(exponent) - 127);
    }
    return out;
}

struct Range {
    // Becomes the middle part of the benchmark names, as in sin/huge/libc.
    const char* name;
    std::vector<float> inputs;
};

// The static local is built on the first call and lives until the program ends, so pointers to its
// input vectors stay valid while the benchmarks run.
const std::vector<Range>& forward_ranges() {
    static const std::vector<Range> ranges = {
        {"quarter_pi", uniform(-0.785398F, 0.785398F, 1)},
        {"100", uniform(-100.0F, 100.0F, 2)},
        {"huge", huge(3)},
    };
    return ranges;
}

// F is a template argument, so each function gets its own loop with a direct call in place of one
// through a run-time pointer. The vector is passed by address and must outlive the run.
template <float (*F)(float)>
void scalar(benchmark::State& state, const std::vector<float>* inputs) {
    std::vector<float> out(count);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            out[static_cast<std::size_t>(i)] = F((*inputs)[static_cast<std::size_t>(i)]);
        }
        // Letting the pointer escape makes the buffer visible to outside code; the ClobberMemory
        // after it then forces the stores to happen. Neither would be enough alone.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // One iteration is 4096 calls, so 10 iterations report 40,960 items.
    state.SetItemsProcessed(state.iterations() * count);
}

// Both outputs are marked as used, so the compiler cannot drop the work for either the sine or the
// cosine.
template <void (*F)(float, float*, float*)>
void scalar_pair(benchmark::State& state, const std::vector<float>* inputs) {
    std::vector<float> s(count);
    std::vector<float> c(count);
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) {
            F((*inputs)[i], &s[i], &c[i]);
        }
        benchmark::DoNotOptimize(s.data());
        benchmark::DoNotOptimize(c.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Takes ys before xs, in the argument order of atan2.
template <float (*F)(float, float)>
void scalar_binary(benchmark::State& state, const std::vector<float>* ys,
                   const std::vector<float>* xs) {
    std::vector<float> out(count);
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = F((*ys)[i], (*xs)[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// One call handles all 4096 elements, but elements are still what is counted, so the rate compares
// directly with a scalar loop.
template <void (*F)(float*, const float*, int)>
void array(benchmark::State& state, const std::vector<float>* inputs) {
    std::vector<float> out(count);
    for (auto _ : state) {
        F(out.data(), inputs->data(), count);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Separate from array because trig_sincos_n has two destinations and does not fit the type of F
// there.
void sincos_array(benchmark::State& state, const std::vector<float>* inputs) {
    std::vector<float> s(count);
    std::vector<float> c(count);
    for (auto _ : state) {
        trig_sincos_n(s.data(), c.data(), inputs->data(), count);
        benchmark::DoNotOptimize(s.data());
        benchmark::DoNotOptimize(c.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The C library's functions, through plain functions so that the compiler
// calls them as a program would.
float libc_sin(float x) { return sinf(x); }
float libc_cos(float x) { return cosf(x); }
float libc_tan(float x) { return tanf(x); }
float libc_asin(float x) { return asinf(x); }
float libc_acos(float x) { return acosf(x); }
float libc_atan(float x) { return atanf(x); }
float libc_atan2(float y, float x) { return atan2f(y, x); }
void libc_sincos(float x, float* s, float* c) { sincosf(x, s, c); }

// Wraps the scalar loop in the signature that array expects, so both sides of the pair run under
// the same harness.
void libc_sin_n(float* dst, const float* src, int n) {
    for (int i = 0; i < n; ++i) {
        dst[i] = sinf(src[i]);
    }
}
void libc_cos_n(float* dst, const float* src, int n) {
    for (int i = 0; i < n; ++i) {
        dst[i] = cosf(src[i]);
    }
}

// The arguments are taken by value and kept until the benchmark runs. Here they are pointers, so
// the input vectors are not copied but have to stay alive.
template <class Fn, class... Args>
void add(const std::string& name, Fn fn, Args... args) {
    benchmark::RegisterBenchmark(name.c_str(), fn, args...);
}

void register_all() {
    // These inputs are static because the registered benchmarks hold their addresses and run after
    // this function has returned. The limits are the domain of asin and acos.
    static const std::vector<float> unit = uniform(-1.0F, 1.0F, 4);
    static const std::vector<float> atan_inputs = uniform(-100.0F, 100.0F, 5);
    // ys and xs need different seeds: with the same one y would equal x in every pair, and atan2
    // would return little but pi/4 and -3pi/4.
    static const std::vector<float> ys = uniform(-100.0F, 100.0F, 6);
    static const std::vector<float> xs = uniform(-100.0F, 100.0F, 7);
    for (const Range& range : forward_ranges()) {
        const std::string r = range.name;
        const std::vector<float>* in = &range.inputs;
        add("sin/" + r + "/detmath", scalar<trig_sin>, in);
        add("sin/" + r + "/libc", scalar<libc_sin>, in);
        add("cos/" + r + "/detmath", scalar<trig_cos>, in);
        add("cos/" + r + "/libc", scalar<libc_cos>, in);
        add("sincos/" + r + "/detmath", scalar_pair<trig_sincos>, in);
        add("sincos/" + r + "/libc", scalar_pair<libc_sincos>, in);
        add("tan/" + r + "/detmath", scalar<trig_tan>, in);
        add("tan/" + r + "/libc", scalar<libc_tan>, in);
        add("sin_n/" + r + "/detmath", array<trig_sin_n>, in);
        add("sin_n/" + r + "/libc", array<libc_sin_n>, in);
        add("cos_n/" + r + "/detmath", array<trig_cos_n>, in);
        add("cos_n/" + r + "/libc", array<libc_cos_n>, in);
        add("sincos_n/" + r + "/detmath", sincos_array, in);
        // scalar_pair already loops over the whole array, so it serves as the C library's side of
        // the array comparison too.
        add("sincos_n/" + r + "/libc", scalar_pair<libc_sincos>, in);
    }
    add("asin/unit/detmath", scalar<trig_asin>, &unit);
    add("asin/unit/libc", scalar<libc_asin>, &unit);
    add("acos/unit/detmath", scalar<trig_acos>, &unit);
    add("acos/unit/libc", scalar<libc_acos>, &unit);
    add("atan/100/detmath", scalar<trig_atan>, &atan_inputs);
    add("atan/100/libc", scalar<libc_atan>, &atan_inputs);
    add("atan2/100/detmath", scalar_binary<trig_atan2>, &ys, &xs);
    add("atan2/100/libc", scalar_binary<libc_atan2>, &ys, &xs);
}

}  // namespace

int main(int argc, char** argv) {
    // Registration has to come before RunSpecifiedBenchmarks, which runs what is on the list and
    // applies the command-line filter that Initialize has read.
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
