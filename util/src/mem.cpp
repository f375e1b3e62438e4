// SPDX-License-Identifier: MIT
// Heap wrappers and the string helpers built on them.
#include <detmath/mem.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

void* mem_alloc(int size) {
    if (size < 0) {
        return nullptr;
    }
    return std::malloc(static_cast<size_t>(size));
}

void* mem_alloc_zeroed(int size) { return mem_calloc(1, size); }

void* mem_calloc(int count, int size) {
    if (count < 0 || size < 0) {
        return nullptr;
    }
    return std::calloc(static_cast<size_t>(count), static_cast<size_t>(size));
}

void* mem_realloc(void* block, int size) {
    if (size < 0) {
        return nullptr;
    }
    // realloc(block, 0) may free the block and return null (glibc does), or
    // return a new block, depending on the C library. Size 0 asks for one
    // byte instead, so that null always means failure with the block kept.
    return std::realloc(block, size == 0 ? 1 : static_cast<size_t>(size));
}

void mem_free(void* block) { std::free(block); }

char* str_dup(const char* s) {
    if (s == nullptr) {
        return nullptr;
    }
    const size_t length = std::strlen(s);
    if (length >= static_cast<size_t>(INT_MAX)) {
        return nullptr;
    }
    auto* copy = static_cast<char*>(mem_alloc(static_cast<int>(length) + 1));
    if (copy != nullptr) {
        std::memcpy(copy, s, length + 1);
    }
    return copy;
}

char* str_vprintf_alloc(const char* format, va_list args) {
    int size = 64;
    auto* block = static_cast<char*>(mem_alloc(size));
    if (block == nullptr) {
        return nullptr;
    }
    for (;;) {
        va_list pass;
        va_copy(pass, args);
        const int needed = std::vsnprintf(block, static_cast<size_t>(size), format, pass);
        va_end(pass);
        if (needed >= 0 && needed < size) {
            return block;
        }
        // A C99 formatter reports the length the text needs, so a negative
        // count is an output error (an unencodable wide character, a text
        // longer than INT_MAX): growing would never help.
        if (needed < 0 || needed == INT_MAX) {
            mem_free(block);
            return nullptr;
        }
        size = needed + 1;
        auto* grown = static_cast<char*>(mem_realloc(block, size));
        if (grown == nullptr) {
            mem_free(block);
            return nullptr;
        }
        block = grown;
    }
}

char* str_printf_alloc(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = str_vprintf_alloc(format, args);
    va_end(args);
    return text;
}

}  // extern "C"
