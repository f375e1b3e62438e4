/* SPDX-License-Identifier: MIT */
/* The allocator that the JavaScript module (detmath.mjs) reserves its arrays
 * with, in the WebAssembly module's own memory. Everything else the module
 * exports is the linalg library's public functions, unchanged. */
#include <stddef.h>
#include <stdlib.h>

/* At least bytes bytes, aligned to 16, or null: also for zero or negative
 * sizes, which JavaScript can pass but no array needs. */
__attribute__((export_name("detmath_alloc"))) void* detmath_alloc(int bytes) {
    if (bytes <= 0) {
        return NULL;
    }
    return malloc((size_t)bytes);
}

__attribute__((export_name("detmath_free"))) void detmath_free(void* block) { free(block); }
