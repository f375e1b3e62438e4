// SPDX-License-Identifier: MIT
// Speed of the correctly rounded exponentials, logarithms and powers beside
// the C library's expf, exp2f, exp10f, expm1f, logf, log2f, log10f, powf,
// hypotf, cbrtf and tanhf, on the same 4096 inputs in one run: each scalar
// function's throughput (independent calls) and latency (a chain in which
// each call waits for the one before), and the array forms against a loop
// of the C library's scalar function. Ordinary arguments: |x| <= 80 for the
// exponentials, x in (0, 10^6) for the logarithms, x in (0, 100) and
// |y| <= 10 for the power.
//
//   mathf_bench [Google Benchmark flags]
//
// Items are calls (or elements); compare items_per_second of the pairs
// <function>/<form>/detmath and <function>/<form>/libc.
#include <detmath/mathf.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Times each function by passing it as a template argument to a small set of harnesses: throughput
// and latency for scalar calls, array for whole-buffer calls, and versions ending in 2 for
// two-argument functions. register_all fills the input vectors, pairs each detmath instantiation
// with its C library counterpart on the same inputs, and registers them by name. The harnesses
// receive only pointers to those vectors and read them later, when main runs the benchmarks. Every
// loop is bounded by this count, not by a vector's size, so each input vector must hold at least
// this many elements.
constexpr int count = 4096;

// Reproducible uniform values in [low, high).
std::vector<float> uniform(float low, float high, std::uint64_t seed) {
    std::vector<float> out(count);
    std::uint64_t state = seed;
    for (float& x : out) {
        // Unsigned arithmetic wraps modulo 2^64, which this generator relies on; the same seed
        // gives the same inputs on every run.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift drops the low 11 bits, the least random ones of such a generator, and leaves
        // 53, which a double holds exactly. Scaling by 2^-53 gives a value from 0 to just below 1.
        const double unit = static_cast<double>(state >> 11U) * 0x1p-53;
        // With low -80 and high 80, a unit of 0.25 gives -80 + 160 * 0.25 = -40.
        x = static_cast<float>(low + (high - low) * unit);
    }
    return out;
}

// No call uses another's result, so the processor may overlap them. F is a template argument
// rather than a run-time pointer, so the call to it is direct.
template <float (*F)(float)>
void throughput(benchmark::State& state, const std::vector<float>* inputs) {
    std::vector<float> out(count);
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = F((*inputs)[i]);
        }
        // Handing out the buffer's address makes it visible outside the function, and the clobber
        // then counts as a read of it. Without the pair the compiler could drop the stores and the
        // calls behind them.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Each argument depends on the result before (times zero, which the
// compiler may not drop: the result could be infinite or NaN).
template <float (*F)(float)>
void latency(benchmark::State& state, const std::vector<float>* inputs) {
    // Declared outside the timing loop, so the chain also runs on from one pass to the next.
    float carry = 0.0F;
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) {
            // A finite carry adds only a zero, so F sees the same inputs as in throughput. An
            // infinite or NaN carry would make the next argument NaN, so the inputs have to give
            // finite results. The multiplication and addition are part of the time measured,
            // equally for both libraries.
            carry = F((*inputs)[i] + carry * 0.0F);
        }
        // Using the last result keeps the whole chain alive, since each call feeds the next; no
        // results are stored, so no memory clobber is needed.
        benchmark::DoNotOptimize(carry);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Arguments are paired by index: call i takes xs[i] and ys[i].
