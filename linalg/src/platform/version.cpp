// SPDX-License-Identifier: MIT
// The library's own version, as the build recorded it.
#include <detmath/version.h>

static_assert(DETMATH_VERSION_MINOR < 100 && DETMATH_VERSION_PATCH < 100,
              "DETMATH_VERSION gives minor and patch two decimal digits each");

extern "C" const char* detmath_version() { return DETMATH_VERSION_STRING; }
