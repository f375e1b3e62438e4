// SPDX-License-Identifier: MIT
// CPUID tells what the processor implements; XGETBV tells which register
// states the operating system saves on a context switch. A wide kernel may
// run only when both agree.
#include "isa/x86_cpu.h"

#include <cpuid.h>

#include <atomic>
#include <cstdint>

namespace detmath {
namespace {

constexpr unsigned leaf1_ecx_fma = 1U << 12;
constexpr unsigned leaf1_ecx_osxsave = 1U << 27;
constexpr unsigned leaf1_ecx_avx = 1U << 28;
constexpr unsigned leaf7_ebx_avx2 = 1U << 5;
constexpr unsigned leaf7_ebx_avx512f = 1U << 16;

// XCR0 bits: SSE and AVX state; then opmask, upper halves of zmm0-15, zmm16-31.
constexpr std::uint64_t xcr0_ymm_state = 0x06;
constexpr std::uint64_t xcr0_zmm_state = 0xE6;

// The features found, as bits; `detected` marks a word that holds them.
constexpr unsigned detected = 1U << 0;
constexpr unsigned has_avx2 = 1U << 1;
constexpr unsigned has_avx512f = 1U << 2;

std::uint64_t read_xcr0() {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // The instruction form, not the intrinsic: the intrinsic would need this
    // file to be compiled for XSAVE, which the baseline does not have.
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0U));
    return (static_cast<std::uint64_t>(high) << 32U) | low;
}

// Each leaf once: 0 for the highest leaf, 1 and 7.
unsigned detect() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    // An int in some compilers' headers, unsigned in others.
    const auto highest_leaf = static_cast<unsigned>(__get_cpuid_max(0U, nullptr));
    if (highest_leaf < 7) {
        return detected;
    }
    __cpuid(1, eax, ebx, ecx, edx);
    const bool fma = (ecx & leaf1_ecx_fma) != 0;
    if ((ecx & leaf1_ecx_osxsave) == 0 || (ecx & leaf1_ecx_avx) == 0) {
        return detected;
    }
    const std::uint64_t xcr0 = read_xcr0();
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    unsigned found = detected;
    if ((xcr0 & xcr0_ymm_state) == xcr0_ymm_state && (ebx & leaf7_ebx_avx2) != 0) {
        found |= has_avx2;
        if (fma && (xcr0 & xcr0_zmm_state) == xcr0_zmm_state && (ebx & leaf7_ebx_avx512f) != 0) {
            found |= has_avx512f;
        }
    }
    return found;
}

// Detected on first use and kept, without a lock: threads that race store
// the same word.
constinit std::atomic<unsigned> features_found{0};

unsigned features() {
    unsigned found = features_found.load(std::memory_order_relaxed);
    if (found == 0) {
        found = detect();
        features_found.store(found, std::memory_order_relaxed);
    }
    return found;
}

}  // namespace

bool cpu_has_avx2() { return (features() & has_avx2) != 0; }

bool cpu_has_avx512f() { return (features() & has_avx512f) != 0; }

}  // namespace detmath
