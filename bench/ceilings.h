/* SPDX-License-Identifier: MIT */
// The memory-bandwidth ceiling for the bytes an operation moves: every
// benchmark of it reports bytes read and written per second.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

namespace bench {

// Reads and writes `bytes` bytes in place, 64-byte aligned.
void bench_read_modify_write(benchmark::State& state, std::size_t bytes);

// Copies `bytes` bytes from one buffer into another.
void bench_memcpy(benchmark::State& state, std::size_t bytes);

}  // namespace bench
