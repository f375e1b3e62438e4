// SPDX-License-Identifier: MIT
// The correctly rounded trig functions on the cases that matter: Annex F's
// special values, inputs whose exact result lies closest to a rounding
// boundary (found by tests/linalg/trig_check.cpp's exhaustive run against MPFR),
// the demonstration's sines and cosines, and every array kernel against the
// scalar function. The exhaustive proof itself is trig_check.
#include <detmath/linalg.h>
#include <detmath/trig.h>

#include "float_bits.h"
#include "kernel/table.h"
#include "tables.h"
#include "trig/functions.h"
#include "unusual_fp_mode.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

namespace {

using detmath::KernelTable;
// The bit helpers and table rows shared with the other rounding tests.
using namespace float_bits;

constexpr std::uint32_t pi = 0x40490FDBU;
constexpr std::uint32_t half_pi = 0x3FC90FDBU;
constexpr std::uint32_t quarter_pi = 0x3F490FDBU;
constexpr std::uint32_t three_quarter_pi = 0x4016CBE4U;

const Unary sin_f{"sin", trig_sin};
const Unary cos_f{"cos", trig_cos};
const Unary tan_f{"tan", trig_tan};
const Unary asin_f{"asin", trig_asin};
const Unary acos_f{"acos", trig_acos};
const Unary atan_f{"atan", trig_atan};

// Annex F, and the quiet NaN 0x7FC00000 for every NaN result (a signalling
// or payload-carrying NaN input included).
const UnaryCase special_cases[] = {
    {sin_f, 0x00000000U, 0x00000000U},
    {sin_f, neg, neg},
    {sin_f, inf, nan_bits},
    {sin_f, inf | neg, nan_bits},
    {sin_f, 0x7FA00001U, nan_bits},
    {sin_f, 0xFFC12345U, nan_bits},
    {sin_f, 0x00000001U, 0x00000001U},
    {sin_f, 0x80000001U, 0x80000001U},  // subnormals
    {cos_f, 0x00000000U, 0x3F800000U},
    {cos_f, neg, 0x3F800000U},
    {cos_f, inf, nan_bits},
    {cos_f, inf | neg, nan_bits},
    {cos_f, 0x7FA00001U, nan_bits},
    {tan_f, 0x00000000U, 0x00000000U},
    {tan_f, neg, neg},
    {tan_f, inf, nan_bits},
    {tan_f, 0xFFC00001U, nan_bits},
    {asin_f, 0x00000000U, 0x00000000U},
    {asin_f, neg, neg},
    {asin_f, 0x3F800000U, half_pi},
    {asin_f, 0xBF800000U, half_pi | neg},
    {asin_f, 0x3F800001U, nan_bits},  // |x| > 1
    {asin_f, inf, nan_bits},
    {asin_f, 0x7FC00000U, nan_bits},
    {acos_f, 0x3F800000U, 0x00000000U},
    {acos_f, 0xBF800000U, pi},
    {acos_f, 0x00000000U, half_pi},
    {acos_f, neg, half_pi},
    {acos_f, 0xBF800001U, nan_bits},
    {acos_f, inf | neg, nan_bits},
    {atan_f, 0x00000000U, 0x00000000U},
    {atan_f, neg, neg},
    {atan_f, inf, half_pi},
    {atan_f, inf | neg, half_pi | neg},
    {atan_f, 0x3F800000U, quarter_pi},
    {atan_f, 0x7F7FFFFFU, half_pi},
    {atan_f, 0x7FC00000U, nan_bits},
};

// Inputs whose exact result is among the closest to a midpoint between two
// floats (so a result computed only a little less accurately rounds the
// wrong way), the largest float, and the demonstration's angles. Expected
// bits from MPFR.
const UnaryCase hard_cases[] = {
    {sin_f, 0x55CAFB2AU, 0xBF7E7A17U},  // within 2^-29 ulp of a midpoint
    {sin_f, 0x5B5D5E4CU, 0xBF3660D2U},
    {sin_f, 0x774B032FU, 0xBF02E931U},
    {cos_f, 0x4C31A6A2U, 0x3E9942B3U},
    {tan_f, 0x7314BFD9U, 0x4084DDFEU},
    {asin_f, 0x3E5D6F54U, 0x3E5F32B2U},
    {acos_f, 0x3E2524C8U, 0x3FB45413U},
    {atan_f, 0x3BBD115AU, 0x3BBD10D0U},
    {sin_f, 0x7F7FFFFFU, 0xBF0599B3U},
    {cos_f, 0x7F7FFFFFU, 0x3F5A5F96U},
    {tan_f, 0x7F7FFFFFU, 0xBF1C9ECAU},
    // The inputs closest to a midpoint in the full runs of each function.
    {cos_f, 0x3C107FE6U, 0x3F7FFD74U},
    {tan_f, 0x5FFD33A4U, 0x3FD06C8CU},
    {asin_f, 0x3F083A1AU, 0x3F0FA5B2U},
    {acos_f, 0x328885A3U, 0x3FC90FDBU},
    {atan_f, 0x3D8D6B23U, 0x3D8D31C3U},
};

// The arcsine and arccosine where their fast path changes form (3/4 and the
// floats beside it), where the half-angle rows meet (1 - 0.7578125 = 15.5/64,
// a tie in the choice of row), and next to 1 (the smallest square root).
// A wrong row, offset or sign on one side shows here. Expected bits from
// mpmath at 300 bits.
const UnaryCase form_edges[] = {
    {asin_f, 0x3F3FFFFFU, 0x3F591A97U}, {acos_f, 0x3F3FFFFFU, 0x3F39051EU},
    {acos_f, 0xBF3FFFFFU, 0x401ACE93U}, {asin_f, 0x3F400000U, 0x3F591A99U},
    {acos_f, 0x3F400000U, 0x3F39051DU}, {acos_f, 0xBF400000U, 0x401ACE93U},
    {asin_f, 0x3F400001U, 0x3F591A9AU}, {acos_f, 0x3F400001U, 0x3F39051BU},
    {acos_f, 0xBF400001U, 0x401ACE94U}, {asin_f, 0x3F420000U, 0x3F5C25F1U},
    {acos_f, 0x3F420000U, 0x3F35F9C5U}, {acos_f, 0xBF420000U, 0x401B9169U},
    {asin_f, 0x3F600000U, 0x3F886033U}, {acos_f, 0x3F600000U, 0x3F015F4EU},
    {acos_f, 0xBF600000U, 0x4028B807U}, {asin_f, 0x3F7FFFFFU, 0x3FC9048AU},
    {acos_f, 0x3F7FFFFFU, 0x39B504F3U}, {acos_f, 0xBF7FFFFFU, 0x40490A32U},
};

TEST(Trig, InverseSineFormEdgesAreCorrectlyRounded) {
    for (const UnaryCase& c : form_edges) {
        EXPECT_EQ(bits(c.function.f(from_bits(c.x))), c.expected)
            << c.function.name << " of 0x" << std::hex << c.x;
        if (c.function.f == trig_asin) {
            EXPECT_EQ(bits(trig_asin(from_bits(c.x | neg))), c.expected ^ neg)
                << "asin of -0x" << std::hex << c.x;
        }
    }
}

TEST(Trig, AnnexFSpecialValuesAndCanonicalNaN) {
    for (const UnaryCase& c : special_cases) {
        EXPECT_EQ(bits(c.function.f(from_bits(c.x))), c.expected)
            << c.function.name << " of 0x" << std::hex << c.x;
    }
}

TEST(Trig, HardCasesAreCorrectlyRounded) {
    for (const UnaryCase& c : hard_cases) {
        EXPECT_EQ(bits(c.function.f(from_bits(c.x))), c.expected)
            << c.function.name << " of 0x" << std::hex << c.x;
        // The odd functions are odd in every bit.
        if (c.function.f != trig_cos && c.function.f != trig_acos) {
            EXPECT_EQ(bits(c.function.f(from_bits(c.x | neg))), c.expected ^ neg)
                << c.function.name << " of -0x" << std::hex << c.x;
        }
    }
}

struct BinaryCase {
    std::uint32_t y;
    std::uint32_t x;
    std::uint32_t expected;
};

constexpr std::uint32_t one = 0x3F800000U;
constexpr std::uint32_t tiny = 0x00000001U;     // the smallest subnormal
constexpr std::uint32_t largest = 0x7F7FFFFFU;  // the largest float

// atan2 on the axes, at infinity and at the extremes of the ratio.
const BinaryCase atan2_cases[] = {
    {0x00000000U, 0x00000000U, 0x00000000U},
    {neg, 0x00000000U, neg},
    {0x00000000U, neg, pi},
    {neg, neg, pi | neg},
    {0x00000000U, one | neg, pi},
    {neg, one | neg, pi | neg},
    {0x00000000U, one, 0x00000000U},
    {neg, one, neg},
    {one, 0x00000000U, half_pi},
    {one, neg, half_pi},
    {one | neg, 0x00000000U, half_pi | neg},
    {one, inf | neg, pi},
    {one | neg, inf | neg, pi | neg},
    {one, inf, 0x00000000U},
    {one | neg, inf, neg},
    {inf, one, half_pi},
    {inf | neg, one | neg, half_pi | neg},
    {inf, inf | neg, three_quarter_pi},
    {inf | neg, inf | neg, three_quarter_pi | neg},
    {inf, inf, quarter_pi},
    {inf | neg, inf, quarter_pi | neg},
    {one, one, quarter_pi},
    {one | neg, one | neg, three_quarter_pi | neg},
    {0x00000000U, inf | neg, pi},
    {tiny, largest, 0x00000000U},  // the ratio 2^-277 underflows to +0
    {tiny | neg, largest | neg, pi | neg},
    {largest, tiny, half_pi},
    {0x7FC00000U, one, nan_bits},
    {one, 0xFFA00000U, nan_bits},
};

TEST(Trig, Atan2AnnexFSpecialValues) {
    for (const BinaryCase& c : atan2_cases) {
        EXPECT_EQ(bits(trig_atan2(from_bits(c.y), from_bits(c.x))), c.expected)
            << "atan2(0x" << std::hex << c.y << ", 0x" << c.x << ")";
    }
}

TEST(Trig, Atan2MatchesAtanOnThePositiveHalfPlane) {
    // atan2(y, 1) is atan(y), and atan2(y, x) = atan2(-y, x) negated.
    for (std::uint32_t b = 0x30000000U; b < 0x50000000U; b += 0x00123457U) {
        const float y = from_bits(b);
        EXPECT_EQ(bits(trig_atan2(y, 1.0F)), bits(trig_atan(y))) << std::hex << b;
        EXPECT_EQ(bits(trig_atan2(-y, 3.0F)), bits(trig_atan2(y, 3.0F)) ^ neg) << std::hex << b;
    }
}

TEST(Trig, DemonstrationSinesAndCosines) {
    struct Angle {
        float angle;
        std::uint32_t sine;
        std::uint32_t cosine;
    };
    const Angle angles[] = {
        {0.5F, 0x3EF57744U, 0x3F60A940U},
        {0.9F, 0x3F48881DU, 0x3F1F21D5U},
        {0.1F, 0x3DCC7577U, 0x3F7EB898U},
    };
    for (const Angle& a : angles) {
        float s = 0.0F;
        float c = 0.0F;
        trig_sincos(a.angle, &s, &c);
        EXPECT_EQ(bits(s), a.sine) << a.angle;
        EXPECT_EQ(bits(c), a.cosine) << a.angle;
    }

    Matrix from_angles;
    matrix_rotation_angles(&from_angles, 0.5F, 0.9F, 0.1F);
    Matrix demo;
    matrix_rotation(&demo, from_bits(0x3EF57744U), from_bits(0x3F48881DU), from_bits(0x3DCC7577U),
                    from_bits(0x3F60A940U), from_bits(0x3F1F21D5U), from_bits(0x3F7EB898U));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(bits(from_angles.m[i][j]), bits(demo.m[i][j])) << i << "," << j;
        }
    }
}

