/* SPDX-License-Identifier: MIT */
/* A temporary file for the tests' printers to write into and read back. */
#ifndef DETMATH_TESTS_SCRATCH_FILE_H
#define DETMATH_TESTS_SCRATCH_FILE_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opened for update and gone when closed, like tmpfile(); null on failure.
 * WASI has no tmpfile(): there the file is made in /tmp, the directory the
 * test runner grants the module, and unlinked at once. */
FILE* scratch_file(void);

#ifdef __cplusplus
}
#endif

#endif
