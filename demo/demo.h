/* SPDX-License-Identifier: MIT */
/* The demonstration program's printers, its test-result line, and the
 * no-op mutex functions it exports under the SDL 1.2 names. */
#ifndef DETMATH_DEMO_H
#define DETMATH_DEMO_H

#include <detmath/linalg.h>

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* "label=" (when label is not null), then "[<x, y, z>=length]" with three
 * decimals, then a newline only when there is a label. w is not printed. */
void vector_fprint(FILE* stream, const char* label, const Vector* v);
void vector_print(const char* label, const Vector* v);

/* Four lines "[% 8.3f % 8.3f % 8.3f % 8.3f]", one per group; the second
 * carries "label=", the others are indented to the same column. */
void matrix_fprint(FILE* stream, const char* label, const Matrix* m);
void matrix_print(const char* label, const Matrix* m);

/* "Test 'name': OK" or "Test 'name': FAILED!" and a newline on standard
 * error; returns the number of characters written. A null name is written
 * as "(null)". */
int report_test(const char* name, int value, int expected);

/* Opaque and never dereferenced. */
typedef struct SDL_mutex SDL_mutex;

#if defined(_WIN32)
#define DEMO_EXPORT __declspec(dllexport)
#else
#define DEMO_EXPORT __attribute__((visibility("default")))
#endif

DEMO_EXPORT SDL_mutex* SDL_CreateMutex(void);
DEMO_EXPORT void SDL_DestroyMutex(SDL_mutex* mutex);
DEMO_EXPORT int SDL_mutexP(SDL_mutex* mutex);
DEMO_EXPORT int SDL_mutexV(SDL_mutex* mutex);

#ifdef __cplusplus
}
#endif

#endif
