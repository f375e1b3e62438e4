/* SPDX-License-Identifier: MIT */
/* A C99 program using both libraries through their installed headers. */
#include "all_headers.h"

#include <detmath/linalg.h>
#include <detmath/mem.h>
#include <detmath/version.h>

#include <stdio.h>
#include <string.h>

int main(void) {
    Matrix m;
    Vector v = {1.0f, 2.0f, 3.0f, 1.0f};
    char* text;
    int ok;

    /* A quarter turn about z: (1, 2, 3) becomes (-2, 1, 3). */
    matrix_rotation(&m, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f);
    vector_transform(&v, &v, &m);
    text = str_printf_alloc("%g %g %g %g", (double)v.x, (double)v.y, (double)v.z, (double)v.w);
    ok = text != NULL && strcmp(text, "-2 1 3 1") == 0;
    printf("C consumer: %s\n", text != NULL ? text : "(no memory)");
    mem_free(text);

    /* The library linked is the one the headers describe. */
    printf("headers %s, library %s\n", DETMATH_VERSION_STRING, detmath_version());
    ok = ok && strcmp(detmath_version(), DETMATH_VERSION_STRING) == 0;
    return ok ? 0 : 1;
}
