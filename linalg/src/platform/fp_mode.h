/* SPDX-License-Identifier: MIT */
// The floating-point mode the library computes in, whatever mode the
// calling thread left: round to nearest, subnormals kept (no flush to zero,
// no denormals-are-zero). A public entry point that does
// arithmetic holds a DefaultFpMode for the length of the call:
//
//   void vector_add_n(Vector* dst, const Vector* src, int count) {
//       const detmath::DefaultFpMode mode;
//       detmath::installed_kernels().add_n(dst, src, count);
//   }
//
// It tests the mode once and, only when that is not the default, switches
// to the default and restores the caller's mode when it goes out of scope,
// keeping the exception flags the call raised. On x86-64 and AArch64 the
// test is an addition whose result is known in the default mode (see
// in_default_rounding_and_flush): reading MXCSR costs more than a whole
// vector transform on some processors, and the mode register is read only
// when the addition shows a mode other than the default. The guarded arithmetic must
// happen in a call the compiler cannot look into or inline (a kernel
// table's function pointer, or a DETMATH_FP_NOINLINE function): the mode
// switches are compiler barriers for memory and calls, not for arithmetic
// on values in registers. A DETMATH_FP_NOINLINE function that only returns
// a value computed from its arguments is not enough by itself: the compiler
// sees that it reads and writes no memory and may move the call across the
// switches; its arguments and result pass through fp_ordered (below).
//
// x86-64 reads MXCSR, AArch64 FPCR; other targets the C rounding mode
// through <cfenv>. On WebAssembly there is no mode to change and the guard
// compiles to nothing.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#define DETMATH_FP_MODE_MXCSR 1
#include <emmintrin.h>
#elif defined(__aarch64__)
#define DETMATH_FP_MODE_FPCR 1
#include <arm_neon.h>
#elif defined(__wasm__)
#define DETMATH_FP_MODE_NONE 1
#else
#define DETMATH_FP_MODE_CFENV 1
#include <cfenv>
#endif

#if defined(__GNUC__)
#define DETMATH_FP_NOINLINE [[gnu::noinline]]
#elif defined(_MSC_VER)
#define DETMATH_FP_NOINLINE __declspec(noinline)
#else
#define DETMATH_FP_NOINLINE
#endif

namespace detmath {

#if defined(DETMATH_FP_MODE_MXCSR)

// MXCSR: bits 0-5 the exception flags, 6 denormals-are-zero, 7-12 the
// exception masks, 13-14 the rounding control, 15 flush-to-zero.
inline constexpr std::uint32_t mxcsr_flags = 0x003F;
inline constexpr std::uint32_t mxcsr_default_mode = 0x1F80;  // all masked, nearest

inline std::uint32_t read_fp_control() {
#if defined(_MSC_VER) && !defined(__clang__)
    return _mm_getcsr();
#else
    std::uint32_t value = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(value) : : "memory");
    return value;
#endif
}

inline void write_fp_control(std::uint32_t value) {
#if defined(_MSC_VER) && !defined(__clang__)
    _mm_setcsr(value);
#else
    __asm__ volatile("ldmxcsr %0" : : "m"(value) : "memory");
#endif
}

inline bool is_default_fp_mode(std::uint32_t control) {
    return (control & ~mxcsr_flags) == mxcsr_default_mode;
}

inline std::uint32_t default_fp_mode(std::uint32_t control) {
    return mxcsr_default_mode | (control & mxcsr_flags);
}

// The caller's mode with the flags raised since it was saved.
inline std::uint32_t restored_fp_mode(std::uint32_t saved, std::uint32_t now) {
    return saved | (now & mxcsr_flags);
}

#elif defined(DETMATH_FP_MODE_FPCR)

// FPCR: bit 0 FIZ and bit 1 AH (inputs flushed, alternate handling), 8-12
// and 15 the exception trap enables, 22-23 the rounding mode, 24 FZ. The
// exception flags live in FPSR, which is left alone.
inline constexpr std::uint64_t fpcr_mode_bits =
    (1U << 0) | (1U << 1) | (0x1FU << 8) | (1U << 15) | (3U << 22) | (1U << 24);

inline std::uint64_t read_fp_control() {
    std::uint64_t value = 0;
    __asm__ volatile("mrs %0, fpcr" : "=r"(value) : : "memory");
    return value;
}