// A NaN or infinite angle makes its sine and cosine NaN, and every element
// computed from them is 0x7FC00000: m[0][2], the negated sine of ay, too
// (matrix_rotation's negation of a NaN argument keeps its bits, but here the
// sine is computed; it once came out as 0xFFC00000).
TEST(Trig, RotationFromNonFiniteAnglesHasCanonicalNaNs) {
    const float angles[] = {from_bits(inf), from_bits(0xFF800000U), from_bits(0x7FC00000U),
                            from_bits(0xFFC00001U), from_bits(0x7FA00000U)};
    for (const float odd : angles) {
        for (int which = 0; which < 3; ++which) {
            float a[3] = {0.25F, -0.5F, 1.0F};
            a[which] = odd;
            Matrix m;
            matrix_rotation_angles(&m, a[0], a[1], a[2]);
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    if (std::isnan(m.m[i][j])) {
                        EXPECT_EQ(bits(m.m[i][j]), 0x7FC00000U)
                            << "angle " << which << " = 0x" << std::hex << bits(odd) << ", m[" << i
                            << "][" << j << "]";
                    }
                }
            }
            if (which == 1) {
                EXPECT_TRUE(std::isnan(m.m[0][2]));
            }
        }
    }
}

// Inputs for the array kernels: every region of the fast path and each
// side of its edges, the special values, and a spread of patterns.
std::vector<float> kernel_inputs() {
    std::vector<float> inputs;
    const std::uint32_t edges[] = {0x39800000U, 0x44000000U, 0x47800000U, 0x00000000U, 0x00000001U,
                                   0x7F7FFFFFU, 0x7F800000U, 0x7FC00000U, 0x7FA00001U};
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

class TrigKernelSets : public ::testing::TestWithParam<const KernelTable*> {
  protected:
    void SetUp() override {
        if (!GetParam()->supported()) {
            GTEST_SKIP() << GetParam()->name << " is not supported by this CPU";
        }
    }
};

TEST_P(TrigKernelSets, ArraysGiveTheScalarBitsAtEveryCountAndInPlace) {
    const KernelTable& k = *GetParam();
    const std::vector<float> inputs = kernel_inputs();
    // Every count up to 19 reaches each tail length of every lane width.
    for (int count = 1; count < 20; ++count) {
        for (std::size_t start = 0; start + static_cast<std::size_t>(count) <= inputs.size();
             start += 7) {
            const float* src = &inputs[start];
            std::vector<float> s(static_cast<std::size_t>(count));
            std::vector<float> c(static_cast<std::size_t>(count));
            k.sin_n(s.data(), src, count);
            k.cos_n(c.data(), src, count);
            std::vector<float> s2(s.size());
            std::vector<float> c2(c.size());
            k.sincos_n(s2.data(), c2.data(), src, count);
            for (int i = 0; i < count; ++i) {
                const auto at = static_cast<std::size_t>(i);
                ASSERT_EQ(bits(s[at]), bits(trig_sin(src[i])));
                ASSERT_EQ(bits(c[at]), bits(trig_cos(src[i])));
                ASSERT_EQ(bits(s2[at]), bits(s[at]));
                ASSERT_EQ(bits(c2[at]), bits(c[at]));
            }
        }
    }
    // In place: dst = src for the single forms, s = src or c = src for sincos.
    std::vector<float> in_place(inputs);
    k.sin_n(in_place.data(), in_place.data(), static_cast<int>(in_place.size()));
    std::vector<float> sines(inputs);
    std::vector<float> cosines(inputs.size());
    k.sincos_n(sines.data(), cosines.data(), sines.data(), static_cast<int>(sines.size()));
    std::vector<float> cos_in_place(inputs);
    std::vector<float> sines2(inputs.size());
    k.sincos_n(sines2.data(), cos_in_place.data(), cos_in_place.data(),
               static_cast<int>(inputs.size()));
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        ASSERT_EQ(bits(in_place[i]), bits(trig_sin(inputs[i]))) << i;
        ASSERT_EQ(bits(sines[i]), bits(trig_sin(inputs[i]))) << i;
        ASSERT_EQ(bits(cosines[i]), bits(trig_cos(inputs[i]))) << i;
        ASSERT_EQ(bits(sines2[i]), bits(trig_sin(inputs[i]))) << i;
        ASSERT_EQ(bits(cos_in_place[i]), bits(trig_cos(inputs[i]))) << i;
    }
}

