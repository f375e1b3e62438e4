/* SPDX-License-Identifier: MIT */
// Arrays of vectors and matrices placed a given number of bytes (0 to 60,
// four by default) past a 64-byte boundary, so that every kernel is tested
// on storage that is not 16-byte aligned, and the kernels whose path
// depends on alignment at every alignment they tell apart.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

template <typename T>
class MisalignedArray {
  public:
    explicit MisalignedArray(int count, std::size_t offset = 4)
        : bytes_(new std::byte[sizeof(T) * static_cast<std::size_t>(count) + 128]),
          data_(std::launder(reinterpret_cast<T*>(first_slot(bytes_.get(), offset)))),
          offset_(offset),
          count_(count) {}

    // A copy at the same offset, so that it takes the same paths.
    MisalignedArray(const MisalignedArray& other) : MisalignedArray(other.count_, other.offset_) {
        std::copy_n(other.data_, count_, data_);
    }
    MisalignedArray& operator=(const MisalignedArray&) = delete;
    MisalignedArray(MisalignedArray&&) noexcept = default;
    MisalignedArray& operator=(MisalignedArray&&) noexcept = default;
    ~MisalignedArray() = default;

    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](int i) { return data_[i]; }
    const T& operator[](int i) const { return data_[i]; }
    int size() const { return count_; }

  private:
    static std::byte* first_slot(std::byte* base, std::size_t offset) {
        const auto address = reinterpret_cast<std::uintptr_t>(base);
        return base + (64 - address % 64) % 64 + offset;
    }

    std::unique_ptr<std::byte[]> bytes_;
    T* data_;
    std::size_t offset_;
    int count_;
};
