/* SPDX-License-Identifier: MIT */
#include <rotate.h>

#include <stdio.h>

/* Succeeds only if the vector {1, 2, 3, 1} comes back as exactly {-2, 1, 3, 1}; the exit status
   reports it. */
int main(void) {
    Vector v = {1.0f, 2.0f, 3.0f, 1.0f};
    v = rotate_quarter_z(v);
    printf("%g %g %g %g\n", (double)v.x, (double)v.y, (double)v.z, (double)v.w);
    return v.x == -2.0f && v.y == 1.0f && v.z == 3.0f && v.w == 1.0f ? 0 : 1;
}
