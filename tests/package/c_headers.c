/* SPDX-License-Identifier: MIT */
/* Every public header, compiled as strict C99: they must be usable from C. */
#include <detmath/error.h>
#include <detmath/linalg.h>
#include <detmath/mem.h>
#include <detmath/prog.h>
#include <detmath/quat.h>
#include <detmath/trig.h>

#include "scratch_file.h"

#include <string.h>

int main(void) {
    Vector v = {1.0f, 2.0f, 3.0f, 1.0f};
    Matrix m;
    char* text;
    unsigned int number = 0;
    bool parsed;
    FILE* banner;
    Quat q;
    float sine;
    float cosine;
    /* The inline form where there is one; the library's function through
     * its address and in parentheses. */
    void (*transform)(Vector*, const Vector*, const Matrix*) = vector_transform;
    matrix_identity(&m);
    vector_transform(&v, &v, &m);
    (vector_transform)(&v, &v, &m);
    transform(&v, &v, &m);
    quat_identity(&q);
    quat_rotate(&v, &q, &v);
    trig_sincos(0.5f, &sine, &cosine);
    matrix_rotation_angles(&m, sine, cosine, trig_atan2(1.0f, 2.0f));
    text = str_printf_alloc("%g", (double)v.z);
    mem_free(text);

    prog_init("c_headers", "C99 check", "1.0", NULL, NULL);
    verbosity = 0;
    print_msg(1, "suppressed at level %d\n", 1);
    print_msg_plain(1, "suppressed too\n");
    banner = scratch_file();
    if (banner != NULL) {
        prog_print_banner(banner, "c_headers", "");
        fclose(banner);
    }

    parsed = parse_unsigned("$1F", &number);
    if (!parsed || number != 31u || strcmp(error_string(ERR_OK), "No error") != 0) {
        print_error("parse_unsigned or error_string failed\n");
        return 1;
    }
    if (linalg_kernels() == NULL) {
        return 1;
    }
    return v.z == 3.0f ? 0 : 1;
}
