// SPDX-License-Identifier: MIT
// Text output of vectors and matrices, and the test-result line.
#include "demo.h"

#include <detmath/mem.h>

#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {

void vector_fprint(FILE* stream, const char* label, const Vector* v) {
    if (label != nullptr) {
        std::fprintf(stream, "%s=", label);
    }
    // Widening to double before squaring keeps the squares of large finite floats from
    // overflowing, as they could in float; for (-5, 1, 17) the sum is 25 + 1 + 289 = 315 and the
    // printed length 17.748.
    const double x = v->x;
    const double y = v->y;
    const double z = v->z;
    const auto length = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    std::fprintf(stream, "[<%1.3f, %1.3f, %1.3f>=%1.3f]", x, y, z, static_cast<double>(length));
    if (label != nullptr) {
        std::fputc('\n', stream);
    }
}

void vector_print(const char* label, const Vector* v) { vector_fprint(stdout, label, v); }

void matrix_fprint(FILE* stream, const char* label, const Matrix* m) {
    char* prefix = nullptr;
    size_t width = 0;
    if (label != nullptr) {
        prefix = str_printf_alloc("%s=", label);
        // Both branches give the same width: for the label "m", either strlen("m=") or 1 + 1 for
        // the equals sign, so 2. Without a label it stays 0 and no row is indented.
        width = prefix != nullptr ? std::strlen(prefix) : std::strlen(label) + 1;
    }
    for (int i = 0; i < 4; ++i) {
        if (i == 1 && label != nullptr) {
            // Without memory for the prefix the label is written directly,
            // so that the output is the same.
            if (prefix != nullptr) {
                std::fputs(prefix, stream);
            } else {
                std::fprintf(stream, "%s=", label);
            }
        } else {
            for (size_t k = 0; k < width; ++k) {
                std::fputc(' ', stream);
            }
        }
        std::fputc('[', stream);
        for (int j = 0; j < 4; ++j) {
            // The space flag puts a blank where a minus sign would go, and values needing more
            // than eight characters widen their column.
            std::fprintf(stream, "% 8.3f%s", static_cast<double>(m->m[i][j]), j < 3 ? " " : "");
        }
        std::fputs("]\n", stream);
    }
    // Still null here without a label or after a failed allocation, so mem_free must accept null.
    mem_free(prefix);
}

void matrix_print(const char* label, const Matrix* m) { matrix_fprint(stdout, label, m); }

int report_test(const char* name, int value, int expected) {
    return std::fprintf(stderr, "Test '%s': %s\n", name != nullptr ? name : "(null)",
                        value == expected ? "OK" : "FAILED!");
}

}  // extern "C"