template <float (*F)(float, float)>
void throughput2(benchmark::State& state, const std::vector<float>* xs,
                 const std::vector<float>* ys) {
    std::vector<float> out(count);
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = F((*xs)[i], (*ys)[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <float (*F)(float, float)>
void latency2(benchmark::State& state, const std::vector<float>* xs, const std::vector<float>* ys) {
    float carry = 0.0F;
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) {
            // Chaining through the first argument is enough, because the call cannot finish before
            // both arguments are known.
            carry = F((*xs)[i] + carry * 0.0F, (*ys)[i]);
        }
        benchmark::DoNotOptimize(carry);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// One iteration is a single call of F over the whole buffer, yet items are still counted as
// elements, so the rates compare directly with those of throughput.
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

template <void (*F)(float*, const float*, const float*, int)>
void array2(benchmark::State& state, const std::vector<float>* xs, const std::vector<float>* ys) {
    std::vector<float> out(count);
    for (auto _ : state) {
        F(out.data(), xs->data(), ys->data(), count);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The C library's functions, through plain functions so that the compiler
// calls them as a program would.
float libc_exp(float x) { return expf(x); }
float libc_exp2(float x) { return exp2f(x); }
float libc_log(float x) { return logf(x); }
float libc_log2(float x) { return log2f(x); }
float libc_pow(float x, float y) { return powf(x, y); }
// exp10f is not in the C++ standard library, so the build needs a C library that declares it.
float libc_exp10(float x) { return exp10f(x); }
float libc_expm1(float x) { return expm1f(x); }
float libc_log10(float x) { return log10f(x); }
float libc_cbrt(float x) { return cbrtf(x); }
float libc_tanh(float x) { return tanhf(x); }
float libc_hypot(float x, float y) { return hypotf(x, y); }

// Gives a scalar function the signature that array expects, so the loop is timed by the same
// harness as the detmath array forms.
template <float (*F)(float)>
void libc_loop(float* dst, const float* src, int n) {
    for (int i = 0; i < n; ++i) {
        dst[i] = F(src[i]);
    }
}

void libc_pow_loop(float* dst, const float* x, const float* y, int n) {
    for (int i = 0; i < n; ++i) {
        dst[i] = powf(x[i], y[i]);
    }
}

// The arguments are stored with the benchmark and passed to fn when it runs. A pointer among them
// must therefore stay valid until then.
template <class Fn, class... Args>
void add(const std::string& name, Fn fn, Args... args) {
    benchmark::RegisterBenchmark(name.c_str(), fn, args...);
}

void register_all() {
    // Static because the benchmarks read these vectors after register_all has returned. The range
    // keeps results normal floats: e^80 is about 5.5e34, below the float maximum of about 3.4e38.
    static const std::vector<float> exponents = uniform(-80.0F, 80.0F, 1);
    static const std::vector<float> positives = uniform(0.0F, 1e6F, 2);
    static const std::vector<float> bases = uniform(0.0F, 100.0F, 3);
    static const std::vector<float> powers = uniform(-10.0F, 10.0F, 4);
    // The six function pointers share one type, so entries swapped in a table row still compile
    // and are timed under the wrong name. Keep each row in field order.
    struct Unary {
        const char* name;
        void (*ours)(benchmark::State&, const std::vector<float>*);
        void (*theirs)(benchmark::State&, const std::vector<float>*);
        void (*ours_chain)(benchmark::State&, const std::vector<float>*);
        void (*theirs_chain)(benchmark::State&, const std::vector<float>*);
        void (*ours_n)(benchmark::State&, const std::vector<float>*);
        void (*theirs_n)(benchmark::State&, const std::vector<float>*);
        const std::vector<float>* inputs;
    };
    const Unary unary[] = {
        {"exp", throughput<mathf_exp>, throughput<libc_exp>, latency<mathf_exp>, latency<libc_exp>,
         array<mathf_exp_n>, array<libc_loop<expf>>, &exponents},
        {"exp2", throughput<mathf_exp2>, throughput<libc_exp2>, latency<mathf_exp2>,
         latency<libc_exp2>, array<mathf_exp2_n>, array<libc_loop<exp2f>>, &exponents},
        {"log", throughput<mathf_log>, throughput<libc_log>, latency<mathf_log>, latency<libc_log>,
         array<mathf_log_n>, array<libc_loop<logf>>, &positives},
        {"log2", throughput<mathf_log2>, throughput<libc_log2>, latency<mathf_log2>,
         latency<libc_log2>, array<mathf_log2_n>, array<libc_loop<log2f>>, &positives},
    };
    for (const Unary& u : unary) {
        const std::string name = u.name;
        add(name + "/throughput/detmath", u.ours, u.inputs);
        add(name + "/throughput/libc", u.theirs, u.inputs);
        add(name + "/latency/detmath", u.ours_chain, u.inputs);
        add(name + "/latency/libc", u.theirs_chain, u.inputs);
        // The 4096 in the name is plain text; change it together with count.
        add(name + "_n/4096/detmath", u.ours_n, u.inputs);
        add(name + "_n/4096/libc", u.theirs_n, u.inputs);
    }
    // A narrower range than for exp, since 10^80 would overflow a float while 10^30 fits.
    static const std::vector<float> tens = uniform(-30.0F, 30.0F, 5);
    // Within this range tanh stays short of 1 (tanh(5) is about 0.99991); much larger arguments
    // would simply round to 1.
    static const std::vector<float> small = uniform(-5.0F, 5.0F, 6);
    static const std::vector<float> anything = uniform(-1e6F, 1e6F, 7);
    // Rows without array forms; tanh has one, which is registered separately after the loop.
    struct Scalar {
        const char* name;
        void (*ours)(benchmark::State&, const std::vector<float>*);
        void (*theirs)(benchmark::State&, const std::vector<float>*);
        void (*ours_chain)(benchmark::State&, const std::vector<float>*);
        void (*theirs_chain)(benchmark::State&, const std::vector<float>*);
        const std::vector<float>* inputs;
    };
    const Scalar others[] = {
        {"exp10", throughput<mathf_exp10>, throughput<libc_exp10>, latency<mathf_exp10>,
         latency<libc_exp10>, &tens},
        {"expm1", throughput<mathf_expm1>, throughput<libc_expm1>, latency<mathf_expm1>,
         latency<libc_expm1>, &small},
        {"log10", throughput<mathf_log10>, throughput<libc_log10>, latency<mathf_log10>,
         latency<libc_log10>, &positives},
        {"cbrt", throughput<mathf_cbrt>, throughput<libc_cbrt>, latency<mathf_cbrt>,
         latency<libc_cbrt>, &anything},
        {"tanh", throughput<mathf_tanh>, throughput<libc_tanh>, latency<mathf_tanh>,
         latency<libc_tanh>, &small},
    };
    for (const Scalar& u : others) {
        const std::string name = u.name;
        add(name + "/throughput/detmath", u.ours, u.inputs);
        add(name + "/throughput/libc", u.theirs, u.inputs);
        add(name + "/latency/detmath", u.ours_chain, u.inputs);
        add(name + "/latency/libc", u.theirs_chain, u.inputs);
    }
    add("tanh_n/4096/detmath", array<mathf_tanh_n>, &small);
    add("tanh_n/4096/libc", array<libc_loop<tanhf>>, &small);
    add("hypot/throughput/detmath", throughput2<mathf_hypot>, &anything, &tens);
    add("hypot/throughput/libc", throughput2<libc_hypot>, &anything, &tens);
    add("hypot/latency/detmath", latency2<mathf_hypot>, &anything, &tens);
    add("hypot/latency/libc", latency2<libc_hypot>, &anything, &tens);
    add("pow/throughput/detmath", throughput2<mathf_pow>, &bases, &powers);
    add("pow/throughput/libc", throughput2<libc_pow>, &bases, &powers);
    add("pow/latency/detmath", latency2<mathf_pow>, &bases, &powers);
    add("pow/latency/libc", latency2<libc_pow>, &bases, &powers);
    add("pow_n/4096/detmath", array2<mathf_pow_n>, &bases, &powers);
    add("pow_n/4096/libc", array2<libc_pow_loop>, &bases, &powers);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before RunSpecifiedBenchmarks, which runs only what is registered by then.
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
