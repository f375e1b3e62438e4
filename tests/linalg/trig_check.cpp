// SPDX-License-Identifier: MIT
// Checks the correctly rounded sines, cosines and their inverses, and the
// exponentials, logarithms and powers (mathf), on every input or on a
// spread of them:
//   - each one-argument function against MPFR (at 53 bits, rounded towards
//     zero and then to single precision through round-to-odd, which gives
//     the correctly rounded float, subnormals included);
//   - trig_atan2 against MPFR on random pairs and on every pair of a grid of
//     special and boundary values;
//   - mathf_pow against MPFR on random pairs, on a grid of special and
//     boundary values, on every x for a fixed set of y, and on every pair
//     whose power is a float or a midpoint between two;
//   - trig_sincos, and the array kernels of every kernel set this CPU runs
//     (the trig and the mathf ones), against the scalar functions, bit for
//     bit.
// Without MPFR (a cross build), the scalar results can instead be compared
// with a file of expected bits written by a native run.
//
//   trig_check [--every=N] [--threads=N] [--functions=sin,cos,...]
//              [--pairs=N] [--write-expected=FILE] [--expected=FILE] [--screen]
//
// The names for --functions: sin, cos, tan, asin, acos, atan, atan2, exp,
// exp2, log, log2, exp10, log10, cbrt, expm1, tanh, pow (the pairs), pow-sweeps, pow-exact,
// hypot (the pairs) and kernels.
//
// --every=1 (the default) checks all 2^32 inputs. The odd functions (sin,
// tan, asin, atan) and the even one (cos) are checked against MPFR on the
// positive inputs, and the negative input -x against MPFR's result for x
// negated (odd) or as it is (even): still every input of ours, half the MPFR
// calls. Prints a progress line on standard error and one summary line per
// check; exits non-zero when any result differs.
#include <detmath/linalg.h>
#include <detmath/mathf.h>
#include <detmath/trig.h>

#include "kernel/table.h"
#include "trig/functions.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#if defined(DETMATH_TRIG_CHECK_MPFR)
#include <mpfr.h>
#endif

namespace {

using Unary = float (*)(float);

struct Function {
    const char* name;
    Unary ours;
    int symmetry;  // +1 even, -1 odd, 0 none
#if defined(DETMATH_TRIG_CHECK_MPFR)
    int (*mpfr)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
#endif
};

#if defined(DETMATH_TRIG_CHECK_MPFR)
#define DETMATH_MPFR(f) , f
#else
#define DETMATH_MPFR(f)
#endif

const Function functions[] = {
    {"sin", trig_sin, -1 DETMATH_MPFR(mpfr_sin)},
    {"cos", trig_cos, 1 DETMATH_MPFR(mpfr_cos)},
    {"tan", trig_tan, -1 DETMATH_MPFR(mpfr_tan)},
    {"asin", trig_asin, -1 DETMATH_MPFR(mpfr_asin)},
    {"acos", trig_acos, 0 DETMATH_MPFR(mpfr_acos)},
    {"atan", trig_atan, -1 DETMATH_MPFR(mpfr_atan)},
    {"exp", mathf_exp, 0 DETMATH_MPFR(mpfr_exp)},
    {"exp2", mathf_exp2, 0 DETMATH_MPFR(mpfr_exp2)},
    {"log", mathf_log, 0 DETMATH_MPFR(mpfr_log)},
    {"log2", mathf_log2, 0 DETMATH_MPFR(mpfr_log2)},
    {"exp10", mathf_exp10, 0 DETMATH_MPFR(mpfr_exp10)},
    {"log10", mathf_log10, 0 DETMATH_MPFR(mpfr_log10)},
    {"cbrt", mathf_cbrt, -1 DETMATH_MPFR(mpfr_cbrt)},
    {"expm1", mathf_expm1, 0 DETMATH_MPFR(mpfr_expm1)},
    {"tanh", mathf_tanh, -1 DETMATH_MPFR(mpfr_tanh)},
};

// Inputs found closest to a rounding boundary by the exhaustive runs (the
// trig functions', then from 0xC16912CD mathf's: exp, exp2, log, log2,
// cbrt, exp10, log10; -0; cbrt's, expm1's and tanh's closest); every
// spread run checks them too.
const std::uint32_t hard_inputs[] = {
    0x55CAFB2AU, 0x5B5D5E4CU, 0x4C31A6A2U, 0x7314BFD9U, 0x3E5D6F54U, 0x3E2524C8U, 0x3BBD115AU,
    0x3F000000U, 0x3F666666U, 0x3DCCCCCDU, 0x7F7FFFFFU, 0xFF7FFFFFU, 0x00000001U, 0x00800000U,
    0x3C107FE6U, 0x5FFD33A4U, 0x3F083A1AU, 0x328885A3U, 0x3D8D6B23U, 0x774B032FU, 0xC16912CDU,
    0x3B429D37U, 0x0DC8BBA4U, 0x3EA07AB9U, 0x5A2B14E9U, 0x417D7F60U, 0x0A4D4CE8U, 0x80000000U,
    0x010353B5U, 0x3A254E7AU, 0x3AC37DE2U,
};

std::uint32_t bits_of(float x) { return std::bit_cast<std::uint32_t>(x); }
float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }

struct Options {
    std::uint64_t every = 1;
    unsigned threads = 8;
    std::vector<std::string> names;
    std::uint64_t pairs = 0;
    std::string write_expected;
    std::string expected;
    bool screen = false;
};

