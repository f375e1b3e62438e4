/* SPDX-License-Identifier: MIT */
// Every array operation written once, over the operations type of an
// instruction set. The bodies own the loop shape: the overlap check, the
// peel that aligns the destination, the unrolled steps, whole registers and
// the tail. The operations type owns nothing but instructions:
//
//   Reg                      the register type
//   vectors                  Vectors (or matrix groups) per register
//   One                      the operations type for one Vector per register
//   load(p), store(p, r)     a whole register, unaligned
//   zero()                   +0 in every lane
//   add, sub, mul            lane by lane, each rounded on its own, never fused
//   canonical(r)             every NaN lane replaced by the quiet NaN 0x7FC00000
//   any_nan(a, b)            whether a lane of a or b is a NaN
//   NanLanes, nan_lanes(a, b), either(m, n), any_lane(m)
//                            (optional) a mask of the lanes where a or b is
//                            a NaN, two masks merged, whether one has a lane
//   nan_max(a, b)            (without nan_lanes) lane by lane the larger, or
//                            a NaN where either is one; no exception for a
//                            quiet NaN
//   broadcast_lane<L>(r)     lane L of each 128-bit block across that block
//   broadcast_group(p)       the four floats at p in every 128-bit block
//   broadcast_float(p)       (One only) the float at p in every lane
//   stream(p, r), stream_fence()   (optional) stores around the caches
//   Doubles                  the operations type of double-precision lanes
//                            that the sine and cosine arrays run on
//                            (trig/array_bodies.h)
//
// Each instruction-set file instantiates the bodies with its own type, so
// the symbols (detmath::add_n<detmath::x86::Ops256<detmath::avx2::...>>)
// say which path ran.
#pragma once

#include "kernel/table.h"
#include "platform/attributes.h"
#include "trig/array_bodies.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace detmath {

// Registers loaded before the first store of an unrolled step: the core
// then need not check each load against the stores just before it.
inline constexpr int registers_per_step = 4;