inline void write_fp_control(std::uint64_t value) {
    __asm__ volatile("msr fpcr, %0" : : "r"(value) : "memory");
}

inline bool is_default_fp_mode(std::uint64_t control) { return (control & fpcr_mode_bits) == 0; }

inline std::uint64_t default_fp_mode(std::uint64_t control) { return control & ~fpcr_mode_bits; }

inline std::uint64_t restored_fp_mode(std::uint64_t saved, std::uint64_t /*now*/) { return saved; }

#elif defined(DETMATH_FP_MODE_CFENV)

inline int read_fp_control() { return std::fegetround(); }

inline void write_fp_control(int rounding) { std::fesetround(rounding); }

inline bool is_default_fp_mode(int rounding) { return rounding == FE_TONEAREST; }

inline int default_fp_mode(int /*rounding*/) { return FE_TONEAREST; }

inline int restored_fp_mode(int saved, int /*now*/) { return saved; }

#endif

#if defined(DETMATH_FP_MODE_NONE)

// Nothing to hold; the entry points' guards must not warn as unused.
struct [[maybe_unused]] DefaultFpMode {};

#else

#if defined(DETMATH_FP_MODE_MXCSR) || defined(DETMATH_FP_MODE_FPCR)

// The bit patterns of the mode test, lane by lane:
//   lane 0: 3 + 1 in units of the smallest subnormal is 4 units; flushing
//           subnormal operands (DAZ, FIZ) or results (FTZ, FZ) gives 0;
//   lane 1: 1 + 2^-24, a tie, rounds to 1 when rounding to nearest even and
//           to the next float up when rounding upward;
//   lane 2: -1 - 2^-24 rounds to -1, and to the next float down when
//           rounding downward;
//   lane 3: 1 + 1.5 * 2^-24 rounds up to 1 + 2^-23, and to 1 when rounding
//           toward zero (or downward).
// The same test as the public header's inline forms make. Aligned, so
// that the instructions can read the constants straight from memory.
alignas(16) inline constexpr std::uint32_t mode_test_first[4] = {0x00000003U, 0x3F800000U,
                                                                 0xBF800000U, 0x3F800000U};
alignas(16) inline constexpr std::uint32_t mode_test_second[4] = {0x00000001U, 0x33800000U,
                                                                  0xB3800000U, 0x33C00000U};
alignas(16) inline constexpr std::uint32_t mode_test_expected[4] = {0x00000004U, 0x3F800000U,
                                                                    0xBF800000U, 0x3F800001U};

// True when the calling thread rounds to nearest and keeps subnormal
// operands and results: one vector addition, a compare and a branch that
// the processor predicts. With GCC and Clang on x86-64 the load, the
// addition, the compare and the mask are one volatile asm statement (four
// instructions, the constants read from memory, written for both assembler
// dialects), which the compiler can neither fold in the default mode at
// build time nor move across earlier calls and accesses to memory;
// elsewhere an empty volatile asm hides the first operand for the same
// reasons. It raises the inexact and underflow flags, as the arithmetic of
// the operations does anyway. It cannot see the exception masks: a thread
// that unmasks an exception gets the trap its arithmetic raises.
inline bool in_default_rounding_and_flush() {
#if defined(DETMATH_FP_MODE_MXCSR) && defined(__GNUC__)
    __m128i lanes;
    int equal_bytes = 0;
#if defined(__AVX__)
    __asm__ volatile(
        "vmovdqa {%2, %0|%0, %2}\n\t"
        "vaddps {%3, %0, %0|%0, %0, %3}\n\t"
        "vpcmpeqd {%4, %0, %0|%0, %0, %4}\n\t"
        "vpmovmskb {%0, %1|%1, %0}"
        : "=&x"(lanes), "=r"(equal_bytes)
        : "m"(mode_test_first), "m"(mode_test_second), "m"(mode_test_expected)
        : "memory");
#else
    __asm__ volatile(
        "movdqa {%2, %0|%0, %2}\n\t"
        "addps {%3, %0|%0, %3}\n\t"
        "pcmpeqd {%4, %0|%0, %4}\n\t"
        "pmovmskb {%0, %1|%1, %0}"
        : "=&x"(lanes), "=r"(equal_bytes)
        : "m"(mode_test_first), "m"(mode_test_second), "m"(mode_test_expected)
        : "memory");
#endif
    return equal_bytes == 0xFFFF;
#elif defined(DETMATH_FP_MODE_MXCSR)
    __m128i first = _mm_load_si128(reinterpret_cast<const __m128i*>(mode_test_first));
    volatile __m128i hidden = first;
    first = hidden;
    const __m128 sum = _mm_add_ps(
        _mm_castsi128_ps(first),
        _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(mode_test_second))));
    const __m128i same =
        _mm_cmpeq_epi32(_mm_castps_si128(sum),
                        _mm_load_si128(reinterpret_cast<const __m128i*>(mode_test_expected)));
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    uint32x4_t first = vld1q_u32(mode_test_first);
    __asm__ volatile("" : "+w"(first) : : "memory");
    const float32x4_t sum =
        vaddq_f32(vreinterpretq_f32_u32(first), vreinterpretq_f32_u32(vld1q_u32(mode_test_second)));
    return vminvq_u32(vceqq_u32(vreinterpretq_u32_f32(sum), vld1q_u32(mode_test_expected))) != 0;
