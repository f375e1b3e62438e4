// SPDX-License-Identifier: MIT
// The correctly rounded exponentials, logarithms and powers on the cases
// that matter: Annex F's special values, inputs whose exact result lies
// closest to a rounding boundary (found by tests/linalg/trig_check.cpp's
// exhaustive runs against MPFR), the exact and midpoint powers, independence
// from the caller's mode, and every array kernel against the scalar
// function. The proof itself is trig_check.
#include <detmath/mathf.h>

#include "float_bits.h"
#include "kernel/table.h"
#include "tables.h"
#include "unusual_fp_mode.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using detmath::KernelTable;
// The bit helpers and table rows shared with the other rounding tests.
using namespace float_bits;

constexpr std::uint32_t one = 0x3F800000U;
constexpr std::uint32_t largest = 0x7F7FFFFFU;

const Unary exp_f{"exp", mathf_exp};
const Unary exp2_f{"exp2", mathf_exp2};
const Unary log_f{"log", mathf_log};
const Unary log2_f{"log2", mathf_log2};
const Unary exp10_f{"exp10", mathf_exp10};
const Unary log10_f{"log10", mathf_log10};
const Unary cbrt_f{"cbrt", mathf_cbrt};
const Unary expm1_f{"expm1", mathf_expm1};
const Unary tanh_f{"tanh", mathf_tanh};