// Each set's own scalar sine, cosine, sincos and tangent (a set may run
// them in another encoding): the hard cases and special values with their
// MPFR bits, and every kernel input with the public functions' bits.
TEST_P(TrigKernelSets, ScalarFormsGiveTheCorrectlyRoundedBits) {
    const KernelTable& k = *GetParam();
    // The set's results for x: sin, cos, tan, and sincos's sine and cosine.
    const auto results = [&k](float x) {
        float s = 0.0F;
        float c = 0.0F;
        k.sincos(x, &s, &c);
        return std::array<std::uint32_t, 5>{bits(k.sin(x)), bits(k.cos(x)), bits(k.tan(x)), bits(s),
                                            bits(c)};
    };
    std::vector<UnaryCase> cases(std::begin(hard_cases), std::end(hard_cases));
    cases.insert(cases.end(), std::begin(special_cases), std::end(special_cases));
    for (const UnaryCase& c : cases) {
        const std::array<std::uint32_t, 5> got = results(from_bits(c.x));
        if (c.function.f == trig_sin) {
            EXPECT_EQ(got[0], c.expected) << "sin of 0x" << std::hex << c.x;
            EXPECT_EQ(got[3], c.expected) << "sincos of 0x" << std::hex << c.x;
        } else if (c.function.f == trig_cos) {
            EXPECT_EQ(got[1], c.expected) << "cos of 0x" << std::hex << c.x;
            EXPECT_EQ(got[4], c.expected) << "sincos of 0x" << std::hex << c.x;
        } else if (c.function.f == trig_tan) {
            EXPECT_EQ(got[2], c.expected) << "tan of 0x" << std::hex << c.x;
        }
    }
    for (const float x : kernel_inputs()) {
        const std::array<std::uint32_t, 5> want = {bits(trig_sin(x)), bits(trig_cos(x)),
                                                   bits(trig_tan(x)), bits(trig_sin(x)),
                                                   bits(trig_cos(x))};
        ASSERT_EQ(results(x), want) << "0x" << std::hex << bits(x);
    }
}