// The inputs of one check: 0, every, 2 every, ... below `end`, then the
// hard inputs.
struct Inputs {
    std::uint64_t every;
    std::uint64_t end;
    std::uint64_t spread_count() const { return (end + every - 1) / every; }
    std::uint64_t count() const { return spread_count() + std::size(hard_inputs); }
    std::uint32_t at(std::uint64_t i) const {
        const std::uint64_t spread = spread_count();
        if (i < spread) {
            return static_cast<std::uint32_t>(i * every);
        }
        const std::uint32_t hard = hard_inputs[i - spread];
        return end <= 0x80000000ULL ? hard & 0x7FFFFFFFU : hard;
    }
};

// Counts, the first few differences and the input closest to a midpoint.
struct Tally {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> differ{0};
    std::mutex lock;
    std::vector<std::string> examples;
    double closest = 1.0;
    std::uint32_t closest_input = 0;
    std::uint32_t closest_second = 0;
    bool has_second = false;

    void mismatch(std::uint32_t input, std::uint32_t ours, std::uint32_t expected) {
        differ.fetch_add(1, std::memory_order_relaxed);
        const std::lock_guard<std::mutex> guard(lock);
        if (examples.size() < 5) {
            char text[96];
            std::snprintf(text, sizeof text,
                          "x=0x%08" PRIX32 " ours=0x%08" PRIX32 " expected=0x%08" PRIX32, input,
                          ours, expected);
            examples.emplace_back(text);
        }
    }
    void mismatch_pair(std::uint32_t x, std::uint32_t y, std::uint32_t ours,
                       std::uint32_t expected) {
        differ.fetch_add(1, std::memory_order_relaxed);
        const std::lock_guard<std::mutex> guard(lock);
        if (examples.size() < 5) {
            char text[112];
            std::snprintf(text, sizeof text,
                          "x=0x%08" PRIX32 " y=0x%08" PRIX32 " ours=0x%08" PRIX32
                          " expected=0x%08" PRIX32,
                          x, y, ours, expected);
            examples.emplace_back(text);
        }
    }
    void near_pair(std::uint32_t x, std::uint32_t y, double distance) {
        const std::lock_guard<std::mutex> guard(lock);
        if (distance < closest) {
            closest = distance;
            closest_input = x;
            closest_second = y;
            has_second = true;
        }
    }
    void near(std::uint32_t input, double distance) {
        const std::lock_guard<std::mutex> guard(lock);
        if (distance < closest) {
            closest = distance;
            closest_input = input;
        }
    }
};

// Runs work(begin, end) over [0, total) in chunks on the worker threads,
// with a progress line on standard error.
template <class Work>
void parallel(const char* label, std::uint64_t total, unsigned threads, Tally& tally, Work work) {
    constexpr std::uint64_t chunk = 1U << 16U;
    std::atomic<std::uint64_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned n = 0; n < threads; ++n) {
        workers.emplace_back([&] {
            for (;;) {
                const std::uint64_t begin = next.fetch_add(chunk);
                if (begin >= total) {
                    return;
                }
                const std::uint64_t end = std::min(total, begin + chunk);
                work(begin, end);
                tally.done.fetch_add(end - begin, std::memory_order_relaxed);
            }
        });
    }
    const auto start = std::chrono::steady_clock::now();
    while (tally.done.load() < total) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::uint64_t done = tally.done.load();
        std::fprintf(stderr, "\r%s: %5.1f%% of %" PRIu64 ", %" PRIu64 " differ, %.0f s   ", label,
                     100.0 * static_cast<double>(done) / static_cast<double>(total), total,
                     tally.differ.load(), seconds);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    std::fprintf(stderr, "\r%*s\r", 100, "");
}

int failures = 0;
int passes = 0;

void summary(const char* what, std::uint64_t inputs, Tally& tally, bool with_closest) {
    const std::uint64_t differ = tally.differ.load();
    std::printf("%s: %" PRIu64 " inputs, %" PRIu64 " differ", what, inputs, differ);
    if (with_closest && tally.closest < 1.0) {
        // 53 bits resolve the distance down to about 2^-29 ulp.
        std::printf("; closest to a midpoint: x=0x%08" PRIX32, tally.closest_input);
        if (tally.has_second) {
            std::printf(" y=0x%08" PRIX32, tally.closest_second);
        }
        std::printf(", %s2^%.1f ulp from it", tally.closest < 0x1p-29 ? "under " : "",
                    std::log2(std::max(tally.closest, 0x1p-29)));
    }
    std::printf("\n");
    for (const std::string& example : tally.examples) {
        std::printf("    %s\n", example.c_str());
    }
    std::fflush(stdout);
    (differ == 0 ? passes : failures) += 1;
}

// A well-mixed 64-bit value of i, for the random pairs.
std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
}

#if defined(DETMATH_TRIG_CHECK_MPFR)

// The correctly rounded float of MPFR's result, and how far the exact value
// is from the nearest midpoint between floats, in ulps (0.5 when exact).
struct Reference {
    std::uint32_t bits;
    double distance;
};

Reference reference_of(mpfr_ptr result, int inexact) {
    if (mpfr_nan_p(result) != 0) {
        return {detmath::canonical_nan, 0.5};
    }
    // Rounded towards zero at 53 bits; exact as a double.
    double truncated = mpfr_get_d(result, MPFR_RNDZ);
    double odd = truncated;
    if (inexact != 0) {
        std::uint64_t pattern = std::bit_cast<std::uint64_t>(odd);
        if ((pattern & 1U) == 0) {
            odd = std::bit_cast<double>(pattern + 1);  // one ulp away from zero
        }
    }
    const float rounded = static_cast<float>(odd);
    // The floats on either side of the exact value, and their midpoint.
    float below = rounded;
    if (std::fabs(static_cast<double>(below)) > std::fabs(truncated)) {
        below = std::nextafter(below, 0.0F);
    }
    const float above = std::nextafter(below, truncated < 0.0 ? -HUGE_VALF : HUGE_VALF);
    double distance = 0.5;
    if (inexact != 0 || static_cast<double>(below) != truncated) {
        const double mid = (static_cast<double>(below) + static_cast<double>(above)) / 2.0;
        const double ulp = std::fabs(static_cast<double>(above) - static_cast<double>(below));
        distance = std::fabs(truncated - mid) / ulp;
    }
    return {bits_of(rounded), distance};
}

