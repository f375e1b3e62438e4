// The scalar array forms of the sine and cosine, and the one place that
// picks the trig kernels: those of the vector kernel set in use, so that
// DETMATH_KERNELS and the CPU choose both alike.
#include "kernels.h"
#include "trig.h"

#include <array>
#include <atomic>
#include <cstring>

namespace detmath::trig {

namespace scalar {
namespace {

void sin_n(float* dst, const float* src, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = sin(src[i]);
    }
}

void cos_n(float* dst, const float* src, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = cos(src[i]);
    }
}

void sincos_n(float* s, float* c, const float* src, int count) {
    for (int i = 0; i < count; ++i) {
        float sine = 0.0F;
        float cosine = 0.0F;
        sincos(src[i], &sine, &cosine);  // src[i] is read before s[i] or c[i] is written
        s[i] = sine;
        c[i] = cosine;
    }
}

}  // namespace
}  // namespace scalar

const TrigKernels trig_kernels_scalar = {
    .name = "scalar",
    .sin_n = scalar::sin_n,
    .cos_n = scalar::cos_n,
    .sincos_n = scalar::sincos_n,
};

#if defined(DETMATH_HAVE_SSE2)
extern const TrigKernels trig_kernels_sse2;
#endif
#if defined(DETMATH_HAVE_NEON)
extern const TrigKernels trig_kernels_neon;
#endif
#if defined(DETMATH_HAVE_AVX2)
extern const TrigKernels trig_kernels_avx2;
#endif
#if defined(DETMATH_HAVE_AVX512)
extern const TrigKernels trig_kernels_avx512;
#endif

namespace {

constexpr std::array compiled_trig_tables = {
    &trig_kernels_scalar,
#if defined(DETMATH_HAVE_SSE2)
    &trig_kernels_sse2,
#endif
#if defined(DETMATH_HAVE_NEON)
    &trig_kernels_neon,
#endif
#if defined(DETMATH_HAVE_AVX2)
    &trig_kernels_avx2,
#endif
#if defined(DETMATH_HAVE_AVX512)
    &trig_kernels_avx512,
#endif
};

// The choice is the same every time it is made, so threads that race on the
// first call all store the same pointer; no lock.
constinit std::atomic<const TrigKernels*> chosen_trig{nullptr};

const TrigKernels& choose() {
    const char* vector_set = active_kernels().name;
    for (const TrigKernels* table : compiled_trig_tables) {
        if (std::strcmp(table->name, vector_set) == 0) {
            return *table;
        }
    }
    return trig_kernels_scalar;
}

}  // namespace

std::span<const TrigKernels* const> trig_kernel_tables() { return compiled_trig_tables; }

const TrigKernels& active_trig_kernels() {
    const TrigKernels* table = chosen_trig.load(std::memory_order_acquire);
    if (table == nullptr) {
        table = &choose();
        chosen_trig.store(table, std::memory_order_release);
    }
    return *table;
}

}  // namespace detmath::trig
