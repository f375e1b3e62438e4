// CPUID tells what the processor implements; XGETBV tells which register
// states the operating system saves on a context switch. A wide kernel may
// run only when both agree.
#include "cpu_x86.h"

#include <cpuid.h>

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

struct Features {
    bool avx2 = false;
    bool avx512f = false;
};

std::uint64_t read_xcr0() {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // The instruction form, not the intrinsic: the intrinsic would need this
    // file to be compiled for XSAVE, which the baseline does not have.
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0U));
    return (static_cast<std::uint64_t>(high) << 32U) | low;
}

Features detect() {
    Features found;
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return found;
    }
    const bool fma = (ecx & leaf1_ecx_fma) != 0;
    if ((ecx & leaf1_ecx_osxsave) == 0 || (ecx & leaf1_ecx_avx) == 0) {
        return found;
    }
    const std::uint64_t xcr0 = read_xcr0();
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) {
        return found;
    }
    found.avx2 = (xcr0 & xcr0_ymm_state) == xcr0_ymm_state && (ebx & leaf7_ebx_avx2) != 0;
    found.avx512f = found.avx2 && fma && (xcr0 & xcr0_zmm_state) == xcr0_zmm_state &&
                    (ebx & leaf7_ebx_avx512f) != 0;
    return found;
}

const Features& features() {
    static const Features detected = detect();
    return detected;
}

}  // namespace

bool cpu_has_avx2() { return features().avx2; }

bool cpu_has_avx512f() { return features().avx512f; }

}  // namespace detmath