struct Mpfr {
    mpfr_t x;
    mpfr_t y;
    mpfr_t result;
    Mpfr() {
        mpfr_init2(x, 24);
        mpfr_init2(y, 24);
        mpfr_init2(result, 53);
    }
    ~Mpfr() {
        mpfr_clear(x);
        mpfr_clear(y);
        mpfr_clear(result);
    }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
    Mpfr(Mpfr&&) = delete;
    Mpfr& operator=(Mpfr&&) = delete;
};

// With --screen, the C library's double-precision function of the same
// name (glibc documents each within one ulp of double) decides the
// reference wherever every double within 2^-45 of its result rounds to the
// same float, and MPFR the rest; every difference found is checked again
// with MPFR, so a wrong reference could hide a wrong result only by being
// wrong the same way. About fifty times faster for these functions.
using Screen = double (*)(double);

Screen screen_of(const Function& f) {
    const std::string_view name = f.name;
    if (name == "exp") {
        return [](double x) { return std::exp(x); };
    }
    if (name == "exp2") {
        return [](double x) { return std::exp2(x); };
    }
    if (name == "log") {
        return [](double x) { return std::log(x); };
    }
    if (name == "log2") {
        return [](double x) { return std::log2(x); };
    }
    if (name == "exp10") {
        return [](double x) { return ::exp10(x); };
    }
    if (name == "log10") {
        return [](double x) { return std::log10(x); };
    }
    if (name == "cbrt") {
        return [](double x) { return std::cbrt(x); };
    }
    if (name == "expm1") {
        return [](double x) { return std::expm1(x); };
    }
    if (name == "tanh") {
        return [](double x) { return std::tanh(x); };
    }
    return nullptr;
}

Reference mpfr_reference(Mpfr& m, const Function& f, std::uint32_t input) {
    mpfr_set_flt(m.x, from_bits(input), MPFR_RNDN);
    const int inexact = f.mpfr(m.result, m.x, MPFR_RNDZ);
    return reference_of(m.result, inexact);
}

// The screen's reference, or false when it does not decide. The distance
// to the midpoint is the double's, within 2^-28 ulp of the exact one.
bool screened_reference(Screen screen, std::uint32_t input, Reference& ref) {
    const float x = from_bits(input);
    if (std::isnan(x)) {
        return false;
    }
    const double d = screen(static_cast<double>(x));
    if (std::isnan(d)) {
        ref = {detmath::canonical_nan, 0.5};  // log of a negative number
        return true;
    }
    if (std::isinf(d) || d == 0.0) {
        // Infinite or zero exactly, or beyond double's range: far beyond
        // the floats'.
        ref = {bits_of(static_cast<float>(d)), 0.5};
        return true;
    }
    const double slack = std::fabs(d) * 0x1p-45;
    const auto rounded = static_cast<float>(d);
    if (bits_of(static_cast<float>(d - slack)) != bits_of(static_cast<float>(d + slack))) {
        return false;
    }
    float below = rounded;
    if (std::fabs(static_cast<double>(below)) > std::fabs(d)) {
        below = std::nextafter(below, 0.0F);
    }
    const float above = std::nextafter(below, d < 0.0 ? -HUGE_VALF : HUGE_VALF);
    const double mid = (static_cast<double>(below) + static_cast<double>(above)) / 2.0;
    const double ulp = std::fabs(static_cast<double>(above) - static_cast<double>(below));
    ref = {bits_of(rounded), std::isfinite(ulp) ? std::fabs(d - mid) / ulp : 0.5};
    return true;
}

void check_against_mpfr(const Function& f, const Options& options) {
    const Inputs inputs{options.every, f.symmetry != 0 ? 0x80000000ULL : 0x100000000ULL};
    const Screen screen = options.screen ? screen_of(f) : nullptr;
    Tally tally;
    std::atomic<std::uint64_t> by_mpfr{0};
    parallel(f.name, inputs.count(), options.threads, tally, [&](std::uint64_t b, std::uint64_t e) {
        Mpfr m;
        std::uint64_t asked = 0;
        for (std::uint64_t i = b; i < e; ++i) {
            const std::uint32_t input = inputs.at(i);
            const std::uint32_t ours = bits_of(f.ours(from_bits(input)));
            Reference ref{};
            const bool screened = screen != nullptr && screened_reference(screen, input, ref);
            if (!screened || ours != ref.bits) {
                ref = mpfr_reference(m, f, input);
                ++asked;
            }
            if (ours != ref.bits) {
                tally.mismatch(input, ours, ref.bits);
            }
            tally.near(input, ref.distance);
            if (f.symmetry != 0) {
                const std::uint32_t negated = input | 0x80000000U;
                std::uint32_t expected = ref.bits;
                if (f.symmetry < 0 && expected != detmath::canonical_nan) {
                    expected ^= 0x80000000U;
                }
                const std::uint32_t ours_negated = bits_of(f.ours(from_bits(negated)));
                if (ours_negated != expected) {
                    tally.mismatch(negated, ours_negated, expected);
                }
            }
        }
        by_mpfr.fetch_add(asked);
    });
    std::string what = std::string(f.name) + " vs MPFR";
    if (screen != nullptr) {
        what += " (" + std::to_string(by_mpfr.load()) + " by MPFR, the rest by the screen)";
    }
    summary(what.c_str(), f.symmetry != 0 ? 2 * inputs.count() : inputs.count(), tally, true);
}

