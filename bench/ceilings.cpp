// SPDX-License-Identifier: MIT
// The memory-bandwidth ceiling for a number of bytes: an in-place
// read-modify-write pass with the widest stores the CPU has, and memcpy.
#include "ceilings.h"

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace bench {
namespace {

// Reads and writes every byte once, in place, with the widest stores this
// CPU has; flipping one bit keeps the compiler from dropping the stores.
#if defined(__x86_64__)
__attribute__((target("avx512f"))) void flip_avx512(std::uint32_t* words, std::size_t count) {
    const __m512i flip = _mm512_set1_epi32(1);
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        // Four lines loaded before any is stored, the fastest order here.
        const __m512i line0 = _mm512_loadu_si512(words + i);
        const __m512i line1 = _mm512_loadu_si512(words + i + 16);
        const __m512i line2 = _mm512_loadu_si512(words + i + 32);
        const __m512i line3 = _mm512_loadu_si512(words + i + 48);
        _mm512_storeu_si512(words + i, _mm512_xor_si512(line0, flip));
        _mm512_storeu_si512(words + i + 16, _mm512_xor_si512(line1, flip));
        _mm512_storeu_si512(words + i + 32, _mm512_xor_si512(line2, flip));
        _mm512_storeu_si512(words + i + 48, _mm512_xor_si512(line3, flip));
    }
    for (; i < count; ++i) {
        words[i] ^= 1U;
    }
}
#endif

void flip_portable(std::uint32_t* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        words[i] ^= 1U;
    }
}

}  // namespace

void bench_read_modify_write(benchmark::State& state, std::size_t bytes) {
    // On a 64-byte boundary, so that no 512-bit access spans two cache lines.
    constexpr std::size_t line_words = 64 / sizeof(std::uint32_t);
    const std::size_t count = bytes / sizeof(std::uint32_t);
    std::vector<std::uint32_t> buffer(count + line_words, 0x3F800000U);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
    std::uint32_t* words = buffer.data() + (64 - address % 64) % 64 / sizeof(std::uint32_t);
    void (*flip)(std::uint32_t*, std::size_t) = flip_portable;
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512f")) {
        flip = flip_avx512;
    }
#endif
    for (auto _ : state) {
        flip(words, count);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(2 * bytes));
}

void bench_memcpy(benchmark::State& state, std::size_t bytes) {
    // The copy starts 2 KiB past a 4 KiB multiple of the source, so that no
    // load waits on an earlier store that only looks the same to the core.
    constexpr std::size_t stagger = 2048;
    std::vector<std::byte> buffer(2 * bytes + 2 * 4096, std::byte{1});
    const std::byte* src = buffer.data();
    std::byte* dst = buffer.data() + (bytes + 4095) / 4096 * 4096 + stagger;
    for (auto _ : state) {
        std::memcpy(dst, src, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(2 * bytes));
}

}  // namespace bench
