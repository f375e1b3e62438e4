// The one place that knows which instruction sets this build contains and
// picks the widest one the running CPU supports.
#include "kernels.h"

#include <array>

namespace detmath {

extern const KernelTable kernels_scalar;
#if defined(DETMATH_HAVE_SSE2)
extern const KernelTable kernels_sse2;
#endif
#if defined(DETMATH_HAVE_NEON)
extern const KernelTable kernels_neon;
#endif
#if defined(DETMATH_HAVE_AVX2)
extern const KernelTable kernels_avx2;
#endif
#if defined(DETMATH_HAVE_AVX512)
extern const KernelTable kernels_avx512;
#endif

namespace {

// The order matters: choose_widest keeps the last supported entry, so tables run from narrowest to
// widest. The scalar entry is unconditional, which keeps the array from being empty.
constexpr std::array compiled_tables = {
    &kernels_scalar,
#if defined(DETMATH_HAVE_SSE2)
    &kernels_sse2,
#endif
#if defined(DETMATH_HAVE_NEON)
    &kernels_neon,
#endif
#if defined(DETMATH_HAVE_AVX2)
    &kernels_avx2,
#endif
#if defined(DETMATH_HAVE_AVX512)
    &kernels_avx512,
#endif
};

const KernelTable& choose_widest() {
    // The scalar table is the answer if no other check passes. With AVX2 supported but AVX-512
    // not, the loop ends on the AVX2 table.
    const KernelTable* chosen = compiled_tables.front();
    for (const KernelTable* table : compiled_tables) {
        if (table->supported()) {
            chosen = table;
        }
    }
    return *chosen;
}

}  // namespace

std::span<const KernelTable* const> kernel_tables() { return compiled_tables; }

const KernelTable& active_kernels() {
    // Initialised once, on the first call, even when threads race to it; later calls reuse the
    // same table.
    static const KernelTable& chosen = choose_widest();
    return chosen;
}

}  // namespace detmath
