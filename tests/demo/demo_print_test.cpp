// SPDX-License-Identifier: MIT
// The demonstration's text formats and its test-result line.
#include "alloc_hooks.h"
#include "capture.h"
#include "demo.h"
#include "scratch_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Runs a printer on a temporary stream and returns what it wrote.
template <typename Print>
std::string written_by(Print print) {
    std::FILE* stream = scratch_file();
    if (stream == nullptr) {
        // ASSERT macros return void and cannot be used in a function that returns a string, so the
        // failure is recorded here and the empty result then fails the caller's comparison too.
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    print(stream);
    std::string text;
    // A stream just written to must be repositioned before it is read; this also flushes the
    // buffered output.
    std::rewind(stream);
    // The int keeps EOF distinct from a byte of 0xFF, which a char could confuse with it.
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        text.push_back(static_cast<char>(c));
    }
    std::fclose(stream);
    return text;
}

// In the third row 1234.500 with its leading blank and -1000.250 take nine characters where the
// other entries take eight, so the expected texts also fix how a wide number pushes the rest of
// its row to the right.
const Matrix sample = {{{0.619F, 0.062F, -0.783F, 0},
                        {0.286F, 0.911F, 0.298F, 0},
                        {1234.5F, -0.408F, -1000.25F, 0},
                        {0, 0, 0, 1}}};

TEST(VectorText, LabelAndLengthOfTheFirstThreeLanes) {
    // The length is sqrt(25 + 1 + 289) = sqrt(315), printed as 17.748.
    const Vector a = {-5, 1, 17, 0};
    EXPECT_EQ(written_by([&](std::FILE* s) { vector_fprint(s, "a", &a); }),
              "a=[<-5.000, 1.000, 17.000>=17.748]\n");
}

TEST(VectorText, NoLabelWritesNoEqualsSignAndNoNewline) {
    const Vector b = {1, 2, 0.5F, 0};
    EXPECT_EQ(written_by([&](std::FILE* s) { vector_fprint(s, nullptr, &b); }),
              "[<1.000, 2.000, 0.500>=2.291]");
}

TEST(VectorText, WLaneIsIgnored) {
    // sqrt(9 + 16) is 5; counting w as well would give about 99.1.
    const Vector with_w = {3, 4, 0, 99};
    EXPECT_EQ(written_by([&](std::FILE* s) { vector_fprint(s, "v", &with_w); }),
              "v=[<3.000, 4.000, 0.000>=5.000]\n");
}

TEST(MatrixText, LabelOnTheSecondLineOthersIndented) {
    // The indentation is as wide as the label and its equals sign: five characters for "name=".
    EXPECT_EQ(written_by([](std::FILE* s) { matrix_fprint(s, "name", &sample); }),
              "     [   0.619    0.062   -0.783    0.000]\n"
              "name=[   0.286    0.911    0.298    0.000]\n"
              "     [ 1234.500   -0.408 -1000.250    0.000]\n"
              "     [   0.000    0.000    0.000    1.000]\n");
}

TEST(MatrixText, NoLabelNoIndentation) {
    EXPECT_EQ(written_by([](std::FILE* s) { matrix_fprint(s, nullptr, &sample); }),
              "[   0.619    0.062   -0.783    0.000]\n"
              "[   0.286    0.911    0.298    0.000]\n"
              "[ 1234.500   -0.408 -1000.250    0.000]\n"
              "[   0.000    0.000    0.000    1.000]\n");
}

// Each allocation of the prefix fails in turn (a long label takes two
// passes): the matrix is still printed the same way, label included, and
// nothing is left allocated.
TEST(MatrixText, PrefixAllocationFailureStillPrintsTheLabel) {
#if !defined(DETMATH_STATIC)
    GTEST_SKIP() << "the heap calls of a shared utility library cannot be observed";
#endif
    struct Case {
        std::string label;
        int allocations;
    };
    const Case cases[] = {{"m", 1}, {std::string(70, 'L'), 2}};
    for (const Case& c : cases) {
        const std::string expected =
            written_by([&](std::FILE* s) { matrix_fprint(s, c.label.c_str(), &sample); });
        // Checks the reference itself, since two outputs that both lacked the label would still
        // compare equal. The second line starts after the first newline, and for "m" its first
        // three characters must be "m=[".
        ASSERT_EQ(expected.substr(expected.find('\n') + 1, c.label.size() + 2), c.label + "=[");
        // fail_at counts from zero, so the last round lies past the final allocation and nothing
        // fails in it.
        for (int fail_at = 0; fail_at <= c.allocations; ++fail_at) {
            SCOPED_TRACE(testing::Message()
                         << "label of " << c.label.size() << ", failing allocation " << fail_at);
            std::size_t allocations = 0;
            const std::string degraded = written_by([&](std::FILE* s) {
                // Hooked only around the call under test, so that opening the stream and growing
                // the returned string are neither counted nor made to fail.
                alloc_hooks::start(fail_at);
                matrix_fprint(s, c.label.c_str(), &sample);
                allocations = alloc_hooks::stop().size();
            });
            EXPECT_EQ(degraded, expected);
            EXPECT_EQ(alloc_hooks::live_blocks(), 0);
            // For the long label that is two allocation calls and one release, three entries.
            if (fail_at == c.allocations) {
                // Counts the releases too: the prefix's one block is freed.
                EXPECT_EQ(allocations, static_cast<std::size_t>(c.allocations) + 1);
            }
        }
    }
}

TEST(ReportTest, WritesOneLineToStandardError) {
    SKIP_UNLESS_STDERR_CAN_BE_CAPTURED();
    struct Case {
        const char* name;
        int value;
        int expected;
        const char* line;
    };
    const Case cases[] = {
        {"sum", 3, 3, "Test 'sum': OK\n"},
        {"sum", 3, 4, "Test 'sum': FAILED!\n"},
        {nullptr, 1, 1, "Test '(null)': OK\n"},  // as the header says
    };
    for (const Case& c : cases) {
        int written = 0;
        const std::string text =
            stderr_of([&] { written = report_test(c.name, c.value, c.expected); });
        EXPECT_EQ(text, c.line);
        // The return value is the number of characters written, newline included.
        EXPECT_EQ(written, static_cast<int>(text.size()));
    }
}

}  // namespace
