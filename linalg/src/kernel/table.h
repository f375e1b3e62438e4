/* SPDX-License-Identifier: MIT */
// The operations that have an instruction-set-specific form, one table per
// instruction set. Each kernel file defines its table; kernel/dispatch.cpp is the
// only place that knows which tables exist, chooses one and installs it.
#pragma once

#include <detmath/linalg.h>
#include <detmath/quat.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <span>

namespace detmath {

// Every NaN that an arithmetic operation of the library produces has these
// bits, on every path and every architecture, whichever NaN the hardware
// made: the sign and payload it would keep differ between processors.
inline constexpr std::uint32_t canonical_nan = 0x7FC00000U;

inline float canonical(float x) {
    return x != x ? std::bit_cast<float>(canonical_nan) : x;  // NOLINT(misc-redundant-expression)
}

// From this many elements on, the three-operand add and subtract kernels of
// the wide instruction sets write the destination with non-temporal stores:
// three arrays of this size no longer fit in the caches, and writing around
// them saves reading each destination line before it is overwritten.
inline constexpr int streaming_min_count = 1 << 20;

struct KernelTable {
    const char* name;
    // Whether the running CPU and operating system can execute this table.
    bool (*supported)();
    void (*add_n)(Vector* dst, const Vector* src, int count);
    void (*add3_n)(Vector* dst, const Vector* a, const Vector* b, int count);
    void (*sub_n)(Vector* dst, const Vector* src, int count);
    void (*sub3_n)(Vector* dst, const Vector* a, const Vector* b, int count);
    void (*transform)(Vector* dst, const Vector* src, const Matrix* m);
    void (*transform_n)(Vector* vecs, int count, const Matrix* m);
    void (*multiply)(Matrix* dst, const Matrix* a, const Matrix* b);
    void (*multiply_by_n)(Matrix* ms, int count, const Matrix* n);
    void (*scale_n)(Vector* vecs, int count, float s);
    void (*dot3_n)(float* dst, const Vector* a, const Vector* b, int count);
    void (*cross3_n)(Vector* dst, const Vector* a, const Vector* b, int count);
    void (*normalize3_n)(Vector* vecs, int count);
    void (*quat_rotate_n)(Vector* vecs, int count, const Quat* q);
    int (*inverse)(Matrix* dst, const Matrix* m);
    // The trig arrays (trig/array_bodies.h): dst may be src, s or c may be src.
    void (*sin_n)(float* dst, const float* src, int count);
    void (*cos_n)(float* dst, const float* src, int count);
    void (*sincos_n)(float* s, float* c, const float* src, int count);
    // The scalar trig functions in the default mode (trig/scalar.h): the
    // same bits on every table, in the encoding the instruction set runs
    // fastest.
    float (*sin)(float x);
    float (*cos)(float x);
    void (*sincos)(float x, float* s, float* c);
    float (*tan)(float x);
    // The exponentials, logarithms and powers over arrays
    // (mathf/array_bodies.h): dst may be an input.
    void (*mathf_exp_n)(float* dst, const float* src, int count);
    void (*mathf_exp2_n)(float* dst, const float* src, int count);
    void (*mathf_log_n)(float* dst, const float* src, int count);
    void (*mathf_log2_n)(float* dst, const float* src, int count);
    void (*mathf_tanh_n)(float* dst, const float* src, int count);
    void (*mathf_pow_n)(float* dst, const float* x, const float* y, int count);
};

// Every table compiled into this build, narrowest first. The scalar table is
// always first and always supported.
std::span<const KernelTable* const> kernel_tables();

// The table the build's instruction sets and the running CPU call for: the
// widest supported one. Computed anew on every call; the entry points reach
// it through installed_kernels().
const KernelTable& choose_kernels();

// The table every public entry point calls through, defined in kernel/dispatch.cpp.
// Until the first call it holds resolvers that install choose_kernels()'s
// table here and forward to it. The tables are constant from load time on,
// so publishing a pointer to one needs no ordering.
extern constinit std::atomic<const KernelTable*> installed_table;

inline const KernelTable& installed_kernels() {
    return *installed_table.load(std::memory_order_relaxed);
}

}  // namespace detmath