// Special and boundary values for the atan2 grid.
std::vector<float> grid_values() {
    std::vector<std::uint32_t> magnitudes = {
        0x00000000U, 0x00000001U, 0x00000002U, 0x007FFFFFU, 0x00800000U, 0x3F7FFFFFU, 0x3F800001U,
        0x7F7FFFFFU, 0x7F7FFFFEU, 0x7F800000U, 0x7FC00000U, 0x33800000U, 0x4B800000U, 0x3F800000U};
    for (std::uint32_t exponent = 1; exponent < 255; ++exponent) {
        magnitudes.push_back(exponent << 23U);  // every power of two
    }
    std::vector<float> values;
    for (std::uint32_t magnitude : magnitudes) {
        values.push_back(from_bits(magnitude));
        values.push_back(from_bits(magnitude | 0x80000000U));
    }
    return values;
}

void check_atan2(const Options& options) {
    const std::vector<float> grid = grid_values();
    const std::uint64_t grid_pairs = grid.size() * grid.size();
    const std::uint64_t total = grid_pairs + options.pairs;
    Tally tally;
    parallel("atan2", total, options.threads, tally, [&](std::uint64_t b, std::uint64_t e) {
        Mpfr m;
        for (std::uint64_t i = b; i < e; ++i) {
            float y = 0.0F;
            float x = 0.0F;
            if (i < grid_pairs) {
                y = grid[i / grid.size()];
                x = grid[i % grid.size()];
            } else {
                // Half the pairs with any patterns, half with exponents at
                // most 30 apart, where the ratio is near 1 and the result
                // is neither tiny nor pi/2.
                const std::uint64_t r = mix(i);
                std::uint32_t yb = static_cast<std::uint32_t>(r);
                std::uint32_t xb = static_cast<std::uint32_t>(r >> 32U);
                if ((i & 1U) != 0) {
                    const std::uint32_t shift = (xb >> 23U) % 61U;
                    const std::uint32_t exponent = ((yb >> 23U) & 0xFFU) % 200U + 28U;
                    yb = (yb & 0x807FFFFFU) | (exponent << 23U);
                    xb = (xb & 0x807FFFFFU) | ((exponent + shift - 30U) << 23U);
                }
                y = from_bits(yb);
                x = from_bits(xb);
            }
            mpfr_set_flt(m.y, y, MPFR_RNDN);
            mpfr_set_flt(m.x, x, MPFR_RNDN);
            const int inexact = mpfr_atan2(m.result, m.y, m.x, MPFR_RNDZ);
            const Reference ref = reference_of(m.result, inexact);
            const std::uint32_t ours = bits_of(trig_atan2(y, x));
            if (ours != ref.bits) {
                tally.mismatch(bits_of(y), ours, ref.bits);
            }
        }
    });
    char what[96];
    std::snprintf(what, sizeof what, "atan2 vs MPFR (%" PRIu64 " grid pairs, %" PRIu64 " random)",
                  grid_pairs, options.pairs);
    summary(what, total, tally, false);
}

// ---- mathf_pow: random pairs, every x for fixed y, and the exact cases.

// The reference for one pair, by MPFR.
Reference pow_reference(Mpfr& m, float x, float y) {
    mpfr_set_flt(m.x, x, MPFR_RNDN);
    mpfr_set_flt(m.y, y, MPFR_RNDN);
    const int inexact = mpfr_pow(m.result, m.x, m.y, MPFR_RNDZ);
    return reference_of(m.result, inexact);
}

// The screen's reference for x^y, or false when it does not decide: the
// float nearest the C library's double-precision pow (documented within 1
// ulp of double) when every double within 2^-48 of it rounds to the same
// float, or when that pow overflows or underflows double precision (far
// outside the floats' range); NaN for a negative finite x and a finite y
// that is not an integer. Zeros, infinities and NaNs go to MPFR.
bool pow_screened(float x, float y, std::uint32_t& expected) {
    if (!std::isfinite(x) || x == 0.0F || !std::isfinite(y)) {
        return false;
    }
    if (x < 0.0F && std::nearbyint(y) != y) {
        expected = detmath::canonical_nan;
        return true;
    }
    const double d = std::pow(static_cast<double>(x), static_cast<double>(y));
    if (std::isinf(d) || d == 0.0) {
        expected = bits_of(static_cast<float>(d));
        return true;
    }
    const double slack = std::fabs(d) * 0x1p-48;
    if (bits_of(static_cast<float>(d - slack)) != bits_of(static_cast<float>(d + slack))) {
        return false;
    }
    expected = bits_of(static_cast<float>(d));
    return true;
}

// Compares mathf_pow(x, y) with the reference: the screen's when asked for
// and it decides, MPFR's otherwise and for every difference. Returns
// whether MPFR was asked.
bool compare_pow(Tally& tally, Mpfr& m, float x, float y, bool screen) {
    const std::uint32_t ours = bits_of(mathf_pow(x, y));
    std::uint32_t expected = 0;
    if (screen && pow_screened(x, y, expected) && expected == ours) {
        return false;
    }
    const Reference ref = pow_reference(m, x, y);
    if (ours != ref.bits) {
        tally.mismatch_pair(bits_of(x), bits_of(y), ours, ref.bits);
    }
    tally.near_pair(bits_of(x), bits_of(y), ref.distance);
    return true;
}

