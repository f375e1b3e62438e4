// SPDX-License-Identifier: MIT
// The program's identity, its banner, and the message printers, with
// standard error captured for real.
#include "capture.h"
#include "scratch_file.h"

#include <detmath/prog.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// The banner written to a temporary file, read back.
std::string banner_of(const char* command, const char* usage) {
    FILE* stream = scratch_file();
    if (stream == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    prog_print_banner(stream, command, usage);
    // The stream was just written to, and C requires a repositioning call before the same stream
    // is read; this one also makes the read start at the first byte.
    std::rewind(stream);
    std::string text;
    // c stays an int until it is compared with EOF, so a byte of value 255 can't be taken for the
    // end of the file.
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        text.push_back(static_cast<char>(c));
    }
    std::fclose(stream);
    return text;
}

// The argument-list forms, reached through a real argument list.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void call_msg_v(int level, const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
    va_list args;
    va_start(args, format);
    print_msg_v(level, format, args);
    va_end(args);
}

#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void call_msg_plain_v(int level, const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
    va_list args;
    va_start(args, format);
    print_msg_plain_v(level, format, args);
    va_end(args);
}

#if defined(__GNUC__)
// The format is the first parameter here, as there is no level, so the indices are one lower than
// for the two wrappers above.
__attribute__((format(printf, 1, 2)))
#endif
void call_error_v(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
    va_list args;
    va_start(args, format);
    print_error_v(format, args);
    va_end(args);
}

// The identity and verbosity are process-wide, so each test starts from a known state: name
// "tool", verbosity 0, and a null author and information line, which the default-line banner test
// relies on.
class Prog : public testing::Test {
  protected:
    void SetUp() override {
        prog_init("tool", "Sample tool", "1.0", nullptr, nullptr);
        verbosity = 0;
    }
    // Keeps a raised verbosity from reaching tests outside this fixture, such as the one that
    // expects 0.
    void TearDown() override { verbosity = 0; }
};

// A plain TEST, since the fixture's SetUp would assign 0 itself and the check would prove nothing.
TEST(ProgVerbosity, StartsAtZero) { EXPECT_EQ(verbosity, 0); }

TEST_F(Prog, ErrorIsPrefixedWithTheName) {
    SKIP_UNLESS_STDERR_CAN_BE_CAPTURED();
    EXPECT_EQ(stderr_of([] { print_error("bad value %d\n", 5); }), "tool: bad value 5\n");
    EXPECT_EQ(stderr_of([] { call_error_v("bad value %d\n", 5); }), "tool: bad value 5\n");
}

// Each printer at each side of the threshold. The levelled ones write when
// the level is at most verbosity; the error ones always.
TEST_F(Prog, EachPrinterHonoursTheLevel) {
    SKIP_UNLESS_STDERR_CAN_BE_CAPTURED();
    // print is a plain function pointer, so the lambdas in the table must capture nothing; the
    // va_list forms are reached through the call_ wrappers.
    struct Printer {
        const char* name;
        void (*print)(int level);
        bool prefixed;
        bool levelled;
    };
    const Printer printers[] = {
        {"print_msg", [](int level) { print_msg(level, "value %d\n", 7); }, true, true},
        {"print_msg_v", [](int level) { call_msg_v(level, "value %d\n", 7); }, true, true},
        {"print_msg_plain", [](int level) { print_msg_plain(level, "value %d\n", 7); }, false,
         true},
        {"print_msg_plain_v", [](int level) { call_msg_plain_v(level, "value %d\n", 7); }, false,
         true},
        {"print_error", [](int) { print_error("value %d\n", 7); }, true, false},
        {"print_error_v", [](int) { call_error_v("value %d\n", 7); }, true, false},
    };
    struct Level {
        int verbosity;
        int level;
        bool shown;
    };
    // The INT_MIN and INT_MAX rows need a direct comparison of level and verbosity: a difference
    // of the two would overflow in the last row. With verbosity -1 even level 0 is silent.
    const Level levels[] = {
        {0, 0, true},  // the threshold is inclusive
        {0, 1, false},
        {0, -1, true},
        {2, 2, true},
        {2, 1, true},
        {2, 3, false},
        {-1, 0, false},
        {INT_MAX, INT_MAX, true},
        {INT_MIN, INT_MIN, true},
        {INT_MIN, INT_MAX, false},
    };
    for (const Printer& p : printers) {
        for (const Level& l : levels) {
            SCOPED_TRACE(testing::Message()
                         << p.name << " at level " << l.level << ", verbosity " << l.verbosity);
            verbosity = l.verbosity;
            const std::string written = stderr_of([&] { p.print(l.level); });
            const std::string message = p.prefixed ? "tool: value 7\n" : "value 7\n";
            // With verbosity 2 and level 3, print_msg must give an empty text, while print_error
            // still gives "tool: value 7\n".
            EXPECT_EQ(written, (l.shown || !p.levelled) ? message : "");
        }
    }
}

