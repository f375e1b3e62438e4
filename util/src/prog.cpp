// SPDX-License-Identifier: MIT
// The program's identity, its banner, and the levelled message printers.
#include <detmath/prog.h>

#include <cstdarg>
#include <cstdio>

namespace {

// The fallbacks are chosen when a text is printed and never stored, so the pointers below stay
// null and a later prog_init can still replace them.
constexpr const char* unset_mark = "?";
constexpr const char* default_author = "Built with the detmath utility library";
constexpr const char* default_info = "No further information";

// Borrowed from the caller of prog_init; null until set.
const char* program_name = nullptr;
const char* program_description = nullptr;
const char* program_version = nullptr;
const char* author_line = nullptr;
const char* info_line = nullptr;

// Every text handed to a "%s" goes through here, so none is ever null.
const char* shown(const char* text, const char* fallback) {
    return text != nullptr ? text : fallback;
}

#if defined(__GNUC__)
// The 0 means the arguments come as a va_list, so the compiler can check the format string but not
// the arguments against it.
__attribute__((format(printf, 1, 0)))
#endif
void write_prefixed(const char* format, va_list args) {
    // The prefix goes out before format is used, so callers must reject a null format first or a
    // lone prefix would be left on the stream.
    std::fprintf(stderr, "%s: ", shown(program_name, unset_mark));
    std::vfprintf(stderr, format, args);
}

}  // namespace

extern "C" {

int verbosity = 0;

void prog_init(const char* name, const char* description, const char* version, const char* author,
               const char* info) {
    // Each pointer is overwritten even by null, so a second call with a null author drops the
    // earlier line and brings back the default.
    program_name = name;
    program_description = description;
    program_version = version;
    author_line = author;
    info_line = info;
}

void prog_print_banner(FILE* stream, const char* command, const char* usage) {
    if (stream == nullptr) {
        return;
    }
    // The version is printed before the description, the reverse of prog_init's order: "calc",
    // "adder", "1.2" gives "calc v1.2 (adder)".
    std::fprintf(stream, "\n%s v%s (%s)\n%s\n%s\nUsage: %s %s\n", shown(program_name, unset_mark),
                 shown(program_version, unset_mark), shown(program_description, unset_mark),
                 shown(author_line, default_author), shown(info_line, default_info),
                 shown(command, ""), shown(usage, ""));
}

void print_msg_v(int level, const char* format, va_list args) {
    // With verbosity 0, levels 0 and below are written and level 1 is dropped.
    if (level > verbosity || format == nullptr) {
        return;
    }
    write_prefixed(format, args);
}

void print_msg_plain_v(int level, const char* format, va_list args) {
    if (level > verbosity || format == nullptr) {
        return;
    }
    std::vfprintf(stderr, format, args);
}

void print_error_v(const char* format, va_list args) {
    if (format == nullptr) {
        return;
    }
    write_prefixed(format, args);
}

void print_msg(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // A "..." list cannot be passed on directly, so the va_list form does the work, including the
    // level and null checks.
    print_msg_v(level, format, args);
    va_end(args);
}

void print_msg_plain(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    print_msg_plain_v(level, format, args);
    va_end(args);
}

void print_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    print_error_v(format, args);
    va_end(args);
}

}  // extern "C"
