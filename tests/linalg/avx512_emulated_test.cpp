// SPDX-License-Identifier: MIT
// The intrinsics the emulated AVX-512 build writes itself
// (isa/avx512_emulated.h), each against a scalar model of the instruction's
// documented operation, written here bit by bit from the manual's
// pseudo-code, on random inputs rich in the cases that matter: NaNs quiet
// and signalling, infinities, zeros, subnormals, rounding ties, random
// masks, and negative gather indices.
#include "isa/avx512_emulated.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>

namespace {

using Bits16 = std::array<std::uint32_t, 16>;
using Bits8x64 = std::array<std::uint64_t, 8>;
using Bits8x32 = std::array<std::uint32_t, 8>;

template <typename Array, typename Reg>
Array bits_of(Reg r) {
    static_assert(sizeof(Array) == sizeof(Reg));
    return std::bit_cast<Array>(r);
}

template <typename Reg, typename Array>
Reg reg_of(const Array& bits) {
    static_assert(sizeof(Array) == sizeof(Reg));
    return std::bit_cast<Reg>(bits);
}

class Inputs {
  public:
    std::uint32_t next32() { return static_cast<std::uint32_t>(engine_()); }
    std::uint64_t next64() { return (static_cast<std::uint64_t>(next32()) << 32U) | next32(); }

    // Float bits: one in two from the special classes.
    std::uint32_t float_bits() {
        const std::uint32_t sign = next32() & 0x80000000U;
        const std::uint32_t fraction = next32() & 0x007FFFFFU;
        switch (next32() % 12) {
            case 0:  // infinity
                return sign | 0x7F800000U;
            case 1:  // quiet NaN
                return sign | 0x7FC00000U | fraction;
            case 2:  // signalling NaN
                return sign | 0x7F800000U | (fraction & 0x3FFFFFU) | 1U;
            case 3:  // zero
                return sign;
            case 4:  // subnormal
                return sign | fraction | 1U;
            case 5:  // smallest exponent
                return sign | 0x00800000U | fraction;
            default:
                return next32();
        }
    }

    // Double bits for the narrowing conversion: specials, values that round
    // to the float range's edges, and exact ties between two floats.
    std::uint64_t double_bits() {
        const std::uint64_t sign = next64() & 0x8000000000000000U;
        const std::uint64_t fraction = next64() & 0x000FFFFFFFFFFFFFU;
        // A float's exponent, biased for double, from below the subnormals
        // to above the largest float.
        const std::uint64_t exponent = 1023U - 160U + next32() % 300U;
        switch (next32() % 12) {
            case 0:  // infinity
                return sign | 0x7FF0000000000000U;
            case 1:  // quiet NaN
                return sign | 0x7FF8000000000000U | fraction;
            case 2:  // signalling NaN
                return sign | 0x7FF0000000000000U | (fraction >> 1U) | 1U;
            case 3:  // zero
                return sign;
            case 4:  // double subnormal
                return sign | fraction | 1U;
            case 5:  // a tie: exactly half way between two floats of this exponent
                return sign | (exponent << 52U) | (fraction & ~((std::uint64_t{1} << 29U) - 1U)) |
                       (std::uint64_t{1} << 28U);
            case 6:
                return sign | (exponent << 52U) | (fraction & ~std::uint64_t{0xFFFFFFF});
            default:
                return sign | (exponent << 52U) | fraction;
        }
    }

