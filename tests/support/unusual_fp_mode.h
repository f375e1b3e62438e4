// SPDX-License-Identifier: MIT
// The floating-point mode a test sets to show that the library does not
// depend on the caller's.
#pragma once

// WebAssembly has no rounding modes and no flush to zero: nothing to set.
#if !defined(__wasm__)

// x86 with SSE2 arithmetic, 32-bit x86 included, has its mode in MXCSR.
#if defined(__x86_64__) || defined(_M_X64) || (defined(__i386__) && defined(__SSE2__))
#define UNUSUAL_FP_MODE_MXCSR 1
#include <xmmintrin.h>
#endif

#include <cfenv>
#include <cstdint>

// The ways a mode can differ from the default, one at a time, and all
// that a program linked with -ffast-math or one that calls fesetround may
// leave behind at once.
enum class FpChange {
    upward_and_flush,  // round upward, flush operands and results to zero
    upward,
    downward,
    toward_zero,
    flush_results,   // x86-64 FTZ; AArch64 FZ, which flushes operands too
    flush_operands,  // x86-64 DAZ; AArch64 FZ
};

// Changes the calling thread's mode as told, until destroyed (32-bit ARM:
// FPSCR, as AArch64's FPCR, with one flush to zero). Targets with
// only the C rounding modes have no flush to zero: there the flush changes
// leave the mode as it is.
class UnusualFpMode {
  public:
    explicit UnusualFpMode(FpChange change = FpChange::upward_and_flush) {
#if defined(UNUSUAL_FP_MODE_MXCSR)
        saved_ = _mm_getcsr();
        // Rounding control in bits 13-14 (01 down, 10 up, 11 toward zero),
        // flush to zero 15, denormals are zero 6; the exception flags
        // cleared.
        constexpr unsigned up = 0x4000U;
        constexpr unsigned ftz = 0x8000U;
        constexpr unsigned daz = 0x0040U;
        const unsigned added[] = {up | ftz | daz, up, 0x2000U, 0x6000U, ftz, daz};
#if defined(__i386__)
        // The x87 unit's rounding too, as a caller's fesetround sets it
        // (with MXCSR's, which is set again below): the floats returned on
        // its stack must not depend on it either.
        saved_x87_ = std::fegetround();
        const int x87_rounding[] = {FE_UPWARD,     FE_UPWARD,  FE_DOWNWARD,
                                    FE_TOWARDZERO, saved_x87_, saved_x87_};
        std::fesetround(x87_rounding[static_cast<int>(change)]);
#endif
        _mm_setcsr((saved_ & ~0xE07FU) | added[static_cast<int>(change)]);
#elif defined(__arm__) && defined(__ARM_FP)
        __asm__ volatile("vmrs %0, fpscr" : "=r"(saved_) : : "memory");
        // Rounding mode in bits 22-23 (01 up, 10 down, 11 toward zero),
        // flush to zero 24; the cumulative exception flags cleared.
        constexpr unsigned up = 1U << 22U;
        constexpr unsigned fz = 1U << 24U;
        const unsigned added[] = {up | fz, up, up << 1U, up * 3U, fz, fz};
        const unsigned unusual =
            (saved_ & ~((3U << 22U) | fz | 0x9FU)) | added[static_cast<int>(change)];
        __asm__ volatile("vmsr fpscr, %0" : : "r"(unusual) : "memory");
#elif defined(__aarch64__)
        __asm__ volatile("mrs %0, fpcr" : "=r"(saved_) : : "memory");
        // Rounding mode in bits 22-23 (01 up, 10 down, 11 toward zero),
        // flush to zero 24.
        constexpr std::uint64_t up = std::uint64_t{1} << 22U;
        constexpr std::uint64_t fz = std::uint64_t{1} << 24U;
        const std::uint64_t added[] = {up | fz, up, up << 1U, up * 3U, fz, fz};
        const std::uint64_t unusual =
            (saved_ & ~((std::uint64_t{3} << 22U) | fz)) | added[static_cast<int>(change)];
        __asm__ volatile("msr fpcr, %0" : : "r"(unusual) : "memory");
#else
        saved_ = static_cast<unsigned>(std::fegetround());
        const int rounding[] = {FE_UPWARD,
                                FE_UPWARD,
                                FE_DOWNWARD,
                                FE_TOWARDZERO,
                                static_cast<int>(saved_),
                                static_cast<int>(saved_)};
        std::fesetround(rounding[static_cast<int>(change)]);
#endif
    }
    ~UnusualFpMode() {
#if defined(UNUSUAL_FP_MODE_MXCSR)
#if defined(__i386__)
        std::fesetround(saved_x87_);
#endif
        _mm_setcsr(saved_);
#elif defined(__arm__) && defined(__ARM_FP)
        __asm__ volatile("vmsr fpscr, %0" : : "r"(saved_) : "memory");
#elif defined(__aarch64__)
        __asm__ volatile("msr fpcr, %0" : : "r"(saved_) : "memory");
#else
        std::fesetround(static_cast<int>(saved_));
#endif
    }
    UnusualFpMode(const UnusualFpMode&) = delete;
    UnusualFpMode& operator=(const UnusualFpMode&) = delete;
    UnusualFpMode(UnusualFpMode&&) = delete;
    UnusualFpMode& operator=(UnusualFpMode&&) = delete;

    // The mode as it is now, without the exception flags.
    static std::uint64_t current() {
#if defined(UNUSUAL_FP_MODE_MXCSR)
        return _mm_getcsr() & ~0x3FU;
#elif defined(__arm__) && defined(__ARM_FP)
        unsigned value = 0;
        __asm__ volatile("vmrs %0, fpscr" : "=r"(value) : : "memory");
        return value & ~0xF800009FU;  // without the condition and exception flags
#elif defined(__aarch64__)
        std::uint64_t value = 0;
        __asm__ volatile("mrs %0, fpcr" : "=r"(value) : : "memory");
        return value;
#else
        return static_cast<std::uint64_t>(std::fegetround());
#endif
    }

  private:
#if defined(__i386__) && defined(UNUSUAL_FP_MODE_MXCSR)
    int saved_x87_ = FE_TONEAREST;
#endif
#if defined(__aarch64__)
    std::uint64_t saved_ = 0;
#else
    unsigned saved_ = 0;
#endif
};

#endif  // !defined(__wasm__)
