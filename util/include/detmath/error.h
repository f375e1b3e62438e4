/* SPDX-License-Identifier: MIT */
/* Unsigned-number parsing, and the library's error codes and their texts.
 *
 *   parse_unsigned
 *   error_from_errno, error_string
 *   ERR_OK ... ERR_COMPRESSION, ERR_ERRNO_BASE
 *
 * An error code is a plain int: 0 is success, 1 to 20 are the library's own
 * conditions, and ERR_ERRNO_BASE + n stands for the C library's error
 * number n. Other values mean nothing of their own. */
#ifndef DETMATH_ERROR_H
#define DETMATH_ERROR_H

#include <detmath/export.h>

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The error codes, each with its text (error_string). */
enum {
    ERR_OK = 0,             /* "No error" */
    ERR_UNKNOWN = 1,        /* "Unknown error" */
    ERR_FILE_OPEN = 2,      /* "File open error" */
    ERR_READ = 3,           /* "Read error" */
    ERR_WRITE = 4,          /* "Write error" */
    ERR_SEEK = 5,           /* "Seek error" */
    ERR_NOT_FOUND = 6,      /* "Resource not found" */
    ERR_INVALID_DATA = 7,   /* "Invalid data" */
    ERR_MALLOC = 8,         /* "Memory allocation failure" */
    ERR_ALREADY_INIT = 9,   /* "Already initialized" */
    ERR_INIT_FAIL = 10,     /* "Initialization failed" */
    ERR_INVALID_ARGS = 11,  /* "Invalid arguments" */
    ERR_NULLPTR = 12,       /* "NULL pointer" */
    ERR_NOT_SUPPORTED = 13, /* "Operation not supported" */
    ERR_OUT_OF_DATA = 14,   /* "Out of data" */
    ERR_EXTRA_DATA = 15,    /* "Extra data" */
    ERR_BOUNDS = 16,        /* "Bounds check failed" */
    ERR_NOT_PACK = 17,      /* "File is not a PACK" */
    ERR_PACK_VERSION = 18,  /* "Unsupported PACK version" */
    ERR_CORRUPTED = 19,     /* "Invalid data, corrupted file" */
    ERR_COMPRESSION = 20,   /* "Error in compression" */
    ERR_ERRNO_BASE = 100000 /* ERR_ERRNO_BASE + n: the C library's error n */
};

/* Reads an unsigned 32-bit number into *value and returns true; returns
 * false, leaving *value untouched, when there is none.
 *
 * The first characters choose the notation: "$" then hexadecimal, "0x"
 * (lower-case x only) then hexadecimal, anything else decimal ("0X1F" reads
 * as 0). Then, as sscanf's "%x" or "%u" would: white space is skipped, a
 * plus sign is allowed, hexadecimal may carry a further "0x" or "0X" prefix
 * (which on its own reads as 0), the longest run of digits is read, and
 * whatever follows is ignored. Unlike sscanf, a minus sign, a number above
 * 4294967295, a null text or a null value gives false. */
DETMATH_API bool parse_unsigned(const char* text, unsigned int* value);

/* ERR_ERRNO_BASE + errno. An errno that is negative or too large for the
 * sum to fit in an int gives ERR_UNKNOWN instead. */
DETMATH_API int error_from_errno(void);

/* The text for code, never null: the table above for 0 to 20,
 * strerror(code - ERR_ERRNO_BASE) from ERR_ERRNO_BASE up (valid until the
 * next call that may change strerror's text), "Unknown error" for anything
 * else. */
DETMATH_API const char* error_string(int code);

#ifdef __cplusplus
}
#endif

#endif