namespace body {

inline std::uintptr_t address_of(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Whether dst starts inside the `bytes` bytes at src but not at src itself.
// An operand that starts at or after the destination is only ever read
// before the same or a later element is stored, so loading a whole step
// first gives the element-in-turn result; one that starts before it does
// not. (Unsigned differences: one subtraction and one comparison.)
inline bool writes_ahead_of(const void* dst, const void* src, std::size_t bytes) {
    return address_of(dst) - address_of(src) - 1 < bytes - 1;
}

// Whether [lhs, lhs + lhs_bytes) and [rhs, rhs + rhs_bytes) share a byte.
inline bool overlap(const void* lhs, std::size_t lhs_bytes, const void* rhs,
                    std::size_t rhs_bytes) {
    return address_of(lhs) - address_of(rhs) + (lhs_bytes - 1) < lhs_bytes + rhs_bytes - 1;
}

inline std::size_t bytes_of(int count, std::size_t element) {
    return static_cast<std::size_t>(count) * element;
}

// Short arrays are not peeled: below this many vectors the leading single
// vectors cost more than the cache-line splits they save.
inline constexpr int peel_min_count = 64;

// How many leading vectors of an array of `count` to do one at a time so
// that the rest of dst starts on a register boundary, and every wide store
// stays within one cache line. None when dst is not even 16-byte aligned,
// when a register holds one vector, or when the array is short.
template <typename Ops>
int vectors_before_alignment(const Vector* dst, int count) {
    constexpr std::uintptr_t register_bytes = sizeof(typename Ops::Reg);
    const std::uintptr_t address = address_of(dst);
    if (count < peel_min_count || address % sizeof(Vector) != 0) {
        return 0;
    }
    return static_cast<int>((register_bytes - address % register_bytes) % register_bytes /
                            sizeof(Vector));
}

// NaN results are rare, so the wide loops do not make them canonical as
// they go: they note their results in a NanSeen, and a block of the array
// that has seen a NaN makes the NaNs of what it stored canonical in one
// more pass (make_stored_nans_canonical); the blocks after it then make
// each result canonical in its register (watched_blocks). The watch costs
// one operation per result register, where a test and a branch per step
// cost more (docs/performance.md gives the figures). The pass is exact
// because what those loops store is only results, and a result that is
// not a NaN does not depend on which NaN an operand held.
//
// Where a compare tests two registers for NaN lanes at once (x86: nan_lanes)
// the masks are merged; elsewhere the results are folded with nan_max, the
// larger lane or a NaN where either lane is one, which raises nothing for
// the quiet NaNs that arithmetic makes (a sum, used before, overflowed and
// made inf - inf of the caller's large results, raising what the
// operation's own arithmetic did not).
template <typename Ops>
constexpr bool has_nan_lanes = requires(typename Ops::Reg r) {
    Ops::any_lane(Ops::either(Ops::nan_lanes(r, r), Ops::nan_lanes(r, r)));
};

template <typename Ops, bool Masks = has_nan_lanes<Ops>>
struct NanSeen {
    using Reg = typename Ops::Reg;
    typename Ops::NanLanes seen{};

    template <int N>
    DETMATH_ALWAYS_INLINE void note(const Reg (&results)[N]) {
        typename Ops::NanLanes lanes = Ops::nan_lanes(results[0], results[N > 1 ? 1 : 0]);
        for (int r = 2; r < N; r += 2) {
            lanes = Ops::either(lanes, Ops::nan_lanes(results[r], results[r + 1 < N ? r + 1 : r]));
        }
        seen = Ops::either(seen, lanes);
    }
    DETMATH_ALWAYS_INLINE void note(Reg result) {
        seen = Ops::either(seen, Ops::nan_lanes(result, result));
    }
    DETMATH_ALWAYS_INLINE bool any() const { return Ops::any_lane(seen); }
};

template <typename Ops>
struct NanSeen<Ops, false> {
    using Reg = typename Ops::Reg;
    Reg seen = Ops::zero();

    template <int N>
    DETMATH_ALWAYS_INLINE void note(const Reg (&results)[N]) {
        Reg folded = results[0];
        for (int r = 1; r < N; ++r) {
            folded = Ops::nan_max(folded, results[r]);
        }
        seen = Ops::nan_max(seen, folded);
    }
    DETMATH_ALWAYS_INLINE void note(Reg result) { seen = Ops::nan_max(seen, result); }
    DETMATH_ALWAYS_INLINE bool any() const { return Ops::any_nan(seen, seen); }
};

// Every NaN among the `vectors` groups of four floats at p made canonical.
template <typename Ops>
void make_stored_nans_canonical(float* p, std::size_t vectors) {
    using One = typename Ops::One;
    constexpr std::size_t floats_per_register = 4 * Ops::vectors;
    const std::size_t floats = 4 * vectors;
    std::size_t f = 0;
    for (; floats - f >= floats_per_register; f += floats_per_register) {
        Ops::store(p + f, Ops::canonical(Ops::load(p + f)));
    }
    for (; f < floats; f += 4) {
        One::store(p + f, One::canonical(One::load(p + f)));
    }
}

// The wide loops look at their NaN watch after a first block of this many
// elements (vectors or matrices), then after blocks twice as long each
// time, up to watch_block_max: an array whose every result is a NaN
// repairs a short block only, and a long ordinary one looks a few times.
inline constexpr int watch_block_min = 32;
inline constexpr int watch_block_max = 4096;

// Arrays of at most this many elements are one block, without the loop
// around the blocks. The three-operand kernels also skip the watch there:
// every result is made canonical in its register, which on so few costs
// less than the watch's test (Short::canonical). The others watch and
// repair (Short::watched): the transform and the product keep the pipes
// full with their arithmetic (measured at 16 vectors, 11-26% slower made
// canonical), and the in-place add and subtract, called again on the same
// array, would wait on the compare and the blend between a result and
// its next use (measured at 16 vectors, 12-50% slower); the in-place
// multiply-add and offset watch for the same reason.
inline constexpr int short_array_max = 32;
enum class Short { canonical, watched };

// The short form of the three-operand kernels: canonical, unless the
// operations type says that its canonical() costs more than a compare and
// a select (Ops::canonical_is_costly).
template <typename Ops>
constexpr Short short_three_operand_form() {
    if constexpr (requires { requires Ops::canonical_is_costly; }) {
        return Short::watched;
    } else {
        return Short::canonical;
    }
}

// The wide loop over [from, to), run(from, to, canonical, nans), in blocks
// (watch_block_min above). A block stores its results as computed and
// notes them in nans (canonical is std::false_type); when a block has
// seen a NaN, repair(from, to) makes the NaNs it stored canonical, and the
// rest of the array runs with every result made canonical in its register
// before it is stored (canonical is std::true_type). An array whose
// results are all NaN or infinite is then stored once, not stored and
// repaired. Both forms store the same bits. Arrays of at most
// short_array_max elements are one block (Short above).
//
// An operations type that declares watch_whole_array (WebAssembly, whose
// module's size its users pay first) watches the whole array as one block
// of any length, repaired whole if it saw a NaN: one form of each loop
// instead of two, and no loop around the blocks; the same bits.
template <typename Ops, Short ShortForm, typename Run, typename Repair>
DETMATH_ALWAYS_INLINE void watched_blocks(int from, int to, Run run, Repair repair) {
    NanSeen<Ops> nans;
    if constexpr (requires { requires Ops::watch_whole_array; }) {
        run(from, to, std::false_type{}, nans);
        if (nans.any()) [[unlikely]] {
            repair(from, to);
        }
    } else {
        if (to - from <= short_array_max) {
            if constexpr (ShortForm == Short::canonical) {
                run(from, to, std::true_type{}, nans);
            } else {
                run(from, to, std::false_type{}, nans);
                if (nans.any()) [[unlikely]] {
                    repair(from, to);
                }
            }
            return;
        }
        int block = watch_block_min;
        while (from < to) {
            const int block_end = to - from > block ? from + block : to;
            run(from, block_end, std::false_type{}, nans);
            if (nans.any()) [[unlikely]] {
                repair(from, block_end);
                if (block_end < to) {
                    run(block_end, to, std::true_type{}, nans);
                }
                return;
            }
            from = block_end;
            block = block < watch_block_max ? 2 * block : block;
        }
    }
}

// The results of a step as the loops store them: noted in nans under the
// watch, or each made canonical in its register once the watch has seen a
// NaN.
template <typename Ops, bool Canonical, int N>
DETMATH_ALWAYS_INLINE void watch_or_canonical(typename Ops::Reg (&results)[N], NanSeen<Ops>& nans) {
    if constexpr (Canonical) {
        for (typename Ops::Reg& result : results) {
            result = Ops::canonical(result);
        }
    } else {
        nans.note(results);
    }
}

struct Add {
    template <typename Ops>
    static typename Ops::Reg apply(typename Ops::Reg lhs, typename Ops::Reg rhs) {
        return Ops::add(lhs, rhs);
    }
};

struct Sub {
    template <typename Ops>
    static typename Ops::Reg apply(typename Ops::Reg lhs, typename Ops::Reg rhs) {
        return Ops::sub(lhs, rhs);
    }
};

// How the wide loops of an element-wise operation make its NaNs canonical.
// An Op whose results are canonical already (it builds them from compares
// and copies) declares canonical_results and needs nothing; one that asks
// for quiet_nan_watch must not have its results summed by the watch (the
// sums may overflow, or meet infinities of opposite signs, and raise what
// the operation itself does not), so without a compare for NaN lanes its
// loops make each result register canonical as they go.
enum class NanWork { none, watch, in_loop };

template <typename Ops, typename Op>
constexpr NanWork nan_work_for() {
    if constexpr (requires { Op::canonical_results; }) {
        return NanWork::none;
    } else if constexpr (has_nan_lanes<Ops> || !requires { Op::quiet_nan_watch; }) {
        return NanWork::watch;
    } else {
        return NanWork::in_loop;
    }
}

// A step's results as the wide loops of Op store them: as computed where
// they are canonical already (NanWork::none), each made canonical in its
// register where Op asks for that (NanWork::in_loop), and otherwise under
// the watch or, once it has seen a NaN, made canonical (watch_or_canonical).
template <typename Ops, typename Op, bool Canonical, int N>
DETMATH_ALWAYS_INLINE void results_as_stored([[maybe_unused]] typename Ops::Reg (&results)[N],
                                             [[maybe_unused]] NanSeen<Ops>& nans) {
    constexpr NanWork nan_work = nan_work_for<Ops, Op>();
    if constexpr (nan_work == NanWork::in_loop) {
        watch_or_canonical<Ops, true>(results, nans);
    } else if constexpr (nan_work == NanWork::watch) {
        watch_or_canonical<Ops, Canonical>(results, nans);
    }
}

// dst[i] = first[i] op second[i] for i in [from, to), one vector at a time:
// the element-in-turn order, whatever the arrays overlap.
template <typename Ops, typename Op>
void elementwise_in_turn(Vector* dst, const Vector* first, const Vector* second, int from, int to,
                         const Op& op = Op{}) {
    using One = typename Ops::One;
    for (int i = from; i < to; ++i) {
        const typename One::Reg result =
            op.template apply<One>(One::load(&first[i].x), One::load(&second[i].x));
        if constexpr (nan_work_for<Ops, Op>() == NanWork::none) {
            One::store(&dst[i].x, result);
        } else {
            One::store(&dst[i].x, One::canonical(result));
        }
    }
}

// Where whole blocks of `block` vectors from i on end: at most count, so
// that no index passes it (i + block never overflows inside the loops that
// stop there), and one bound for the loop to compare with.
DETMATH_ALWAYS_INLINE int end_of_blocks(int i, int count, int block) {
    return i + (count - i) / block * block;
}

// Whole unrolled steps from i on, each register stored by Store (plain or
// streaming); returns where the steps ended.
template <typename Ops, typename Op, bool Stream, bool Canonical>
DETMATH_ALWAYS_INLINE int elementwise_steps(Vector* dst, const Vector* first, const Vector* second,
                                            int i, int count, NanSeen<Ops>& nans,
                                            const Op& op = Op{}) {
    constexpr int step = registers_per_step * Ops::vectors;
    const int end = end_of_blocks(i, count, step);
    for (; i < end; i += step) {
        typename Ops::Reg results[registers_per_step];
        for (int r = 0; r < registers_per_step; ++r) {
            const int at = i + r * Ops::vectors;
            results[r] = op.template apply<Ops>(Ops::load(&first[at].x), Ops::load(&second[at].x));
        }
        results_as_stored<Ops, Op, Canonical>(results, nans);
        for (int r = 0; r < registers_per_step; ++r) {
            float* out = &dst[i + r * Ops::vectors].x;
            if constexpr (Stream) {
                Ops::stream(out, results[r]);
            } else {
                Ops::store(out, results[r]);
            }
        }
    }
    return i;
}

// Whole steps, then whole registers, over [i, end), end a whole number of
// registers from i.
template <typename Ops, typename Op, bool Stream, bool Canonical>
DETMATH_ALWAYS_INLINE void elementwise_registers(Vector* dst, const Vector* first,
                                                 const Vector* second, int i, int end,
                                                 NanSeen<Ops>& nans, const Op& op) {
    i = elementwise_steps<Ops, Op, Stream, Canonical>(dst, first, second, i, end, nans, op);
    for (; i < end; i += Ops::vectors) {
        typename Ops::Reg result[1] = {
            op.template apply<Ops>(Ops::load(&first[i].x), Ops::load(&second[i].x))};
        results_as_stored<Ops, Op, Canonical>(result, nans);
        Ops::store(&dst[i].x, result[0]);
    }
}

template <typename Ops>
constexpr bool can_stream = requires(float* out, typename Ops::Reg r) {
    Ops::stream(out, r);
    Ops::stream_fence();
};

// dst[i] = first[i] op second[i]. Disjoint arrays, and a destination that is
// one of the operands, take the wide path; a destination that starts inside
// an operand after its first element goes element by element. Where Op
// is under the watch (NanWork), the loop runs in watched blocks, arrays of
// up to short_array_max in ShortForm; otherwise in one run, unwatched.
template <typename Ops, typename Op, bool MayStream, Short ShortForm = Short::watched>
DETMATH_ALWAYS_INLINE void elementwise(Vector* dst, const Vector* first, const Vector* second,
                                       int count, const Op& op = Op{}) {
    constexpr NanWork nan_work = nan_work_for<Ops, Op>();
    if (count <= 0) {
        return;
    }
    const std::size_t bytes = bytes_of(count, sizeof(Vector));
    if (writes_ahead_of(dst, first, bytes) || writes_ahead_of(dst, second, bytes)) [[unlikely]] {
        elementwise_in_turn<Ops, Op>(dst, first, second, 0, count, op);
        return;
    }
    int i = vectors_before_alignment<Ops>(dst, count);
    elementwise_in_turn<Ops, Op>(dst, first, second, 0, i, op);
    const int wide_end = end_of_blocks(i, count, Ops::vectors);
    // Non-temporal stores need the register-aligned destination the peel
    // gives; a destination that is not 16-byte aligned never streams.
    bool streamed = false;
    if constexpr (MayStream && can_stream<Ops>) {
        streamed = count >= streaming_min_count && address_of(dst) % sizeof(Vector) == 0;
    }
    const auto run = [&](int from, int to, auto canonical, NanSeen<Ops>& nans) {
        constexpr bool as_canonical = decltype(canonical)::value;
        if constexpr (MayStream && can_stream<Ops>) {
            if (streamed) {
                const int steps_end = end_of_blocks(from, to, registers_per_step * Ops::vectors);
                elementwise_steps<Ops, Op, true, as_canonical>(dst, first, second, from, steps_end,
                                                               nans, op);
                from = steps_end;
            }
        }
        elementwise_registers<Ops, Op, false, as_canonical>(dst, first, second, from, to, nans, op);
    };
    if constexpr (nan_work == NanWork::watch) {
        const auto repair = [&](int from, int to) {
            if constexpr (MayStream && can_stream<Ops>) {
                if (streamed) {
                    Ops::stream_fence();
                }
            }
            make_stored_nans_canonical<Ops>(&dst[from].x, static_cast<std::size_t>(to - from));
        };
        watched_blocks<Ops, ShortForm>(i, wide_end, run, repair);
    } else {
        // Nothing to watch: the results are canonical as made, or made so
        // in their registers (results_as_stored), in one run.
        NanSeen<Ops> unwatched;
        run(i, wide_end, std::bool_constant<nan_work == NanWork::in_loop>{}, unwatched);
    }
    if constexpr (MayStream && can_stream<Ops>) {
        if (streamed) {
            // Weakly ordered: the caller must see them before any later store.
            Ops::stream_fence();
        }
    }
    elementwise_in_turn<Ops, Op>(dst, first, second, wide_end, count, op);
}

// r = (((+0 + s.x*m[0]) + s.y*m[1]) + s.z*m[2]) + s.w*m[3] in every block.
template <typename Ops>
DETMATH_ALWAYS_INLINE typename Ops::Reg transform_register(typename Ops::Reg s,
                                                           const typename Ops::Reg (&m)[4]) {
    typename Ops::Reg r = Ops::zero();
    r = Ops::add(r, Ops::mul(Ops::template broadcast_lane<0>(s), m[0]));
    r = Ops::add(r, Ops::mul(Ops::template broadcast_lane<1>(s), m[1]));
    r = Ops::add(r, Ops::mul(Ops::template broadcast_lane<2>(s), m[2]));
    r = Ops::add(r, Ops::mul(Ops::template broadcast_lane<3>(s), m[3]));
    return r;
}

// Whole steps of `Registers` registers of the transform in place from i
// on, as far as `to` allows; returns where they ended.
template <typename Ops, int Registers, bool Canonical>
DETMATH_ALWAYS_INLINE int transform_steps(Vector* vecs, int i, int to,
                                          const typename Ops::Reg (&groups)[4],
                                          NanSeen<Ops>& nans) {
    constexpr int step = Registers * Ops::vectors;
    for (const int end = end_of_blocks(i, to, step); i < end; i += step) {
        typename Ops::Reg results[Registers];
        for (int r = 0; r < Registers; ++r) {
            results[r] = transform_register<Ops>(Ops::load(&vecs[i + r * Ops::vectors].x), groups);
        }
        watch_or_canonical<Ops, Canonical>(results, nans);
        for (int r = 0; r < Registers; ++r) {
            Ops::store(&vecs[i + r * Ops::vectors].x, results[r]);
        }
    }
    return i;
}

// Lane k of each group of b, across that group, for the groups of each
// register: factors[r][k] serves result register r.
template <typename Ops>
struct ProductFactors {
    static constexpr int registers = 4 / Ops::vectors;
    typename Ops::Reg factors[registers][4];
};

template <typename Ops>
DETMATH_ALWAYS_INLINE ProductFactors<Ops> product_factors(const Matrix* b) {
    ProductFactors<Ops> out;
    for (int r = 0; r < ProductFactors<Ops>::registers; ++r) {
        const typename Ops::Reg groups = Ops::load(b->m[r * Ops::vectors]);
        out.factors[r][0] = Ops::template broadcast_lane<0>(groups);
        out.factors[r][1] = Ops::template broadcast_lane<1>(groups);
        out.factors[r][2] = Ops::template broadcast_lane<2>(groups);
        out.factors[r][3] = Ops::template broadcast_lane<3>(groups);
    }
    return out;
}

// The groups of a*b, group i being ((a[0]*b[i][0] + a[1]*b[i][1]) +
// a[2]*b[i][2]) + a[3]*b[i][3], into results[0, registers).
template <typename Ops>
DETMATH_ALWAYS_INLINE void product_registers(const Matrix* a, const ProductFactors<Ops>& b,
                                             typename Ops::Reg* results) {
    constexpr int registers = ProductFactors<Ops>::registers;
    const typename Ops::Reg a_groups[4] = {
        Ops::broadcast_group(a->m[0]), Ops::broadcast_group(a->m[1]), Ops::broadcast_group(a->m[2]),
        Ops::broadcast_group(a->m[3])};
    for (int r = 0; r < registers; ++r) {
        typename Ops::Reg g = Ops::mul(a_groups[0], b.factors[r][0]);
        g = Ops::add(g, Ops::mul(a_groups[1], b.factors[r][1]));
        g = Ops::add(g, Ops::mul(a_groups[2], b.factors[r][2]));
        g = Ops::add(g, Ops::mul(a_groups[3], b.factors[r][3]));
        results[r] = g;
    }
}

template <typename Ops>
DETMATH_ALWAYS_INLINE void store_product(Matrix* dst, const typename Ops::Reg* results) {
    for (int r = 0; r < ProductFactors<Ops>::registers; ++r) {
        Ops::store(dst->m[r * Ops::vectors], results[r]);
    }
}

// dst = a*b. Everything is read before anything is stored, as through a
// temporary.
template <typename Ops>
DETMATH_ALWAYS_INLINE void product(Matrix* dst, const Matrix* a, const ProductFactors<Ops>& b,
                                   NanSeen<Ops>& nans) {
    typename Ops::Reg results[ProductFactors<Ops>::registers];
    product_registers<Ops>(a, b, results);
    nans.note(results);
    store_product<Ops>(dst, results);
}

// The product in the documented order: group i stored before group i+1 is
// computed, the groups of a re-read for each.
template <typename One>
void multiply_in_turn(Matrix* dst, const Matrix* a, const Matrix* b) {
    for (int i = 0; i < 4; ++i) {
        const typename One::Reg b_group = One::load(b->m[i]);
        typename One::Reg g =
            One::mul(One::load(a->m[0]), One::template broadcast_lane<0>(b_group));
        g = One::add(g, One::mul(One::load(a->m[1]), One::template broadcast_lane<1>(b_group)));
        g = One::add(g, One::mul(One::load(a->m[2]), One::template broadcast_lane<2>(b_group)));
        g = One::add(g, One::mul(One::load(a->m[3]), One::template broadcast_lane<3>(b_group)));
        One::store(dst->m[i], One::canonical(g));
    }
}

}  // namespace body

template <typename Ops>
void add_n(Vector* dst, const Vector* src, int count) {
    body::elementwise<Ops, body::Add, false, body::Short::watched>(dst, src, dst, count);
}

template <typename Ops>
void add3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    body::elementwise<Ops, body::Add, true, body::short_three_operand_form<Ops>()>(dst, b, a,
                                                                                   count);
}

