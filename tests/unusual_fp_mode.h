// SPDX-License-Identifier: MIT
// The floating-point mode a test sets to show that the library does not
// depend on the caller's.
#pragma once

// WebAssembly has no rounding modes and no flush to zero: nothing to set.
#if !defined(__wasm__)

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#include <cfenv>
#include <cstdint>

// Round upward and flush subnormals to zero, in the calling thread, until
// destroyed: what a program linked with -ffast-math or one that calls
// fesetround leaves behind.
class UnusualFpMode {
  public:
    UnusualFpMode() {
#if defined(__x86_64__) || defined(_M_X64)
        saved_ = _mm_getcsr();
        // Round up (13-14 = 10), flush to zero (15), denormals are zero (6),
        // the exception flags cleared.
        _mm_setcsr((saved_ & ~0xE03FU) | 0x8000U | 0x4000U | 0x0040U);
#elif defined(__aarch64__)
        __asm__ volatile("mrs %0, fpcr" : "=r"(saved_) : : "memory");
        // Round towards plus infinity (22-23 = 01) and flush to zero (24).
        const std::uint64_t unusual = (saved_ & ~(std::uint64_t{3} << 22U)) |
                                      (std::uint64_t{1} << 22U) | (std::uint64_t{1} << 24U);
        __asm__ volatile("msr fpcr, %0" : : "r"(unusual) : "memory");
#else
        saved_ = static_cast<unsigned>(std::fegetround());
        std::fesetround(FE_UPWARD);
#endif
    }
    ~UnusualFpMode() {
#if defined(__x86_64__) || defined(_M_X64)
        _mm_setcsr(saved_);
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
#if defined(__x86_64__) || defined(_M_X64)
        return _mm_getcsr() & ~0x3FU;
#elif defined(__aarch64__)
        std::uint64_t value = 0;
        __asm__ volatile("mrs %0, fpcr" : "=r"(value) : : "memory");
        return value;
#else
        return static_cast<std::uint64_t>(std::fegetround());
#endif
    }

  private:
#if defined(__aarch64__)
    std::uint64_t saved_ = 0;
#else
    unsigned saved_ = 0;
#endif
};

#endif  // !defined(__wasm__)
