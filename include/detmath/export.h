/* SPDX-License-Identifier: MIT */
/* Symbol visibility for the detmath libraries.
 *
 * DETMATH_API marks every public function and variable. A static build
 * defines DETMATH_STATIC for itself and its consumers; a shared build defines
 * DETMATH_BUILDING while the library itself is compiled. */
#ifndef DETMATH_EXPORT_H
#define DETMATH_EXPORT_H

/* Marks a public function or variable: nothing for a static library, the
 * platform's export or import declaration for a shared one. */
#if defined(DETMATH_STATIC)
#define DETMATH_API
#elif defined(_WIN32) || defined(__CYGWIN__)
#if defined(DETMATH_BUILDING)
#define DETMATH_API __declspec(dllexport)
#else
#define DETMATH_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define DETMATH_API __attribute__((visibility("default")))
#else
#define DETMATH_API
#endif

#endif