template <typename Ops>
void sub_n(Vector* dst, const Vector* src, int count) {
    body::elementwise<Ops, body::Sub, false, body::Short::watched>(dst, src, dst, count);
}

template <typename Ops>
void sub3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    body::elementwise<Ops, body::Sub, true, body::short_three_operand_form<Ops>()>(dst, b, a,
                                                                                   count);
}

// Broadcasts from memory; everything is read before dst is written, so dst
// may be src.
template <typename Ops>
void transform(Vector* dst, const Vector* src, const Matrix* m) {
    using One = typename Ops::One;
    typename One::Reg r = One::zero();
    r = One::add(r, One::mul(One::broadcast_float(&src->x), One::load(m->m[0])));
    r = One::add(r, One::mul(One::broadcast_float(&src->y), One::load(m->m[1])));
    r = One::add(r, One::mul(One::broadcast_float(&src->z), One::load(m->m[2])));
    r = One::add(r, One::mul(One::broadcast_float(&src->w), One::load(m->m[3])));
    One::store(&dst->x, One::canonical(r));
}

template <typename Ops>
void transform_n(Vector* vecs, int count, const Matrix* m) {
    using One = typename Ops::One;
    // Loaded before anything is stored: the array may overlap the matrix.
    const typename Ops::Reg groups[4] = {
        Ops::broadcast_group(m->m[0]), Ops::broadcast_group(m->m[1]), Ops::broadcast_group(m->m[2]),
        Ops::broadcast_group(m->m[3])};
    const typename One::Reg one_groups[4] = {
        One::broadcast_group(m->m[0]), One::broadcast_group(m->m[1]), One::broadcast_group(m->m[2]),
        One::broadcast_group(m->m[3])};
    const auto one_at_a_time = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            One::store(&vecs[i].x, One::canonical(body::transform_register<One>(
                                       One::load(&vecs[i].x), one_groups)));
        }
    };
    if (count <= 0) {
        return;
    }
    int i = body::vectors_before_alignment<Ops>(vecs, count);
    one_at_a_time(0, i);
    const int wide_end = body::end_of_blocks(i, count, Ops::vectors);
    const auto run = [&](int from, int to, auto canonical, body::NanSeen<Ops>& nans) {
        constexpr bool as_canonical = decltype(canonical)::value;
        from = body::transform_steps<Ops, registers_per_step, as_canonical>(vecs, from, to, groups,
                                                                            nans);
        body::transform_steps<Ops, 1, as_canonical>(vecs, from, to, groups, nans);
    };
    const auto repair = [&](int from, int to) {
        body::make_stored_nans_canonical<Ops>(&vecs[from].x, static_cast<std::size_t>(to - from));
    };
    body::watched_blocks<Ops, body::Short::watched>(i, wide_end, run, repair);
    one_at_a_time(wide_end, count);
}