// A float with random significand bits and the given unbiased exponent
// (clamped to the normal range), and a random sign when asked.
float random_float(std::uint64_t r, int exponent, bool any_sign) {
    const int biased = std::clamp(exponent + 127, 1, 254);
    std::uint32_t b =
        (static_cast<std::uint32_t>(r) & 0x7FFFFFU) | (static_cast<std::uint32_t>(biased) << 23U);
    if (any_sign && ((r >> 40U) & 1U) != 0) {
        b |= 0x80000000U;
    }
    return from_bits(b);
}

// The random pair number i, from six families in turn: any bit patterns;
// x near 1 with large y; y an integer; y a small odd multiple of a power of
// two; results near overflow, underflow and in the subnormal range; and
// ordinary arguments (x in (0, 100), |y| <= 10).
void random_pow_pair(std::uint64_t i, float& x, float& y) {
    const std::uint64_t r = mix(i);
    const std::uint64_t s = mix(r);
    const auto low = static_cast<std::uint32_t>(r);
    const auto high = static_cast<std::uint32_t>(r >> 32U);
    switch (i % 6) {
        case 0:
            x = from_bits(low);
            y = from_bits(high);
            return;
        case 1: {
            // 1 + or - up to 2^16 units of 2^-23, and y up to 2^30.
            const std::uint32_t offset = low & 0xFFFFU;
            x = from_bits((low & 0x10000U) != 0 ? 0x3F800000U + offset : 0x3F800000U - offset);
            y = random_float(s, static_cast<int>(high % 31U), true);
            return;
        }
        case 2:
            x = random_float(s, static_cast<int>(high % 40U) - 20, true);
            y = static_cast<float>(static_cast<int>(low % 601U) - 300);
            return;
        case 3: {
            const int n = static_cast<int>(low % 64U) * 2 - 63;  // odd, -63 ... 63
            const int k = static_cast<int>(high % 6U) + 1;
            x = random_float(s, static_cast<int>((high >> 8U) % 60U) - 30, false);
            y = std::ldexp(static_cast<float>(n), -k);
            return;
        }
        case 4: {
            // log2 x^y near one of 127.5 ... 128 or -126 ... -152.
            x = random_float(s, static_cast<int>(high % 100U) - 50, false);
            const double target =
                (low & 1U) != 0 ? 127.5 + (low >> 8U) * 0x1p-25 : -152.0 + (low >> 8U) * 0x1p-19;
            const double lx = std::log2(static_cast<double>(x));
            y = lx == 0.0 ? 1.0F : static_cast<float>(target / lx);
            return;
        }
        default:
            x = static_cast<float>(static_cast<double>(low) * 0x1p-32 * 100.0);
            y = static_cast<float>((static_cast<double>(high) * 0x1p-32 - 0.5) * 20.0);
            return;
    }
}

// Every pair of the grid of special and boundary values, then
// options.pairs random pairs from draw(i, x, y): compare(m, x, y) on each,
// on the worker threads. Returns the number of grid pairs.
template <class Draw, class Compare>
std::uint64_t grid_and_random_pairs(const char* label, const Options& options, Tally& tally,
                                    Draw draw, Compare compare) {
    const std::vector<float> grid = grid_values();
    const std::uint64_t grid_pairs = grid.size() * grid.size();
    parallel(label, grid_pairs + options.pairs, options.threads, tally,
             [&](std::uint64_t b, std::uint64_t e) {
                 Mpfr m;
                 for (std::uint64_t i = b; i < e; ++i) {
                     float x = 0.0F;
                     float y = 0.0F;
                     if (i < grid_pairs) {
                         x = grid[i / grid.size()];
                         y = grid[i % grid.size()];
                     } else {
                         draw(i, x, y);
                     }
                     compare(m, x, y);
                 }
             });
    return grid_pairs;
}

void check_pow_pairs(const Options& options) {
    Tally tally;
    const std::uint64_t grid_pairs = grid_and_random_pairs(
        "pow pairs", options, tally, random_pow_pair,
        [&](Mpfr& m, float x, float y) { compare_pow(tally, m, x, y, options.screen); });
    char what[112];
    std::snprintf(what, sizeof what, "pow vs MPFR (%" PRIu64 " grid pairs, %" PRIu64 " random%s)",
                  grid_pairs, options.pairs, options.screen ? ", screened" : "");
    summary(what, grid_pairs + options.pairs, tally, true);
}

// Every x (or every `every`-th) for each fixed y, against the screen's
// reference and MPFR (pow_screened: MPFR for about one x in 2^19, the
// zeros, infinities and NaNs, and every difference).
void check_pow_sweeps(const Options& options) {
    const float ys[] = {2.0F, 3.0F, 0.5F, -1.0F, -0.5F, 1.0F / 3.0F, 1.5F, 2.2F, -2.5F, 100.0F};
    for (const float y : ys) {
        const Inputs inputs{options.every, 0x100000000ULL};
        Tally tally;
        std::atomic<std::uint64_t> by_mpfr{0};
        char label[48];
        std::snprintf(label, sizeof label, "pow(x, %.9g)", static_cast<double>(y));
        parallel(label, inputs.count(), options.threads, tally,
                 [&](std::uint64_t b, std::uint64_t e) {
                     Mpfr m;
                     std::uint64_t asked = 0;
                     for (std::uint64_t i = b; i < e; ++i) {
                         const float x = from_bits(inputs.at(i));
                         if (compare_pow(tally, m, x, y, true)) {
                             ++asked;
                         }
                     }
                     by_mpfr.fetch_add(asked);
                 });
        char what[112];
        std::snprintf(what, sizeof what, "pow(x, %.9g) for every x (%" PRIu64 " by MPFR)",
                      static_cast<double>(y), by_mpfr.load());
        summary(what, inputs.count(), tally, false);
    }
}