#if !defined(__wasm__)  // no caller's mode to leave there
// Every public function, on the same inputs, once in the default mode and
// once rounding upward with subnormals flushed (inputs and results): the
// same bits, every NaN the quiet NaN 0x7FC00000, and the caller's mode as it
// was afterwards. The inputs hold subnormals, NaNs with payloads, infinities
// and the hard cases, whose rounding a changed mode would most likely move.
TEST(Trig, ResultsDoNotDependOnTheCallersMode) {
    std::vector<float> inputs = kernel_inputs();
    for (std::uint32_t payload : {0x7F800001U, 0xFFC00001U, 0x7FFFFFFFU, 0x00400000U, 0x80000003U,
                                  0x3F800000U, 0xBF7FFFFFU, 0x3F000000U, 0x3F000001U}) {
        inputs.push_back(from_bits(payload));
    }
    const auto count = static_cast<int>(inputs.size());
    struct Results {
        std::vector<std::uint32_t> bits;
        void add(float value) { bits.push_back(std::bit_cast<std::uint32_t>(value)); }
    };
    const auto compute = [&] {
        Results r;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const float x = inputs[i];
            for (float (*f)(float) :
                 {trig_sin, trig_cos, trig_tan, trig_asin, trig_acos, trig_atan}) {
                r.add(f(x));
            }
            float s = 0.0F;
            float c = 0.0F;
            trig_sincos(x, &s, &c);
            r.add(s);
            r.add(c);
            r.add(trig_atan2(x, inputs[(i + 1) % inputs.size()]));
        }
        std::vector<float> s(inputs.size());
        std::vector<float> c(inputs.size());
        trig_sin_n(s.data(), inputs.data(), count);
        trig_cos_n(c.data(), inputs.data(), count);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            r.add(s[i]);
            r.add(c[i]);
        }
        trig_sincos_n(s.data(), c.data(), inputs.data(), count);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            r.add(s[i]);
            r.add(c[i]);
        }
        Matrix m;
        matrix_rotation_angles(&m, inputs[3], inputs[inputs.size() / 2], 0x1p-140F);
        for (const auto& row : m.m) {
            for (float value : row) {
                r.add(value);
            }
        }
        return r;
    };
    const Results expected = compute();
    Results actual;
    std::uint64_t mode_during = 0;
    std::uint64_t mode_after = 0;
    {
        const UnusualFpMode unusual;
        mode_during = UnusualFpMode::current();
        actual = compute();
        mode_after = UnusualFpMode::current();
    }
    EXPECT_EQ(mode_after, mode_during) << "the caller's mode was not restored";
    ASSERT_EQ(actual.bits.size(), expected.bits.size());
    int nans = 0;
    for (std::size_t i = 0; i < expected.bits.size(); ++i) {
        ASSERT_EQ(actual.bits[i], expected.bits[i]) << "result " << i;
        if (std::isnan(from_bits(expected.bits[i]))) {
            ++nans;
            ASSERT_EQ(expected.bits[i], nan_bits) << "result " << i;
        }
    }
    EXPECT_GT(nans, 0);
}
#endif

// Every kernel set, and the public functions (whatever set the dispatcher
// installed). Counts of zero or less are checked with the other array
// operations in linalg_kernels_test.cpp.
std::vector<const KernelTable*> every_trig_path() {
    std::vector<const KernelTable*> paths(detmath::kernel_tables().begin(),
                                          detmath::kernel_tables().end());
    paths.push_back(&tables::public_api);
    return paths;
}

INSTANTIATE_TEST_SUITE_P(AllPaths, TrigKernelSets, ::testing::ValuesIn(every_trig_path()),
                         tables::test_name_of<::testing::TestParamInfo<const KernelTable*>>);

}  // namespace