TEST_F(Prog, AddsNoNewline) {
    SKIP_UNLESS_STDERR_CAN_BE_CAPTURED();
    EXPECT_EQ(stderr_of([] { print_msg(0, "no end"); }), "tool: no end");
    EXPECT_EQ(stderr_of([] { print_msg_plain(0, "no end"); }), "no end");
    // An empty message still gets its prefix. Passing it through "%s" avoids compiler warnings
    // about a zero-length format.
    EXPECT_EQ(stderr_of([] { print_error("%s", ""); }), "tool: ");
}

TEST_F(Prog, PrefixFollowsTheLatestName) {
    SKIP_UNLESS_STDERR_CAN_BE_CAPTURED();
    prog_init("other", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(stderr_of([] { print_error("x\n"); }), "other: x\n");
    // A null name replaces "other" with "?" rather than keeping the earlier name.
    prog_init(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(stderr_of([] { print_error("x\n"); }), "?: x\n");
    EXPECT_EQ(stderr_of([] { print_msg(0, "x\n"); }), "?: x\n");
}

// Level 0 passes the threshold at verbosity 0, so the silence comes from the null format alone,
// and the prefix is held back too.
TEST_F(Prog, NullFormatWritesNothing) {
    SKIP_UNLESS_STDERR_CAN_BE_CAPTURED();
    EXPECT_EQ(stderr_of([] {
                  print_msg(0, nullptr);
                  print_msg_plain(0, nullptr);
                  print_error(nullptr);
              }),
              "");
}

TEST_F(Prog, BannerShowsTheIdentityAndUsage) {
    prog_init("tool", "Sample tool", "1.0", "A. Author", "Info");
    EXPECT_EQ(banner_of("tool", "[options]"),
              "\ntool v1.0 (Sample tool)\nA. Author\nInfo\nUsage: tool [options]\n");
}

TEST_F(Prog, BannerDefaultsTheAuthorAndInformationLines) {
    // SetUp passed null for the author and information line, so both defaults appear.
    EXPECT_EQ(banner_of("tool", "[options]"),
              "\ntool v1.0 (Sample tool)\n"
              "Built with the detmath utility library\n"
              "No further information\n"
              "Usage: tool [options]\n");
}

TEST_F(Prog, BannerMarksTextsNeverSet) {
    prog_init(nullptr, nullptr, nullptr, nullptr, nullptr);
    // "Usage:" is followed by two blanks: one before the command and one between command and
    // usage, both of them empty here.
    EXPECT_EQ(banner_of(nullptr, nullptr),
              "\n? v? (?)\n"
              "Built with the detmath utility library\n"
              "No further information\n"
              "Usage:  \n");
    // There is no output to compare, so this checks only that the call returns.
    prog_print_banner(nullptr, "tool", "");  // a null stream writes nothing
}

}  // namespace
