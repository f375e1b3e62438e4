// SPDX-License-Identifier: MIT
// Heap wrappers and string helpers, with the heap calls they make observed.
#include <detmath/mem.h>

#include "alloc_hooks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using alloc_hooks::Call;
using alloc_hooks::Kind;

std::vector<std::size_t> allocation_sizes(const std::vector<Call>& calls) {
    std::vector<std::size_t> sizes;
    for (const Call& call : calls) {
        if (call.kind != Kind::free) {
            sizes.push_back(call.size);
        }
    }
    return sizes;
}

TEST(MemWrappers, MapOntoTheHeap) {
    void* block = mem_alloc(16);
    ASSERT_NE(block, nullptr);
    block = mem_realloc(block, 4096);
    ASSERT_NE(block, nullptr);
    mem_free(block);

    const auto* zeroed = static_cast<const unsigned char*>(mem_alloc_zeroed(32));
    ASSERT_NE(zeroed, nullptr);
    const auto* array = static_cast<const unsigned char*>(mem_calloc(8, 4));
    ASSERT_NE(array, nullptr);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(zeroed[i], 0);
        EXPECT_EQ(array[i], 0);
    }
    mem_free(const_cast<unsigned char*>(zeroed));
    mem_free(const_cast<unsigned char*>(array));
    mem_free(nullptr);
}

TEST(MemWrappers, NegativeSizesAndOverflowingCountsFail) {
    EXPECT_EQ(mem_alloc(-1), nullptr);
    EXPECT_EQ(mem_alloc_zeroed(-1), nullptr);
    EXPECT_EQ(mem_calloc(-1, 4), nullptr);
    EXPECT_EQ(mem_calloc(4, INT_MIN), nullptr);
    void* block = mem_alloc(8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mem_realloc(block, -5), nullptr);  // the block stays valid
    mem_free(block);
}

// Size 0 resizes to one byte on every C library: the block is never freed
// behind the caller's back, so null means failure and the block is still
// the caller's, as for any other size.
TEST(MemWrappers, ReallocToSizeZeroKeepsABlock) {
    void* block = mem_alloc(16);
    ASSERT_NE(block, nullptr);
    alloc_hooks::start();
    void* resized = mem_realloc(block, 0);
    const auto sizes = allocation_sizes(alloc_hooks::stop());
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(sizes, std::vector<std::size_t>{1});
    mem_free(resized);

    // When it fails, the block is left as it was: freeing it is right, and
    // the leak checker of the sanitizer build would see it otherwise.
    block = mem_alloc(16);
    ASSERT_NE(block, nullptr);
    alloc_hooks::start(0);
    EXPECT_EQ(mem_realloc(block, 0), nullptr);
    alloc_hooks::stop();
    mem_free(block);
}

TEST(StrDup, CopiesOrGivesNull) {
    alloc_hooks::start();
    EXPECT_EQ(str_dup(nullptr), nullptr);
    EXPECT_TRUE(alloc_hooks::stop().empty());  // null needs no memory

    alloc_hooks::start();
    char* empty = str_dup("");
    const auto sizes = allocation_sizes(alloc_hooks::stop());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    EXPECT_EQ(sizes, std::vector<std::size_t>{1});
    mem_free(empty);

    const char text[] = "geometry";
    char* copy = str_dup(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, text);
    EXPECT_STREQ(copy, text);
    mem_free(copy);
}

TEST(StrPrintfAlloc, FormatsShortTexts) {
    char* prefix = str_printf_alloc("%s=", "m");
    ASSERT_NE(prefix, nullptr);
    EXPECT_STREQ(prefix, "m=");
    mem_free(prefix);

    char* numbers = str_printf_alloc("%d/%05.1f/%x", -42, 3.5, 255U);
    ASSERT_NE(numbers, nullptr);
    EXPECT_STREQ(numbers, "-42/003.5/ff");
    mem_free(numbers);
}