// The pairs whose x^y is a float or a midpoint between two floats: y = n /
// 2^k with x = c^(2^k) 2^ex (c odd) and ex n a multiple of 2^k, so that x^y
// = c^n 2^(ex n / 2^k); c^n of at most 25 bits (a float's 24 and one more
// for a midpoint), or c = 1 for n < 0. Each with x and, for an integer y,
// -x too, over every exponent that keeps x a float and x^y near the range.
void check_pow_exact(const Options& options) {
    struct Case {
        float x;
        float y;
    };
    std::vector<Case> cases;
    for (int k = 0; k <= 3; ++k) {
        for (int n = -64; n <= 64; ++n) {
            if (n == 0 || (k > 0 && n % 2 == 0)) {
                continue;
            }
            const float y = std::ldexp(static_cast<float>(n), -k);
            const std::uint64_t c_limit = n == 1 && k == 0 ? 4096 : (std::uint64_t{1} << 25U);
            for (std::uint64_t c = 1; c < c_limit; c += 2) {
                std::uint64_t a = c;
                bool fits = true;
                for (int i = 0; i < k && fits; ++i) {
                    a *= a;
                    fits = a < (1U << 24U);
                }
                if (!fits || a >= (1U << 24U)) {
                    break;
                }
                if (n < 0 && c != 1) {
                    break;
                }
                double power = 1.0;
                for (int i = 0; i < std::abs(n); ++i) {
                    power *= static_cast<double>(c);
                }
                if (n > 0 && power >= 0x1p25) {
                    break;
                }
                const int step = 1 << k;
                for (int ex = -149; ex <= 127; ++ex) {
                    if (ex % step != 0) {
                        continue;
                    }
                    const double x = std::ldexp(static_cast<double>(a), ex);
                    if (x >= 0x1p128 || static_cast<double>(static_cast<float>(x)) != x) {
                        continue;
                    }
                    const int power_of_two = ex * n / step;  // ex is a multiple of step
                    const double log2_result = std::log2(power) + power_of_two;
                    if (log2_result < -160.0 || log2_result > 130.0) {
                        continue;
                    }
                    cases.push_back({static_cast<float>(x), y});
                    if (k == 0) {
                        cases.push_back({-static_cast<float>(x), y});
                    }
                }
            }
        }
    }
    Tally tally;
    parallel("pow exact", cases.size(), options.threads, tally,
             [&](std::uint64_t b, std::uint64_t e) {
                 Mpfr m;
                 for (std::uint64_t i = b; i < e; ++i) {
                     compare_pow(tally, m, cases[i].x, cases[i].y, false);
                 }
             });
    summary("pow vs MPFR on the exact and midpoint cases", cases.size(), tally, false);
}

// ---- mathf_hypot: the grid of special and boundary values squared, and
// random pairs: any bit patterns, exponents close together (where both
// squares count), small integers, and Pythagorean triples (exact results,
// and midpoints where the hypotenuse has 25 bits).
// The random hypot pair number i.
void random_hypot_pair(std::uint64_t i, float& x, float& y) {
    const std::uint64_t r = mix(i);
    auto xb = static_cast<std::uint32_t>(r);
    auto yb = static_cast<std::uint32_t>(r >> 32U);
    if (i % 3 == 1) {
        const std::uint32_t exponent = ((xb >> 23U) & 0xFFU) % 240U + 8U;
        xb = (xb & 0x807FFFFFU) | (exponent << 23U);
        yb = (yb & 0x807FFFFFU) | ((exponent + (yb >> 28U) - 8U) << 23U);
    } else if (i % 3 == 2 && (i & 4U) != 0) {
        xb = bits_of(static_cast<float>(xb % 8192U));
        yb = bits_of(static_cast<float>(yb % 8192U));
    } else if (i % 3 == 2) {
        // Euclid's triple (p^2 - q^2, 2pq, p^2 + q^2), scaled by a power of
        // two: for p^2 + q^2 of 25 bits and odd, the hypotenuse is a
        // midpoint between two floats.
        const std::uint64_t p = 2048U + xb % 3000U;
        const std::uint64_t q = 1U + yb % (p - 1U);
        const int scale = static_cast<int>((xb >> 16U) % 200U) - 100;
        xb = bits_of(std::ldexp(static_cast<float>(p * p - q * q), scale));
        yb = bits_of(std::ldexp(static_cast<float>(2U * p * q), scale));
    }
    x = from_bits(xb);
    y = from_bits(yb);
}

void check_hypot(const Options& options) {
    Tally tally;
    const std::uint64_t grid_pairs = grid_and_random_pairs(
        "hypot", options, tally, random_hypot_pair, [&](Mpfr& m, float x, float y) {
            mpfr_set_flt(m.x, x, MPFR_RNDN);
            mpfr_set_flt(m.y, y, MPFR_RNDN);
            const int inexact = mpfr_hypot(m.result, m.x, m.y, MPFR_RNDZ);
            const Reference ref = reference_of(m.result, inexact);
            const std::uint32_t ours = bits_of(mathf_hypot(x, y));
            if (ours != ref.bits) {
                tally.mismatch_pair(bits_of(x), bits_of(y), ours, ref.bits);
            }
        });
    char what[96];
    std::snprintf(what, sizeof what, "hypot vs MPFR (%" PRIu64 " grid pairs, %" PRIu64 " random)",
                  grid_pairs, options.pairs);
    summary(what, grid_pairs + options.pairs, tally, false);
}

