/* SPDX-License-Identifier: MIT */
/* Every public detmath header at once: the vector and matrix library with its
 * trig functions, exponentials, logarithms and powers, the utility library,
 * the version and the export macros. A program links both libraries to use
 * it (CMake: detmath::detmath; pkg-config: detmath). */
#ifndef DETMATH_DETMATH_H
#define DETMATH_DETMATH_H

#include <detmath/error.h>
#include <detmath/export.h>
#include <detmath/linalg.h>
#include <detmath/mathf.h>
#include <detmath/mem.h>
#include <detmath/prog.h>
#include <detmath/quat.h>
#include <detmath/trig.h>
#include <detmath/version.h>

#endif