// The heap calls of the growth loop: one 64-byte block for texts that fit
// with their terminator, a second pass in a block of exactly the needed size
// otherwise.
TEST(StrPrintfAlloc, GrowsTheBlockToTheNeededSize) {
    struct Case {
        std::size_t length;
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {
        {0, {64}},
        {63, {64}},
        {64, {64, 65}},  // exactly fills the block, no room for the terminator
        {65, {64, 66}},
        {1000, {64, 1001}},
        {std::size_t{5} << 20U, {64, (std::size_t{5} << 20U) + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length);
        const std::string text(c.length, 'x');
        alloc_hooks::start();
        char* result = str_printf_alloc("%s", text.c_str());
        const auto calls = alloc_hooks::stop();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result, text);
        EXPECT_EQ(allocation_sizes(calls), c.sizes);
        mem_free(result);
    }
}

TEST(StrPrintfAlloc, EmptyFormatGivesEmptyString) {
    char* result = str_printf_alloc("%s", "");
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "");
    mem_free(result);
}

// A negative count from a C99 formatter is an output error: the block is
// released and null returned at once instead of growing without end.
TEST(StrPrintfAlloc, FormatterErrorGivesNullWithoutGrowing) {
    const wchar_t unencodable[] = {static_cast<wchar_t>(0xD800), 0};  // a lone surrogate
    char probe[8];
    if (std::snprintf(probe, sizeof probe, "%ls", unencodable) >= 0) {
        GTEST_SKIP() << "this C library's formatter does not fail on a lone surrogate";
    }
    alloc_hooks::start();
    char* result = str_printf_alloc("%ls", unencodable);
    const auto calls = alloc_hooks::stop();
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(allocation_sizes(calls), std::vector<std::size_t>{64});
    EXPECT_EQ(alloc_hooks::live_blocks(), 0);
}

// Every allocation of each helper fails in turn, then none: each failure
// gives null and leaves no block behind (a failed second pass releases the
// first block); with no failure the text is right, the result is the only
// block left, and the helper made exactly the allocations counted here, so
// that the loop has failed every one of them.
TEST(StrHelpers, EachAllocationFailingGivesNullWithoutLeaks) {
    using Helper = char* (*)(const std::string&);
    const Helper dup = [](const std::string& s) { return str_dup(s.c_str()); };
    const Helper bracketed = [](const std::string& s) {
        return str_printf_alloc("<%s>", s.c_str());
    };
    const Helper number = [](const std::string&) { return str_printf_alloc("%d", 7); };
    struct Case {
        const char* name;
        Helper call;
        std::string argument;
        std::string expected;
        int allocations;
    };
    const auto in_brackets = [](std::size_t length) {
        std::string text(length, 'y');
        text.front() = '<';
        text.back() = '>';
        return text;
    };
    const Case cases[] = {
        {"str_dup of an empty text", dup, "", "", 1},
        {"str_dup", dup, "geometry", "geometry", 1},
        {"str_printf_alloc, short", number, "", "7", 1},
        {"str_printf_alloc, 63 characters in one pass", bracketed, std::string(61, 'y'),
         in_brackets(63), 1},
        {"str_printf_alloc, 64 characters in two passes", bracketed, std::string(62, 'y'),
         in_brackets(64), 2},
        {"str_printf_alloc, 65 characters in two passes", bracketed, std::string(63, 'y'),
         in_brackets(65), 2},
        {"str_printf_alloc, 500 characters", bracketed, std::string(498, 'y'), in_brackets(500), 2},
        {"str_printf_alloc, 3 MiB", bracketed, std::string((std::size_t{3} << 20U) - 2, 'y'),
         in_brackets(std::size_t{3} << 20U), 2},
    };
    for (const Case& c : cases) {
        for (int fail_at = 0; fail_at <= c.allocations; ++fail_at) {
            SCOPED_TRACE(testing::Message() << c.name << ", failing allocation " << fail_at);
            alloc_hooks::start(fail_at);
            char* result = c.call(c.argument);
            const auto calls = alloc_hooks::stop();
            const long live = alloc_hooks::live_blocks();
            if (fail_at < c.allocations) {
                EXPECT_EQ(result, nullptr);
                EXPECT_EQ(live, 0);
            } else {
                ASSERT_NE(result, nullptr);
                EXPECT_EQ(result, c.expected);
                EXPECT_EQ(live, 1);
                EXPECT_EQ(allocation_sizes(calls).size(), static_cast<std::size_t>(c.allocations));
            }
            mem_free(result);
        }
    }
}

}  // namespace