#endif  // DETMATH_TRIG_CHECK_MPFR

// trig_sincos, and every supported set's array kernels and own scalar
// functions, against the public scalar functions.
void check_kernels(const Options& options) {
    std::vector<const detmath::KernelTable*> sets;
    for (const detmath::KernelTable* table : detmath::kernel_tables()) {
        if (table->supported()) {
            sets.push_back(table);
        }
    }
    const Inputs inputs{options.every, 0x100000000ULL};
    constexpr std::size_t forms_per_set = 13;
    std::vector<Tally> tallies(1 + forms_per_set * sets.size());
    Tally progress;
    parallel("kernels", inputs.count(), options.threads, progress,
             [&](std::uint64_t b, std::uint64_t e) {
                 const std::size_t n = e - b;
                 std::vector<float> src(n);
                 std::vector<float> sine(n);
                 std::vector<float> cosine(n);
                 std::vector<float> tangent(n);
                 std::vector<float> out_s(n);
                 std::vector<float> out_c(n);
                 std::vector<float> powers(n);
                 std::vector<float> exponents(n);
                 std::vector<float> mathf_results(5 * n);
                 for (std::size_t i = 0; i < n; ++i) {
                     const float x = from_bits(inputs.at(b + i));
                     mathf_results[i] = mathf_exp(x);
                     mathf_results[n + i] = mathf_exp2(x);
                     mathf_results[2 * n + i] = mathf_log(x);
                     mathf_results[3 * n + i] = mathf_log2(x);
                     mathf_results[4 * n + i] = mathf_tanh(x);
                     // y from a spread of patterns, and every third y a small
                     // one, where the results are ordinary.
                     const auto pattern = static_cast<std::uint32_t>(mix(b + i));
                     exponents[i] = i % 3 == 0 ? static_cast<float>(pattern % 64U) * 0.25F - 8.0F
                                               : from_bits(pattern);
                     powers[i] = mathf_pow(x, exponents[i]);
                 }
                 for (std::size_t i = 0; i < n; ++i) {
                     src[i] = from_bits(inputs.at(b + i));
                     sine[i] = trig_sin(src[i]);
                     cosine[i] = trig_cos(src[i]);
                     tangent[i] = trig_tan(src[i]);
                     float s = 0.0F;
                     float c = 0.0F;
                     trig_sincos(src[i], &s, &c);
                     if (bits_of(s) != bits_of(sine[i]) || bits_of(c) != bits_of(cosine[i])) {
                         tallies[0].mismatch(bits_of(src[i]), bits_of(s), bits_of(sine[i]));
                     }
                 }
                 const int count = static_cast<int>(n);
                 auto compare = [&](Tally& tally, const std::vector<float>& got,
                                    const std::vector<float>& want) {
                     for (std::size_t i = 0; i < n; ++i) {
                         if (bits_of(got[i]) != bits_of(want[i])) {
                             tally.mismatch(bits_of(src[i]), bits_of(got[i]), bits_of(want[i]));
                         }
                     }
                 };
                 for (std::size_t k = 0; k < sets.size(); ++k) {
                     const detmath::KernelTable& set = *sets[k];
                     Tally* set_tallies = &tallies[1 + forms_per_set * k];
                     set.sin_n(out_s.data(), src.data(), count);
                     compare(set_tallies[0], out_s, sine);
                     set.cos_n(out_c.data(), src.data(), count);
                     compare(set_tallies[1], out_c, cosine);
                     set.sincos_n(out_s.data(), out_c.data(), src.data(), count);
                     compare(set_tallies[2], out_s, sine);
                     compare(set_tallies[2], out_c, cosine);
                     for (std::size_t i = 0; i < n; ++i) {
                         out_s[i] = set.sin(src[i]);
                     }
                     compare(set_tallies[3], out_s, sine);
                     for (std::size_t i = 0; i < n; ++i) {
                         out_c[i] = set.cos(src[i]);
                     }
                     compare(set_tallies[4], out_c, cosine);
                     for (std::size_t i = 0; i < n; ++i) {
                         set.sincos(src[i], &out_s[i], &out_c[i]);
                     }
                     compare(set_tallies[5], out_s, sine);
                     compare(set_tallies[5], out_c, cosine);
                     for (std::size_t i = 0; i < n; ++i) {
                         out_s[i] = set.tan(src[i]);
                     }
                     compare(set_tallies[6], out_s, tangent);
                     void (*const mathf_arrays[5])(float*, const float*, int) = {
                         set.mathf_exp_n, set.mathf_exp2_n, set.mathf_log_n, set.mathf_log2_n,
                         set.mathf_tanh_n};
                     for (std::size_t form = 0; form < 5; ++form) {
                         mathf_arrays[form](out_s.data(), src.data(), count);
                         const std::vector<float> want(
                             mathf_results.begin() + static_cast<std::ptrdiff_t>(form * n),
                             mathf_results.begin() + static_cast<std::ptrdiff_t>((form + 1) * n));
                         compare(set_tallies[7 + form], out_s, want);
                     }
                     set.mathf_pow_n(out_s.data(), src.data(), exponents.data(), count);
                     compare(set_tallies[12], out_s, powers);
                 }
             });
    summary("trig_sincos vs trig_sin, trig_cos", inputs.count(), tallies[0], false);
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const char* forms[forms_per_set] = {
            "trig_sin_n",   "trig_cos_n",   "trig_sincos_n", "sin",          "cos",
            "sincos",       "tan",          "mathf_exp_n",   "mathf_exp2_n", "mathf_log_n",
            "mathf_log2_n", "mathf_tanh_n", "mathf_pow_n"};
        for (std::size_t form = 0; form < forms_per_set; ++form) {
            const std::string what =
                std::string(forms[form]) + " " + sets[k]->name + " vs the scalar function";
            summary(what.c_str(), inputs.count(), tallies[1 + forms_per_set * k + form], false);
        }
    }
}