#endif
}

#endif

// Holds the default mode from its construction to its destruction.
class DefaultFpMode {
  public:
#if defined(DETMATH_FP_MODE_MXCSR) || defined(DETMATH_FP_MODE_FPCR)
    DefaultFpMode() {
        if (!in_default_rounding_and_flush()) [[unlikely]] {
            saved_ = read_fp_control();
            switched_ = !is_default_fp_mode(saved_);
            if (switched_) {
                write_fp_control(default_fp_mode(saved_));
            }
        }
    }
#else
    DefaultFpMode() : saved_(read_fp_control()), switched_(!is_default_fp_mode(saved_)) {
        if (switched_) [[unlikely]] {
            write_fp_control(default_fp_mode(saved_));
        }
    }
#endif
    ~DefaultFpMode() {
        if (switched_) [[unlikely]] {
            write_fp_control(restored_fp_mode(saved_, read_fp_control()));
        }
    }
    DefaultFpMode(const DefaultFpMode&) = delete;
    DefaultFpMode& operator=(const DefaultFpMode&) = delete;
    DefaultFpMode(DefaultFpMode&&) = delete;
    DefaultFpMode& operator=(DefaultFpMode&&) = delete;

  private:
    decltype(read_fp_control()) saved_{};
    bool switched_ = false;
};

#endif

// Runs call() in the default mode and returns what it returns. When the
// cheap test shows the thread in the default mode already, call() is all
// there is: a kernel called through the table as an entry point's last act
// becomes a jump, with no frame and no guard object kept across the call
// (on a transform those cost as much as the kernel). Otherwise call() runs
// while a DefaultFpMode holds; what it computes must then be out of the
// compiler's sight (a table's function pointer), as for any guarded call.
template <typename Call>
inline auto in_default_fp_mode(Call call) {
#if defined(DETMATH_FP_MODE_MXCSR) || defined(DETMATH_FP_MODE_FPCR)
    if (in_default_rounding_and_flush()) [[likely]] {
        return call();
    }
#endif
    const DefaultFpMode mode;
    return call();
}

// True when the calling thread is known to compute in the default mode
// without a switch; false sends the call through the guard. An entry point
// whose body the compiler may inline tests this first and runs the body
// directly; otherwise it holds a DefaultFpMode around a call that the
// compiler cannot look into, with the values passing through fp_ordered.
inline bool already_default_mode() {
#if defined(DETMATH_FP_MODE_MXCSR) || defined(DETMATH_FP_MODE_FPCR)
    return in_default_rounding_and_flush();
#elif defined(DETMATH_FP_MODE_NONE)
    return true;
#else
    return false;
#endif
}

// Returns its argument unchanged, but as the compiler must assume it
// changed here: a computation that uses it cannot begin before this point,
// nor one that produces it end after. Each is an empty volatile asm, and
// the compiler keeps volatile asm statements, the mode switches among
// them, in their order.
template <typename T>
inline T fp_ordered(T value) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__SSE2__))
    __asm__ volatile("" : "+x"(value));
#elif defined(__GNUC__) && defined(__aarch64__)
    __asm__ volatile("" : "+w"(value));
#elif defined(__GNUC__)
    __asm__ volatile("" : "+m"(value));
#else
    volatile T copy = value;
    value = copy;
#endif
    return value;
}

}  // namespace detmath