  private:
    // A fixed seed: every run tests the same inputs.
    std::mt19937 engine_{20240521U};  // NOLINT(cert-msc32-c,cert-msc51-cpp)
};

constexpr int rounds = 2000;

// --- The scalar models ----------------------------------------------------

// Convert_FP32_To_FP64: exact; a NaN keeps its sign and payload and is made
// quiet; a subnormal is normalised.
std::uint64_t model_cvtss_sd(std::uint32_t f) {
    const std::uint64_t sign = static_cast<std::uint64_t>(f >> 31U) << 63U;
    const std::uint32_t exponent = (f >> 23U) & 0xFFU;
    std::uint64_t fraction = f & 0x7FFFFFU;
    if (exponent == 0xFF) {
        return fraction == 0 ? sign | 0x7FF0000000000000U
                             : sign | 0x7FF8000000000000U | (fraction << 29U);
    }
    if (exponent == 0) {
        if (fraction == 0) {
            return sign;
        }
        int unbiased = -126;
        while ((fraction & 0x800000U) == 0) {
            fraction <<= 1U;
            --unbiased;
        }
        return sign | (static_cast<std::uint64_t>(unbiased + 1023) << 52U) |
               ((fraction & 0x7FFFFFU) << 29U);
    }
    return sign | (static_cast<std::uint64_t>(exponent - 127U + 1023U) << 52U) | (fraction << 29U);
}

// Convert_FP64_To_FP32, rounding to nearest even: a NaN keeps its sign and
// the top of its payload and is made quiet; too large rounds to infinity.
std::uint32_t model_cvtsd_ss(std::uint64_t d) {
    const std::uint32_t sign = static_cast<std::uint32_t>(d >> 63U) << 31U;
    const auto exponent = static_cast<int>((d >> 52U) & 0x7FFU);
    const std::uint64_t fraction = d & 0x000FFFFFFFFFFFFFU;
    if (exponent == 0x7FF) {
        return fraction == 0 ? sign | 0x7F800000U
                             : sign | 0x7FC00000U | static_cast<std::uint32_t>(fraction >> 29U);
    }
    if (exponent == 0) {
        return sign;  // zero, or a double subnormal: far below half the smallest float
    }
    const int unbiased = exponent - 1023;
    const std::uint64_t significand = fraction | (std::uint64_t{1} << 52U);
    int shift = 29;
    if (unbiased < -126) {
        shift += -126 - unbiased;
    }
    if (shift > 60) {
        return sign;
    }
    std::uint64_t kept = significand >> static_cast<unsigned>(shift);
    const std::uint64_t rest =
        significand & ((std::uint64_t{1} << static_cast<unsigned>(shift)) - 1U);
    const std::uint64_t half = std::uint64_t{1} << static_cast<unsigned>(shift - 1);
    if (rest > half || (rest == half && (kept & 1U) != 0)) {
        ++kept;
    }
    // A normal result's implicit bit carries into the exponent field, and
    // so does a rounding that overflows the significand.
    std::uint64_t magnitude = kept;
    if (unbiased >= -126) {
        magnitude += static_cast<std::uint64_t>(unbiased + 126) << 23U;
    }
    if (magnitude >= 0x7F800000U) {
        magnitude = 0x7F800000U;
    }
    return sign | static_cast<std::uint32_t>(magnitude);
}

// --- The tests ------------------------------------------------------------

class EmulatedAvx512 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (__builtin_cpu_supports("avx2") == 0) {
            GTEST_SKIP() << "the emulated AVX-512 intrinsics are AVX2 code";
        }
    }
    Inputs inputs;
};

TEST_F(EmulatedAvx512, KorIsTheOrOfTheMasks) {
    for (int round = 0; round < rounds; ++round) {
        const auto a = static_cast<__mmask16>(inputs.next32());
        const auto b = static_cast<__mmask16>(inputs.next32());
        EXPECT_EQ(_mm512_kor(a, b), static_cast<__mmask16>(a | b));
    }
}

// Each lane takes the lane of its own 128-bit block that its two bits of
// the immediate select, or zero where its mask bit is clear.
template <int Imm>
void check_permute(Inputs& inputs) {
    for (int round = 0; round < 8; ++round) {
        Bits16 a{};
        for (std::uint32_t& lane : a) {
            lane = inputs.float_bits();
        }
        const auto mask = static_cast<__mmask16>(round == 0 ? 0xFFFFU : inputs.next32());
        const auto got = bits_of<Bits16>(_mm512_maskz_permute_ps(mask, reg_of<__m512>(a), Imm));
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned source =
                (i & ~3U) | ((static_cast<unsigned>(Imm) >> (2U * (i & 3U))) & 3U);
            const std::uint32_t expected = ((mask >> i) & 1U) != 0 ? a[source] : 0U;
            ASSERT_EQ(got[i], expected) << "immediate " << Imm << ", lane " << i;
        }
    }
}