// Annex F, the ends of the range, and the quiet NaN 0x7FC00000 for every
// NaN result (a signalling or payload-carrying NaN input included).
const UnaryCase special_cases[] = {
    {exp_f, 0x00000000U, one},
    {exp_f, neg, one},
    {exp_f, inf, inf},
    {exp_f, inf | neg, 0x00000000U},
    {exp_f, 0x7FA00001U, nan_bits},
    {exp_f, 0xFFC12345U, nan_bits},
    {exp_f, 0x42B17217U, 0x7F7FFF84U},  // the largest x with a finite e^x
    {exp_f, 0x42B17218U, inf},          // the next float overflows
    {exp_f, 0xC2CFF1B4U, 0x00000001U},  // -103.97: the smallest subnormal
    {exp_f, 0xC2CFF1B5U, 0x00000000U},  // the next float rounds to zero
    {exp2_f, 0x00000000U, one},
    {exp2_f, inf, inf},
    {exp2_f, inf | neg, 0x00000000U},
    {exp2_f, 0x7FC00001U, nan_bits},
    {exp2_f, 0x43000000U, inf},          // 2^128
    {exp2_f, 0x42FFFFFFU, 0x7F7FFFA7U},  // 2^(128 - 2^-17)
    {exp2_f, 0xC3160000U, 0x00000000U},  // 2^-150, half the smallest subnormal: to even
    {exp2_f, 0xC315FFFFU, 0x00000001U},  // just above it
    {exp2_f, 0xC3150000U, 0x00000001U},  // 2^-149 and 2^-148, exact subnormals
    {exp2_f, 0xC3140000U, 0x00000002U},
    {exp2_f, 0x00000001U, one},
    {log_f, 0x00000000U, inf | neg},
    {log_f, neg, inf | neg},
    {log_f, one, 0x00000000U},
    {log_f, inf, inf},
    {log_f, inf | neg, nan_bits},
    {log_f, 0xBF800000U, nan_bits},
    {log_f, 0x80000001U, nan_bits},
    {log_f, 0x7FA00001U, nan_bits},
    {log2_f, 0x00000000U, inf | neg},
    {log2_f, neg, inf | neg},
    {log2_f, one, 0x00000000U},
    {log2_f, inf, inf},
    {log2_f, 0xC0000000U, nan_bits},
    {log2_f, 0x00000001U, 0xC3150000U},  // log2 2^-149 = -149 exactly
    {log2_f, 0x00800000U, 0xC2FC0000U},  // -126
    {log2_f, 0x4B000000U, 0x41B80000U},  // 23
    {exp10_f, 0x00000000U, one},
    {exp10_f, inf, inf},
    {exp10_f, inf | neg, 0x00000000U},
    {exp10_f, 0xFFC00001U, nan_bits},
    {exp10_f, 0x41200000U, 0x501502F9U},  // 10^10, the largest exact power
    {exp10_f, 0x421A209AU, 0x7F7FFFB3U},  // 38.53: the largest finite result
    {exp10_f, 0x421A209BU, inf},
    {exp10_f, 0xC2340000U, 0x00000001U},  // 10^-45 rounds up to the smallest subnormal
    {exp10_f, 0xC2366666U, 0x00000000U},
    {log10_f, 0x00000000U, inf | neg},
    {log10_f, neg, inf | neg},
    {log10_f, one, 0x00000000U},
    {log10_f, inf, inf},
    {log10_f, 0xBF800000U, nan_bits},
    {log10_f, 0x501502F9U, 0x41200000U},  // log10 10^10 = 10 exactly
    {log10_f, 0x00000001U, 0xC23369F4U},
    {cbrt_f, 0x00000000U, 0x00000000U},
    {cbrt_f, neg, neg},
    {cbrt_f, inf, inf},
    {cbrt_f, inf | neg, inf | neg},
    {cbrt_f, 0x7FA00001U, nan_bits},
    {cbrt_f, 0x41D80000U, 0x40400000U},  // cbrt 27 = 3
    {cbrt_f, 0xC1000000U, 0xC0000000U},  // cbrt -8 = -2
    {cbrt_f, 0x00000001U, 0x26A14518U},
    {cbrt_f, largest, 0x54CB2FF5U},
    {expm1_f, 0x00000000U, 0x00000000U},
    {expm1_f, neg, neg},
    {expm1_f, inf, inf},
    {expm1_f, inf | neg, 0xBF800000U},
    {expm1_f, 0x7FA00001U, nan_bits},
    {expm1_f, 0x00000001U, 0x00000001U},  // e^x - 1 = x near 0, subnormals too
    {expm1_f, 0xC18C0000U, 0xBF800000U},  // -17.5 and below: -1
    {expm1_f, 0xC18B0000U, 0xBF800000U},
    {expm1_f, 0x42B17218U, inf},
    {expm1_f, one, 0x3FDBF0A9U},  // e - 1
    {tanh_f, 0x00000000U, 0x00000000U},
    {tanh_f, neg, neg},
    {tanh_f, inf, one},
    {tanh_f, inf | neg, one | neg},
    {tanh_f, 0xFFC00001U, nan_bits},
    {tanh_f, 0x38FFFFFFU, 0x38FFFFFFU},  // tanh x = x below 2^-13
    {tanh_f, 0x39000000U, 0x39000000U},
    {tanh_f, 0x41100000U, 0x3F7FFFFFU},  // 9: still below 1
    {tanh_f, one, 0x3F42F7D6U},
};

TEST(Mathf, AnnexFSpecialValuesAndCanonicalNaN) {
    for (const UnaryCase& c : special_cases) {
        EXPECT_EQ(bits(c.function.f(from_bits(c.x))), c.expected)
            << c.function.name << " of 0x" << std::hex << c.x;
    }
}

