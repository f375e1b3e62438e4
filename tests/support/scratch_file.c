/* SPDX-License-Identifier: MIT */
/* fdopen is POSIX, not C99; arc4random is a BSD extension. */
#define _POSIX_C_SOURCE 200809L
#define _DEFAULT_SOURCE

#include "scratch_file.h"

#include <stdio.h>

#if defined(__wasi__)
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

FILE* scratch_file(void) {
#if defined(__wasi__)
    /* What mkstemp does, which this C library leaves out: a new name until
     * one can be created that did not exist. */
    int attempt;
    for (attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        FILE* stream;
        int fd;
        snprintf(name, sizeof name, "/tmp/detmath-scratch-%08lx", (unsigned long)arc4random());
        fd = open(name, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return NULL;
        }
        unlink(name);
        stream = fdopen(fd, "w+");
        if (stream == NULL) {
            close(fd);
        }
        return stream;
    }
    return NULL;
#else
    return tmpfile();
#endif
}