template <int... Imm>
void check_every_permute(Inputs& inputs, std::integer_sequence<int, Imm...> /*immediates*/) {
    (check_permute<Imm>(inputs), ...);
}

TEST_F(EmulatedAvx512, MaskzPermuteSelectsWithinEachBlock) {
    check_every_permute(inputs, std::make_integer_sequence<int, 256>{});
}

TEST_F(EmulatedAvx512, MaskzCvtepi64Epi32KeepsTheLowHalves) {
    for (int round = 0; round < rounds; ++round) {
        Bits8x64 a{};
        for (std::uint64_t& lane : a) {
            lane = inputs.next64();
        }
        const auto mask = static_cast<__mmask8>(round == 0 ? 0xFFU : inputs.next32());
        const auto got = bits_of<Bits8x32>(_mm512_maskz_cvtepi64_epi32(mask, reg_of<__m512i>(a)));
        for (unsigned i = 0; i < 8; ++i) {
            const auto low = static_cast<std::uint32_t>(a[i] & 0xFFFFFFFFU);
            ASSERT_EQ(got[i], ((mask >> i) & 1U) != 0 ? low : 0U) << "lane " << i;
        }
    }
}

TEST_F(EmulatedAvx512, MaskzCvtpsPdWidensExactly) {
    for (int round = 0; round < rounds; ++round) {
        Bits8x32 a{};
        for (std::uint32_t& lane : a) {
            lane = inputs.float_bits();
        }
        const auto mask = static_cast<__mmask8>(round == 0 ? 0xFFU : inputs.next32());
        const auto got = bits_of<Bits8x64>(_mm512_maskz_cvtps_pd(mask, reg_of<__m256>(a)));
        for (unsigned i = 0; i < 8; ++i) {
            const std::uint64_t expected = ((mask >> i) & 1U) != 0 ? model_cvtss_sd(a[i]) : 0U;
            ASSERT_EQ(got[i], expected) << std::hex << "lane " << i << " of 0x" << a[i];
        }
    }
}

TEST_F(EmulatedAvx512, MaskzCvtpdPsRoundsToNearestEven) {
    for (int round = 0; round < rounds; ++round) {
        Bits8x64 a{};
        for (std::uint64_t& lane : a) {
            lane = inputs.double_bits();
        }
        const auto mask = static_cast<__mmask8>(round == 0 ? 0xFFU : inputs.next32());
        const auto got = bits_of<Bits8x32>(_mm512_maskz_cvtpd_ps(mask, reg_of<__m512d>(a)));
        for (unsigned i = 0; i < 8; ++i) {
            const std::uint32_t expected = ((mask >> i) & 1U) != 0 ? model_cvtsd_ss(a[i]) : 0U;
            ASSERT_EQ(got[i], expected) << std::hex << "lane " << i << " of 0x" << a[i];
        }
    }
}

// A lane the mask leaves out is not converted: a signalling NaN or a
// double too large for a float there raises nothing.
TEST_F(EmulatedAvx512, MaskedOffConversionsRaiseNothing) {
    Bits8x32 floats{};
    floats.fill(0x3F800000U);
    floats[3] = 0x7F800001U;
    Bits8x64 doubles{};
    doubles.fill(0x3FF0000000000000U);
    doubles[3] = 0x7FF0000000000001U;
    doubles[6] = 0x7FE0000000000000U;
    // Hidden from the compiler, which would otherwise convert the constants
    // itself, raising nothing at run time.
    __asm__ volatile("" : "+m"(floats), "+m"(doubles));
    constexpr auto others = static_cast<__mmask8>(0xFFU & ~((1U << 3U) | (1U << 6U)));
    std::feclearexcept(FE_ALL_EXCEPT);
    const auto widened = bits_of<Bits8x64>(_mm512_maskz_cvtps_pd(others, reg_of<__m256>(floats)));
    const auto narrowed =
        bits_of<Bits8x32>(_mm512_maskz_cvtpd_ps(others, reg_of<__m512d>(doubles)));
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    EXPECT_EQ(widened[3], 0U);
    EXPECT_EQ(narrowed[6], 0U);
    // And the same lanes selected raise what the instructions raise.
    std::feclearexcept(FE_ALL_EXCEPT);
    const auto quieted = bits_of<Bits8x64>(_mm512_maskz_cvtps_pd(0xFF, reg_of<__m256>(floats)));
    EXPECT_NE(std::fetestexcept(FE_INVALID), 0);
    EXPECT_EQ(quieted[3], model_cvtss_sd(floats[3]));
    std::feclearexcept(FE_ALL_EXCEPT);
    const auto overflowed =
        bits_of<Bits8x32>(_mm512_maskz_cvtpd_ps(1U << 6U, reg_of<__m512d>(doubles)));
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
    EXPECT_EQ(overflowed[6], 0x7F800000U);
    std::feclearexcept(FE_ALL_EXCEPT);
}