// The scalar results on the inputs, for every function, as little-endian
// 32-bit words in the order of `functions`.
std::vector<std::uint32_t> scalar_results(const Options& options) {
    const Inputs inputs{options.every, 0x100000000ULL};
    const std::uint64_t n = inputs.count();
    std::vector<std::uint32_t> results(n * std::size(functions));
    Tally progress;
    parallel("results", n, options.threads, progress, [&](std::uint64_t b, std::uint64_t e) {
        for (std::uint64_t i = b; i < e; ++i) {
            const float x = from_bits(inputs.at(i));
            for (std::size_t f = 0; f < std::size(functions); ++f) {
                results[f * n + i] = bits_of(functions[f].ours(x));
            }
        }
    });
    return results;
}

void write_le(std::ofstream& out, std::uint32_t word) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8U),
        static_cast<unsigned char>(word >> 16U), static_cast<unsigned char>(word >> 24U)};
    out.write(reinterpret_cast<const char*>(bytes), 4);
}

bool read_le(std::ifstream& in, std::uint32_t& word) {
    unsigned char bytes[4];
    if (!in.read(reinterpret_cast<char*>(bytes), 4)) {
        return false;
    }
    word = bytes[0] | (std::uint32_t{bytes[1]} << 8U) | (std::uint32_t{bytes[2]} << 16U) |
           (std::uint32_t{bytes[3]} << 24U);
    return true;
}

int write_expected(const Options& options) {
    const std::vector<std::uint32_t> results = scalar_results(options);
    std::ofstream out(options.write_expected, std::ios::binary);
    for (std::uint32_t word : results) {
        write_le(out, word);
    }
    if (!out) {
        std::fprintf(stderr, "trig_check: cannot write %s\n", options.write_expected.c_str());
        return EXIT_FAILURE;
    }
    std::printf("wrote %zu results to %s\n", results.size(), options.write_expected.c_str());
    return EXIT_SUCCESS;
}

void check_expected(const Options& options) {
    const Inputs inputs{options.every, 0x100000000ULL};
    const std::uint64_t n = inputs.count();
    const std::vector<std::uint32_t> results = scalar_results(options);
    std::ifstream in(options.expected, std::ios::binary);
    for (std::size_t f = 0; f < std::size(functions); ++f) {
        Tally tally;
        for (std::uint64_t i = 0; i < n; ++i) {
            std::uint32_t expected = 0;
            if (!read_le(in, expected)) {
                std::fprintf(stderr, "trig_check: %s is short\n", options.expected.c_str());
                ++failures;
                return;
            }
            const std::uint32_t ours = results[f * n + i];
            if (ours != expected) {
                tally.mismatch(inputs.at(i), ours, expected);
            }
        }
        const std::string what = std::string(functions[f].name) + " vs the expected bits";
        summary(what.c_str(), n, tally, false);
    }
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view key) -> const char* {
            return arg.starts_with(key) ? argv[i] + key.size() : nullptr;
        };
        if (const char* every = value("--every=")) {
            options.every = std::strtoull(every, nullptr, 10);
        } else if (const char* threads = value("--threads=")) {
            options.threads = static_cast<unsigned>(std::strtoul(threads, nullptr, 10));
        } else if (const char* pairs = value("--pairs=")) {
            options.pairs = std::strtoull(pairs, nullptr, 10);
        } else if (const char* names = value("--functions=")) {
            const std::string list = names;
            std::size_t start = 0;
            while (start <= list.size()) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                options.names.push_back(list.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (const char* out = value("--write-expected=")) {
            options.write_expected = out;
        } else if (const char* in = value("--expected=")) {
            options.expected = in;
        } else if (arg == "--screen") {
            options.screen = true;
        } else {
            return false;
        }
    }
    return options.every > 0 && options.threads > 0;
}

bool wanted(const Options& options, const char* name) {
    return options.names.empty() ||
           std::find(options.names.begin(), options.names.end(), name) != options.names.end();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: trig_check [--every=N] [--threads=N] [--functions=sin,cos,...]\n"
                     "                  [--pairs=N] [--write-expected=FILE] [--expected=FILE]\n"
                     "                  [--screen]\n");
        return 2;
    }
    if (!options.write_expected.empty()) {
        return write_expected(options);
    }
    std::printf("trig_check: every %" PRIu64 " input(s), %u threads, vector kernels %s\n",
                options.every, options.threads, detmath::choose_kernels().name);
#if defined(DETMATH_TRIG_CHECK_MPFR)
    if (options.expected.empty()) {
        for (const Function& f : functions) {
            if (wanted(options, f.name)) {
                check_against_mpfr(f, options);
            }
        }
        if (wanted(options, "atan2")) {
            check_atan2(options);
        }
        if (wanted(options, "pow")) {
            check_pow_pairs(options);
        }
        if (wanted(options, "pow-sweeps")) {
            check_pow_sweeps(options);
        }
        if (wanted(options, "pow-exact")) {
            check_pow_exact(options);
        }
        if (wanted(options, "hypot")) {
            check_hypot(options);
        }
    }
#endif
    if (!options.expected.empty()) {
        check_expected(options);
    }
    if (wanted(options, "kernels")) {
        check_kernels(options);
    }
    std::printf("%d passed, %d failed\n", passes, failures);
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
