/* SPDX-License-Identifier: MIT */
/* The running program's identity, its banner, and levelled messages.
 *
 *   prog_init, prog_print_banner
 *   verbosity
 *   print_msg_v, print_msg_plain_v, print_error_v
 *   print_msg, print_msg_plain, print_error
 *
 * prog_init records five borrowed texts: the caller keeps them alive for as
 * long as anything may be printed. The printers write to standard error; the
 * prefixed ones start with the program name, a colon and a blank. A levelled
 * message is written when its level is at most verbosity; the error forms
 * are always written. Nothing adds a newline: messages carry their own.
 *
 * A name, description or version that was never set (before prog_init, or
 * given as null) shows as "?". An author or information line that was never
 * set (before prog_init, or given as null) shows as its default:
 *
 *   author line       "Built with the detmath utility library"
 *   information line  "No further information"
 *
 * No locking: call prog_init and set verbosity before any other thread may
 * print. Each prefixed message is two writes, prefix then text. */
#ifndef DETMATH_PROG_H
#define DETMATH_PROG_H

#include <detmath/export.h>

#include <stdarg.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Messages of a level at most this are written; 0 until the program assigns
 * it. The library never changes it. */
extern DETMATH_API int verbosity;

/* Records the program's name, description, version, author line and
 * information line, replacing any earlier ones. The texts are not copied.
 * A null author or info selects the default line above. */
DETMATH_API void prog_init(const char* name, const char* description, const char* version,
                           const char* author, const char* info);

/* Writes to stream, in one formatted write:
 *
 *   (an empty line)
 *   NAME vVERSION (DESCRIPTION)
 *   AUTHOR LINE
 *   INFORMATION LINE
 *   Usage: COMMAND USAGE
 *
 * A null command or usage shows as an empty text; a null stream writes
 * nothing. */
DETMATH_API void prog_print_banner(FILE* stream, const char* command, const char* usage);

/* "NAME: " and the formatted message on standard error, if level is at most
 * verbosity. A null format writes nothing. */
DETMATH_API void print_msg_v(int level, const char* format, va_list args)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 0)))
#endif
    ;

/* The formatted message alone on standard error, if level is at most
 * verbosity. A null format writes nothing. */
DETMATH_API void print_msg_plain_v(int level, const char* format, va_list args)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 0)))
#endif
    ;

/* "NAME: " and the formatted message on standard error, whatever the
 * verbosity. A null format writes nothing. */
DETMATH_API void print_error_v(const char* format, va_list args)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 0)))
#endif
    ;

/* print_msg_v over the variable arguments. */
DETMATH_API void print_msg(int level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

/* print_msg_plain_v over the variable arguments. */
DETMATH_API void print_msg_plain(int level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

/* print_error_v over the variable arguments. */
DETMATH_API void print_error(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

#ifdef __cplusplus
}
#endif

#endif