// Inputs whose exact result is among the closest to a midpoint between two
// floats in the full runs (so a result computed a little less accurately
// rounds the wrong way), and next to 1, where the logarithms are smallest.
// Expected bits from MPFR.
const UnaryCase hard_cases[] = {
    {exp_f, 0xC16912CDU, 0x34FD331BU},    // the closest of all 2^32 (2^-29 ulp)
    {exp_f, 0x34E00043U, 0x3F800004U},    // near 1
    {exp2_f, 0x3B429D37U, 0x3F804385U},   // under 2^-29 ulp from a midpoint
    {exp2_f, 0xB55B49E3U, 0x3F7FFFF7U},   // just below 1
    {exp10_f, 0x417D7F60U, 0x59C64406U},  // under 2^-29 ulp
    {expm1_f, 0x3A254E7AU, 0x3A255BD3U},  // the closest (2^-29 ulp)
    {expm1_f, 0xB79AB68FU, 0xB79AB631U},  // the series' range
    {expm1_f, 0x36CBA584U, 0x36CBA5ACU},  // the series' range
    {log_f, 0x0DC8BBA4U, 0xC289BAC4U},    // under 2^-29 ulp
    {log_f, 0x3F5C6DF8U, 0xBE19308AU},    // an interval next to 1
    {log_f, 0x3F7FFFFFU, 0xB3800000U},    // the floats next to 1
    {log_f, 0x3F800001U, 0x33FFFFFFU},    // the floats next to 1
    {log2_f, 0x3EA07AB9U, 0xBFD63DA2U},   // the closest (2^-28 ulp)
    {log2_f, 0x26258A16U, 0xC24A8411U},   // a large exponent
    {log2_f, 0x3F7FFFFFU, 0xB3B8AA3CU},   // the floats next to 1
    {log2_f, 0x3F800001U, 0x3438AA3AU},   // the floats next to 1
    {log10_f, 0x0A4D4CE8U, 0xC2000527U},  // under 2^-29 ulp
    {log10_f, 0x3F7FFFFFU, 0xB2DE5BD9U},  // the floats next to 1
    {log10_f, 0x3F800001U, 0x335E5BD8U},  // the floats next to 1
    {cbrt_f, 0x010353B5U, 0x2AA2A7BCU},   // the closest (2^-25.8 ulp)
    {cbrt_f, 0x5A2B14E9U, 0x485FD157U},   // near a midpoint
    {cbrt_f, 0x2CD26132U, 0x393E51F0U},   // near a midpoint
    {tanh_f, 0x3AC37DE2U, 0x3AC37DD9U},   // the closest (2^-26.7 ulp)
    {tanh_f, 0x3D8D0848U, 0x3D8CCF52U},   // near a midpoint
    {tanh_f, 0x4029D5ADU, 0x3F7D79B9U},   // near a midpoint
};

TEST(Mathf, HardCasesAreCorrectlyRounded) {
    for (const UnaryCase& c : hard_cases) {
        EXPECT_EQ(bits(c.function.f(from_bits(c.x))), c.expected)
            << c.function.name << " of 0x" << std::hex << c.x;
    }
}

struct BinaryCase {
    std::uint32_t x;
    std::uint32_t y;
    std::uint32_t expected;
};

constexpr std::uint32_t two = 0x40000000U;
constexpr std::uint32_t half = 0x3F000000U;
constexpr std::uint32_t three = 0x40400000U;
constexpr std::uint32_t snan = 0x7FA00001U;