// A destination that is b itself, or apart from both operands, takes the
// wide path; any other overlap goes group by group in the documented order.
template <typename Ops>
void multiply(Matrix* dst, const Matrix* a, const Matrix* b) {
    if (body::overlap(dst, sizeof(Matrix), a, sizeof(Matrix)) ||
        (dst != b && body::overlap(dst, sizeof(Matrix), b, sizeof(Matrix)))) [[unlikely]] {
        body::multiply_in_turn<typename Ops::One>(dst, a, b);
        return;
    }
    body::NanSeen<Ops> nans;
    body::product<Ops>(dst, a, body::product_factors<Ops>(b), nans);
    if (nans.any()) [[unlikely]] {
        body::make_stored_nans_canonical<Ops>(dst->m[0], 4);
    }
}

template <typename Ops>
void multiply_by_n(Matrix* ms, int count, const Matrix* n) {
    if (count <= 0) {
        return;
    }
    // When n lies in the array it is read afresh for every element;
    // otherwise it cannot change and is read once.
    if (body::overlap(ms, body::bytes_of(count, sizeof(Matrix)), n, sizeof(Matrix))) [[unlikely]] {
        body::NanSeen<Ops> nans;
        for (int i = 0; i < count; ++i) {
            body::product<Ops>(&ms[i], &ms[i], body::product_factors<Ops>(n), nans);
        }
        if (nans.any()) [[unlikely]] {
            body::make_stored_nans_canonical<Ops>(ms[0].m[0], 4 * static_cast<std::size_t>(count));
        }
        return;
    }
    // Two products a turn, both read before either is stored (they are
    // different matrices) and noted together: one test of their four or
    // more result registers, and room for the core to overlap them.
    const body::ProductFactors<Ops> factors = body::product_factors<Ops>(n);
    constexpr int registers = body::ProductFactors<Ops>::registers;
    const auto run = [&](int from, int to, auto canonical, body::NanSeen<Ops>& seen) {
        constexpr bool as_canonical = decltype(canonical)::value;
        int i = from;
        for (const int end = body::end_of_blocks(from, to, 2); i < end; i += 2) {
            typename Ops::Reg results[2 * registers];
            body::product_registers<Ops>(&ms[i], factors, results);
            body::product_registers<Ops>(&ms[i + 1], factors, results + registers);
            body::watch_or_canonical<Ops, as_canonical>(results, seen);
            body::store_product<Ops>(&ms[i], results);
            body::store_product<Ops>(&ms[i + 1], results + registers);
        }
        if (i < to) {
            typename Ops::Reg results[registers];
            body::product_registers<Ops>(&ms[i], factors, results);
            body::watch_or_canonical<Ops, as_canonical>(results, seen);
            body::store_product<Ops>(&ms[i], results);
        }
    };
    const auto repair = [&](int from, int to) {
        body::make_stored_nans_canonical<Ops>(ms[from].m[0],
                                              4 * static_cast<std::size_t>(to - from));
    };
    body::watched_blocks<Ops, body::Short::watched>(0, count, run, repair);
}

}  // namespace detmath
