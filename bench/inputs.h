// SPDX-License-Identifier: MIT
// What every benchmark of the library and its peers shares: reproducible
// inputs at a chosen offset from a 64-byte boundary, the rotation that
// repeated transforms and products keep bounded, and the counters.
#pragma once

#include <detmath/linalg.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace bench {

constexpr std::size_t vector_bytes = 4 * sizeof(float);
constexpr std::size_t matrix_bytes = 16 * sizeof(float);

// Reproducible values in [-1, 1): the same inputs for every library.
class Values {
  public:
    float next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<float>(state_ >> 40U) / static_cast<float>(1U << 23U) - 1.0F;
    }

  private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// count records of T, `offset` bytes past a 64-byte boundary, each of
// `floats` floats filled with the shared inputs through T's own storage.
template <typename T>
class Records {
  public:
    template <typename Data>
    Records(int count, std::size_t offset, std::size_t floats, Data data)
        : bytes_(new std::byte[sizeof(T) * static_cast<std::size_t>(count) + 128]) {
        const auto address = reinterpret_cast<std::uintptr_t>(bytes_.get());
        std::byte* first = bytes_.get() + (64 - address % 64) % 64 + offset;
        records_ = std::launder(reinterpret_cast<T*>(first));
        Values values;
        for (int i = 0; i < count; ++i) {
            new (&records_[i]) T{};
            float* lanes = data(records_[i]);
            for (std::size_t k = 0; k < floats; ++k) {
                lanes[k] = values.next();
            }
        }
    }

    T* data() { return records_; }
    T& operator[](int i) { return records_[i]; }

  private:
    std::unique_ptr<std::byte[]> bytes_;
    T* records_;
};

// A rotation: repeated transforms and products keep their magnitudes, so
// no pass meets subnormals or overflow.
template <typename Lib>
typename Lib::Mat rotation() {
    Matrix m;
    matrix_rotation(&m, std::sin(0.5F), std::sin(0.9F), std::sin(0.1F), std::cos(0.5F),
                    std::cos(0.9F), std::cos(0.1F));
    typename Lib::Mat out{};
    std::memcpy(Lib::data(out), m.m, sizeof m.m);
    return out;
}

template <typename Lib, typename T>
Records<T> inputs(int count, std::size_t offset, std::size_t floats) {
    return Records<T>(count, offset, floats, [](T& record) { return Lib::data(record); });
}

inline void finish(benchmark::State& state, int count, std::size_t bytes_per_item) {
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(bytes_per_item));
}

}  // namespace bench