// pow: Annex F's table, each row a rule of its own.
const BinaryCase pow_special_cases[] = {
    {snan, 0x00000000U, one},         // x^+0 = 1, even for NaN
    {snan, neg, one},                 // x^-0 = 1
    {one, snan, one},                 // 1^y = 1, even for NaN
    {one, inf | neg, one},            // 1^-inf
    {0xBF800000U, inf, one},          // (-1)^+inf
    {0xBF800000U, inf | neg, one},    // (-1)^-inf
    {snan, two, nan_bits},            // NaN^y
    {two, 0xFFC00001U, nan_bits},     // x^NaN
    {0xC0000000U, half, nan_bits},    // a negative number to a fraction
    {0x00000000U, 0xC0400000U, inf},  // (+0)^-3
    {neg, 0xC0400000U, inf | neg},    // (-0)^-3: odd, with the sign
    {neg, 0xC0000000U, inf},          // (-0)^-2
    {neg, inf | neg, inf},            // (-0)^-inf
    {neg, three, neg},                // (-0)^3
    {neg, two, 0x00000000U},          // (-0)^2
    {neg, half, 0x00000000U},         // (-0)^0.5
    {half, inf | neg, inf},           // |x| < 1 to -inf
    {two, inf | neg, 0x00000000U},    // |x| > 1 to -inf
    {half, inf, 0x00000000U},         // |x| < 1 to +inf
    {0xC0000000U, inf, inf},          // |x| > 1 to +inf
    {inf | neg, 0xC0400000U, neg},    // (-inf)^-3
    {inf | neg, 0xC0000000U, 0x00000000U},
    {inf | neg, three, inf | neg},  // (-inf)^3
    {inf | neg, half, inf},
    {inf, 0xBF000000U, 0x00000000U},  // (+inf)^-0.5
    {inf, half, inf},
    // Negative x with integer y, odd from 2^23 up to 2^24 too.
    {0xC0000000U, three, 0xC1000000U},        // (-2)^3 = -8
    {0xBF800001U, 0x4B000001U, 0xC02DF855U},  // (-(1 + 2^-23))^(2^23 + 1), odd: about -e
    {0xC448BAC8U, 0x4B2A9CC7U, inf | neg},    // overflow keeps the odd sign
    {0xC93C5832U, 0xCB5EDA17U, neg},          // underflow too
    // Exact results and midpoints, which round to even: 3^2 = 9; (4095
    // 2^-75)^2 = 4095^2 2^-150, a midpoint of subnormals; (2^-75)^2 = 2^-150,
    // the midpoint below the smallest subnormal; 4097^2 = 2^24 + 2^13 + 1, a
    // midpoint of floats, and 4098^2, a float.
    {0x40400000U, two, 0x41100000U},
    {0x1FFFF000U, two, 0x007FF000U},
    {0x1A000000U, two, 0x00000000U},
    {0x45800800U, two, 0x4B801000U},
    {0x45801000U, two, 0x4B802002U},
    {0x3E800000U, half, 0x3F000000U},  // sqrt(1/4)
};

// hypot: Annex F, the signs, overflow, subnormals, an exact result and a
// midpoint (Euclid's triple with p = 4097, q = 2000: the hypotenuse
// 20785409 lies halfway between two floats and goes to the even one).
const BinaryCase hypot_cases[] = {
    {inf, 0x7FC00000U, inf},  // hypot(+-inf, NaN) = +inf
    {0xFFC00001U, inf | neg, inf},
    {0x7FC00000U, two, nan_bits},
    {0xC0400000U, 0x00000000U, three},        // hypot(-3, 0) = 3
    {0xC0400000U, 0xC0800000U, 0x40A00000U},  // hypot(-3, -4) = 5
    {largest, largest, inf},
    {largest, one, largest},
    {0x00000003U, 0x00000004U, 0x00000005U},  // 5 times the smallest subnormal
    {0x00000001U, 0x00000001U, 0x00000001U},  // sqrt(2) times it rounds down
    {0x4B431701U, 0x4B7A0FA0U, 0x4B9E9480U},
};

TEST(Mathf, HypotAnnexFAndExactCases) {
    for (const BinaryCase& c : hypot_cases) {
        EXPECT_EQ(bits(mathf_hypot(from_bits(c.x), from_bits(c.y))), c.expected)
            << "hypot(0x" << std::hex << c.x << ", 0x" << c.y << ")";
        EXPECT_EQ(bits(mathf_hypot(from_bits(c.y), from_bits(c.x))), c.expected)
            << "hypot(0x" << std::hex << c.y << ", 0x" << c.x << ")";
    }
}

TEST(Mathf, PowAnnexFAndExactCases) {
    for (const BinaryCase& c : pow_special_cases) {
        EXPECT_EQ(bits(mathf_pow(from_bits(c.x), from_bits(c.y))), c.expected)
            << "pow(0x" << std::hex << c.x << ", 0x" << c.y << ")";
    }
}

