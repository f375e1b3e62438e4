// SPDX-License-Identifier: MIT
// The one place that knows which instruction sets this build contains. It
// chooses the widest one the running CPU supports, or the one the
// environment variable DETMATH_KERNELS names when that one is compiled in
// and supported, and installs its table for the public entry points,
// through one atomic pointer and no lock: the choice comes out the same
// every time, so threads that race to make it store the same pointer, and
// a process that forks in the middle leaves nothing half done in the child.
#include "kernel/table.h"

#include <cstdlib>
#include <cstring>

namespace detmath {

// One line per instruction set; CMake defines DETMATH_HAVE_<SET> for each
// file it compiles.
// clang-format off
namespace scalar { extern const KernelTable kernels; }
namespace sse2 { extern const KernelTable kernels; }
namespace neon { extern const KernelTable kernels; }
namespace avx2 { extern const KernelTable kernels; }
namespace avx512 { extern const KernelTable kernels; }
namespace wasm_simd128 { extern const KernelTable kernels; }
// clang-format on

namespace {

constexpr const KernelTable* compiled_tables[] = {
    &scalar::kernels,
#if defined(DETMATH_HAVE_SSE2)
    &sse2::kernels,
#endif
#if defined(DETMATH_HAVE_NEON)
    &neon::kernels,
#endif
#if defined(DETMATH_HAVE_AVX2)
    &avx2::kernels,
#endif
#if defined(DETMATH_HAVE_AVX512)
    &avx512::kernels,
#endif
#if defined(DETMATH_HAVE_WASM_SIMD128)
    &wasm_simd128::kernels,
#endif
};

const KernelTable& install() {
    const KernelTable& chosen = choose_kernels();
    installed_table.store(&chosen, std::memory_order_relaxed);
    return chosen;
}

// The first call of any operation installs the chosen table and forwards
// its arguments to the chosen kernel, and its result back.
template <auto Member, typename Result, typename... Args>
Result first_call_of(Args... args) {
    return (install().*Member)(args...);
}

template <auto Member, typename Result, typename... Args>
constexpr auto first_call_for(Result (* /*member*/)(Args...)) {
    return first_call_of<Member, Result, Args...>;
}

// Result and Args come from the table's member.
template <auto Member>
constexpr auto first_call = first_call_for<Member>(KernelTable{}.*Member);

bool first_call_supported() { return true; }

constexpr KernelTable first_call_table = {
    .name = "first call",
    .supported = first_call_supported,
    .add_n = first_call<&KernelTable::add_n>,
    .add3_n = first_call<&KernelTable::add3_n>,
    .sub_n = first_call<&KernelTable::sub_n>,
    .sub3_n = first_call<&KernelTable::sub3_n>,
    .transform = first_call<&KernelTable::transform>,
    .transform_n = first_call<&KernelTable::transform_n>,
    .multiply = first_call<&KernelTable::multiply>,
    .multiply_by_n = first_call<&KernelTable::multiply_by_n>,
    .scale_n = first_call<&KernelTable::scale_n>,
    .dot3_n = first_call<&KernelTable::dot3_n>,
    .cross3_n = first_call<&KernelTable::cross3_n>,
    .normalize3_n = first_call<&KernelTable::normalize3_n>,
    .quat_rotate_n = first_call<&KernelTable::quat_rotate_n>,
    .inverse = first_call<&KernelTable::inverse>,
    .sin_n = first_call<&KernelTable::sin_n>,
    .cos_n = first_call<&KernelTable::cos_n>,
    .sincos_n = first_call<&KernelTable::sincos_n>,
    .sin = first_call<&KernelTable::sin>,
    .cos = first_call<&KernelTable::cos>,
    .sincos = first_call<&KernelTable::sincos>,
    .tan = first_call<&KernelTable::tan>,
    .mathf_exp_n = first_call<&KernelTable::mathf_exp_n>,
    .mathf_exp2_n = first_call<&KernelTable::mathf_exp2_n>,
    .mathf_log_n = first_call<&KernelTable::mathf_log_n>,
    .mathf_log2_n = first_call<&KernelTable::mathf_log2_n>,
    .mathf_tanh_n = first_call<&KernelTable::mathf_tanh_n>,
    .mathf_pow_n = first_call<&KernelTable::mathf_pow_n>,
};

}  // namespace

constinit std::atomic<const KernelTable*> installed_table{&first_call_table};

std::span<const KernelTable* const> kernel_tables() { return compiled_tables; }

const KernelTable& choose_kernels() {
    const KernelTable* widest = compiled_tables[0];
    for (const KernelTable* table : compiled_tables) {
        if (table->supported()) {
            widest = table;
        }
    }
    // Read here only, so once per process: the choice is installed after.
    const char* requested = std::getenv("DETMATH_KERNELS");  // NOLINT(concurrency-mt-unsafe)
    if (requested != nullptr) {
        for (const KernelTable* table : compiled_tables) {
            if (std::strcmp(table->name, requested) == 0 && table->supported()) {
                return *table;
            }
        }
    }
    return *widest;
}

}  // namespace detmath

extern "C" const char* linalg_kernels(void) {
    const detmath::KernelTable* table = &detmath::installed_kernels();
    if (table == &detmath::first_call_table) {
        table = &detmath::install();
    }
    return table->name;
}
