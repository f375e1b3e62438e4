// SPDX-License-Identifier: MIT
// A C++ program using both libraries through their installed headers.
#include "all_headers.h"

#include <detmath/linalg.h>
#include <detmath/mem.h>

#include <cstdio>
#include <cstring>

int main() {
    Matrix m;
    matrix_identity(&m);
    Vector vs[2] = {{1.0F, 2.0F, 3.0F, 1.0F}, {-4.0F, 5.0F, -6.0F, 0.0F}};
    // Transforms the array in place; the identity must leave both vectors as they were.
    vector_transform_n(vs, 2, &m);
    char* text =
        str_printf_alloc("%g %g", static_cast<double>(vs[0].z), static_cast<double>(vs[1].x));
    // The z of the first vector and the x of the second, so both elements are checked; %g prints
    // whole values without decimals.
    const bool ok = text != nullptr && std::strcmp(text, "3 -4") == 0;
    std::printf("C++ consumer: %s\n", text != nullptr ? text : "(no memory)");
    mem_free(text);
    return ok ? 0 : 1;
}