// Inputs for the array kernels: the special values, each end of the fast
// ranges, the hard cases and a spread of patterns.
std::vector<float> kernel_inputs() {
    std::vector<float> inputs;
    const std::uint32_t edges[] = {0x00000000U, 0x00000001U, 0x00800000U, one,
                                   largest,     inf,         0x7FC00000U, 0x7FA00001U,
                                   0x42D00000U, 0x43180000U, 0x42B17218U, 0xC2CFF1B5U};
    for (std::uint32_t edge : edges) {
        for (std::uint32_t delta = 0; delta < 3; ++delta) {
            inputs.push_back(from_bits(edge + delta));
            inputs.push_back(from_bits((edge - delta) | neg));
        }
    }
    for (const UnaryCase& c : hard_cases) {
        inputs.push_back(from_bits(c.x));
    }
    for (std::uint64_t b = 0; b < 0x100000000ULL; b += 0x000F4243ULL) {
        inputs.push_back(from_bits(static_cast<std::uint32_t>(b)));
    }
    return inputs;
}

// Exponents for the arrays' powers: a mix of small, integer, huge and
// special values, cycled against the kernel inputs.
std::vector<float> pow_exponents(std::size_t count) {
    const float ys[] = {2.0F, -0.5F, 3.0F, 0.3F, -7.0F, 100.0F, 1e-3F, -1e30F, 0.0F, NAN, INFINITY};
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = ys[i % std::size(ys)];
    }
    return out;
}

class MathfKernelSets : public ::testing::TestWithParam<const KernelTable*> {
  protected:
    void SetUp() override {
        if (!GetParam()->supported()) {
            GTEST_SKIP() << GetParam()->name << " is not supported by this CPU";
        }
    }
};

TEST_P(MathfKernelSets, ArraysGiveTheScalarBitsAtEveryCountAndInPlace) {
    const KernelTable& k = *GetParam();
    const std::vector<float> inputs = kernel_inputs();
    const std::vector<float> ys = pow_exponents(inputs.size());
    struct Form {
        void (*array)(float*, const float*, int);
        float (*scalar)(float);
    };
    const Form forms[] = {{k.mathf_exp_n, mathf_exp},
                          {k.mathf_exp2_n, mathf_exp2},
                          {k.mathf_log_n, mathf_log},
                          {k.mathf_log2_n, mathf_log2},
                          {k.mathf_tanh_n, mathf_tanh}};
    // Every count up to 19 reaches each tail length of every lane width.
    for (int count = 1; count < 20; ++count) {
        for (std::size_t start = 0; start + static_cast<std::size_t>(count) <= inputs.size();
             start += 7) {
            const float* src = &inputs[start];
            std::vector<float> out(static_cast<std::size_t>(count));
            for (const Form& form : forms) {
                form.array(out.data(), src, count);
                for (int i = 0; i < count; ++i) {
                    ASSERT_EQ(bits(out[static_cast<std::size_t>(i)]), bits(form.scalar(src[i])))
                        << "0x" << std::hex << bits(src[i]);
                }
            }
            k.mathf_pow_n(out.data(), src, &ys[start], count);
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(bits(out[static_cast<std::size_t>(i)]),
                          bits(mathf_pow(src[i], ys[start + static_cast<std::size_t>(i)])));
            }
        }
    }
    // In place: dst = src, and for the power dst = x or dst = y.
    const int count = static_cast<int>(inputs.size());
    for (const Form& form : forms) {
        std::vector<float> in_place(inputs);
        form.array(in_place.data(), in_place.data(), count);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            ASSERT_EQ(bits(in_place[i]), bits(form.scalar(inputs[i]))) << i;
        }
    }
    std::vector<float> x_in_place(inputs);
    k.mathf_pow_n(x_in_place.data(), x_in_place.data(), ys.data(), count);
    std::vector<float> y_in_place(ys);
    k.mathf_pow_n(y_in_place.data(), inputs.data(), y_in_place.data(), count);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        ASSERT_EQ(bits(x_in_place[i]), bits(mathf_pow(inputs[i], ys[i]))) << i;
        ASSERT_EQ(bits(y_in_place[i]), bits(mathf_pow(inputs[i], ys[i]))) << i;
    }
}