// Lane i with its mask bit set loads the double at base + index * scale
// bytes, the index taken as signed; the other lanes keep src, and their
// indices, which point far outside the table, are never used.
template <int Scale>
void check_gather(Inputs& inputs) {
    constexpr int entries = 512;
    std::array<double, entries> table{};
    for (double& entry : table) {
        entry = std::bit_cast<double>(inputs.double_bits());
    }
    // The base in the middle of the table: negative indices reach its first half.
    const auto* base =
        reinterpret_cast<const unsigned char*>(table.data()) + sizeof(double) * entries / 2;
    constexpr int reach = static_cast<int>(sizeof(double)) * entries / 2 / Scale;
    for (int round = 0; round < rounds; ++round) {
        const auto mask = static_cast<__mmask8>(round == 0 ? 0xFFU : inputs.next32());
        Bits8x64 src{};
        std::array<std::int32_t, 8> index{};
        for (unsigned i = 0; i < 8; ++i) {
            src[i] = inputs.next64();
            if (((mask >> i) & 1U) != 0) {
                // Whole doubles inside the table, below the base and above.
                index[i] =
                    static_cast<std::int32_t>(inputs.next32() % (2 * reach - 8 / Scale)) - reach;
            } else {
                index[i] = static_cast<std::int32_t>(0x80000000U | inputs.next32());
            }
        }
        const auto got = bits_of<Bits8x64>(_mm512_mask_i32gather_pd(
            reg_of<__m512d>(src), mask, reg_of<__m256i>(index), base, Scale));
        for (unsigned i = 0; i < 8; ++i) {
            std::uint64_t expected = src[i];
            if (((mask >> i) & 1U) != 0) {
                const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(index[i]) * Scale;
                std::memcpy(&expected, base + offset, sizeof expected);
            }
            ASSERT_EQ(got[i], expected)
                << "scale " << Scale << ", lane " << i << ", index " << index[i];
        }
    }
}

TEST_F(EmulatedAvx512, MaskI32GatherPdLoadsTheSelectedLanes) {
    check_gather<8>(inputs);
    check_gather<4>(inputs);
    check_gather<1>(inputs);
}

TEST_F(EmulatedAvx512, StreamStoresEveryLaneAsItIs) {
    alignas(64) std::array<std::uint32_t, 32> memory{};
    for (int round = 0; round < 64; ++round) {
        Bits16 a{};
        for (std::uint32_t& lane : a) {
            lane = inputs.float_bits();
        }
        memory.fill(0xDEADBEEFU);
        const std::size_t half = round % 2 == 0 ? 0 : 16;
        float* at = reinterpret_cast<float*>(memory.data()) + half;
        _mm512_stream_ps(at, reg_of<__m512>(a));
        _mm_sfence();
        for (unsigned i = 0; i < 32; ++i) {
            const bool written = i / 16 == half / 16;
            ASSERT_EQ(memory[i], written ? a[i % 16] : 0xDEADBEEFU) << "word " << i;
        }
    }
}

// The instruction faults on an address that is not 64-byte aligned, even
// 32-byte aligned: the kernels must peel to a whole boundary first.
TEST_F(EmulatedAvx512, StreamFaultsOnAMisalignedAddress) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    alignas(64) static std::array<float, 32> memory{};
    for (const std::size_t floats : {1U, 4U, 8U, 12U}) {
        float* at = memory.data() + floats;
        EXPECT_DEATH(_mm512_stream_ps(at, _mm512_setzero_ps()), "") << floats * 4 << " bytes past";
    }
}

}  // namespace
