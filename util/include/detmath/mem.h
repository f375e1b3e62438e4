/* SPDX-License-Identifier: MIT */
/* Heap wrappers and string helpers.
 *
 *   mem_alloc, mem_alloc_zeroed, mem_calloc, mem_realloc, mem_free
 *   str_dup, str_vprintf_alloc, str_printf_alloc
 *
 * Every block handed out here belongs to the caller, who releases it with
 * mem_free. Failure is reported by a null result only. A negative size or
 * count is a failure. */
#ifndef DETMATH_MEM_H
#define DETMATH_MEM_H

#include <detmath/export.h>

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

/* malloc(size): a new uninitialised block, or null. */
DETMATH_API void* mem_alloc(int size);

/* calloc(1, size): a new zero-filled block, or null. */
DETMATH_API void* mem_alloc_zeroed(int size);

/* calloc(count, size): a new zero-filled array, or null (also on overflow). */
DETMATH_API void* mem_calloc(int count, int size);

/* realloc(block, size): the block resized, possibly moved, or null with the
 * block left as it was (and still the caller's to free). Size 0 is one
 * byte: the block is never freed here, whatever the C library's realloc
 * does with a size of 0. */
DETMATH_API void* mem_realloc(void* block, int size);

/* free(block); null is ignored. */
DETMATH_API void mem_free(void* block);

/* A new copy of s, or null when s is null, memory runs out, or s is INT_MAX
 * bytes long or longer (its copy would not fit a size of this library). */
DETMATH_API char* str_dup(const char* s);

/* A new string holding the formatted text, or null when memory runs out, the
 * formatter reports an output error, or the text would need more than
 * INT_MAX bytes. Short texts (up to 63 characters) take one 64-byte block
 * and one pass; longer ones a second pass in a block of exactly their size. */
DETMATH_API char* str_vprintf_alloc(const char* format, va_list args);

/* str_vprintf_alloc over the variable arguments. */
DETMATH_API char* str_printf_alloc(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

#ifdef __cplusplus
}
#endif

#endif