#if !defined(__wasm__)
// A quiet NaN in, a quiet NaN out, and no invalid exception: a caller
// running with that trap on must not get one for a NaN it passes through
// (nor for the special values, which are exact).
TEST(Mathf, QuietNaNsAndSpecialValuesRaiseNoInvalid) {
    const float inputs[] = {
        from_bits(0x7FC00000U), from_bits(0xFFC00001U), INFINITY, -INFINITY, 0.0F, -0.0F};
    std::vector<float> out(std::size(inputs));
    std::feclearexcept(FE_ALL_EXCEPT);
    for (const float x : inputs) {
        for (float (*f)(float) : {mathf_exp, mathf_exp2, mathf_exp10, mathf_expm1, mathf_log2,
                                  mathf_cbrt, mathf_tanh}) {
            static_cast<void>(f(x));
        }
        static_cast<void>(mathf_pow(x, 2.0F));
        static_cast<void>(mathf_pow(2.0F, x));
        static_cast<void>(mathf_hypot(x, 1.0F));
    }
    for (void (*f)(float*, const float*, int) : {mathf_exp_n, mathf_exp2_n, mathf_tanh_n}) {
        f(out.data(), inputs, static_cast<int>(std::size(inputs)));
    }
    EXPECT_EQ(std::fetestexcept(FE_INVALID), 0);
}
#endif

#if !defined(__wasm__)  // no caller's mode to leave there
// Every public function, on the same inputs, once in the default mode and
// once rounding upward with subnormals flushed: the same bits, and the
// caller's mode as it was afterwards.
TEST(Mathf, ResultsDoNotDependOnTheCallersMode) {
    const std::vector<float> inputs = kernel_inputs();
    const std::vector<float> ys = pow_exponents(inputs.size());
    const auto count = static_cast<int>(inputs.size());
    const auto compute = [&] {
        std::vector<std::uint32_t> r;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            for (float (*f)(float) : {mathf_exp, mathf_exp2, mathf_exp10, mathf_log, mathf_log2,
                                      mathf_log10, mathf_cbrt}) {
                r.push_back(bits(f(inputs[i])));
            }
            r.push_back(bits(mathf_pow(inputs[i], ys[i])));
            r.push_back(bits(mathf_pow(inputs[i], inputs[(i + 1) % inputs.size()])));
            r.push_back(bits(mathf_hypot(inputs[i], inputs[(i + 1) % inputs.size()])));
        }
        std::vector<float> out(inputs.size());
        for (void (*f)(float*, const float*, int) :
             {mathf_exp_n, mathf_exp2_n, mathf_log_n, mathf_log2_n, mathf_tanh_n}) {
            f(out.data(), inputs.data(), count);
            for (float v : out) {
                r.push_back(bits(v));
            }
        }
        mathf_pow_n(out.data(), inputs.data(), ys.data(), count);
        for (float v : out) {
            r.push_back(bits(v));
        }
        return r;
    };
    const std::vector<std::uint32_t> expected = compute();
    for (FpChange change : {FpChange::upward_and_flush, FpChange::downward, FpChange::toward_zero,
                            FpChange::flush_operands}) {
        std::vector<std::uint32_t> actual;
        std::uint64_t mode_during = 0;
        std::uint64_t mode_after = 0;
        {
            const UnusualFpMode unusual(change);
            mode_during = UnusualFpMode::current();
            actual = compute();
            mode_after = UnusualFpMode::current();
        }
        EXPECT_EQ(mode_after, mode_during) << "the caller's mode was not restored";
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(actual[i], expected[i]) << "result " << i;
            if (std::isnan(from_bits(expected[i]))) {
                ASSERT_EQ(expected[i], nan_bits) << "result " << i;
            }
        }
    }
}
#endif

std::vector<const KernelTable*> every_mathf_path() {
    std::vector<const KernelTable*> paths(detmath::kernel_tables().begin(),
                                          detmath::kernel_tables().end());
    paths.push_back(&tables::public_api);
    return paths;
}

INSTANTIATE_TEST_SUITE_P(AllPaths, MathfKernelSets, ::testing::ValuesIn(every_mathf_path()),
                         tables::test_name_of<::testing::TestParamInfo<const KernelTable*>>);

}  // namespace
