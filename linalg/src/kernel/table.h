/* SPDX-License-Identifier: MIT */
// The operations that have an instruction-set-specific form (listed in
// kernel/operations.h), one table per instruction set. Each kernel file defines its table;
// kernel/dispatch.cpp is the only place that knows which tables exist, chooses one and installs it.
#pragma once

#include <detmath/linalg.h>
#include <detmath/mathf.h>
#include <detmath/quat.h>
#include <detmath/trig.h>

#include "kernel/operations.h"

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
    // One member per line of kernel/operations.h, with its entry point's
    // type. The trig arrays (trig/array_bodies.h): dst may be src, s or c
    // may be src. The scalar trig functions (trig/functions.h) run in the
    // default mode and give the same bits on every table, in the encoding
    // the instruction set runs fastest. The mathf arrays
    // (mathf/array_bodies.h): dst may be an input.
    // (A member's name cannot stand in parentheses.)
#define DETMATH_TABLE_MEMBER(member, entry_point, family) \
    decltype(&(::entry_point)) member;  // NOLINT(bugprone-macro-parentheses)
    DETMATH_KERNEL_OPERATIONS(DETMATH_TABLE_MEMBER)
#undef DETMATH_TABLE_MEMBER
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

// table_member<Table, &KernelTable::add_n> is a function with add_n's
// arguments and result that calls add_n of the table Table() returns.
template <const KernelTable& (*Table)(), auto Member, typename Result, typename... Args>
Result call_table_member(Args... args) {
    return (Table().*Member)(args...);
}

template <const KernelTable& (*Table)(), auto Member, typename Result, typename... Args>
constexpr auto table_member_for(Result (* /*member*/)(Args...)) {
    return call_table_member<Table, Member, Result, Args...>;
}

template <const KernelTable& (*Table)(), auto Member>
constexpr auto table_member = table_member_for<Table, Member>(KernelTable{}.*Member);

// The installed table's operation, as the entry points call it:
// in_default_mode<installed<&KernelTable::add_n>>(dst, src, count).
template <auto Member>
constexpr auto installed = table_member<installed_kernels, Member>;

}  // namespace detmath
