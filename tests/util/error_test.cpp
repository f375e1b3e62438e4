// SPDX-License-Identifier: MIT
// Unsigned parsing and the error codes' texts.
#include <detmath/error.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned int untouched = 0xDEADBEEFU;

struct ParseCase {
    const char* text;
    bool parsed;
    unsigned int value;  // expected when parsed
};

TEST(ParseUnsigned, ReadsTheThreeNotations) {
    const ParseCase cases[] = {
        {"31", true, 31},
        {"0", true, 0},
        {"$1F", true, 31},
        {"$1f", true, 31},
        {"0x1F", true, 31},
        {"0x1f", true, 31},
        {"0X1F", true, 0},  // an upper-case X is no prefix: decimal, stops at the X
        {"$", false, 0},
        {"0x", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"$g", false, 0},
        {"12abc", true, 12},  // whatever follows the digits is ignored
        {"1 2", true, 1},
        {"$1fz", true, 31},
        {"  42", true, 42},  // white space before the digits is skipped
        {"\t\n\v\f\r7", true, 7},
        {"$ 1f", true, 31},
        {"0x 1f", true, 31},
        {" 0x1f", true, 0},  // a blank first means decimal, which stops at the x
        {"+7", true, 7},
        {"$+1f", true, 31},
        {"+", false, 0},
        {"+ 1", false, 0},
        {"++1", false, 0},
        // "%x" takes its own optional prefix after the notation's.
        {"$0x1F", true, 31},
        {"$0X1f", true, 31},
        {"0x0x1", true, 1},
        {"0x0X1", true, 1},
        {"$0x", true, 0},  // the prefix's 0 is a digit by itself
        {"$0xg", true, 0},
        {"$+0x10", true, 16},
        {"$0x+1", true, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        unsigned int value = untouched;
        EXPECT_EQ(parse_unsigned(c.text, &value), c.parsed);
        EXPECT_EQ(value, c.parsed ? c.value : untouched);
    }
}

// sscanf wraps these silently; here they are no number, and *value keeps
// what it held.
TEST(ParseUnsigned, RefusesOverflowAndMinusSigns) {
    const ParseCase cases[] = {
        {"4294967295", true, UINT_MAX},
        {"$FFFFFFFF", true, UINT_MAX},
        {"0xffffffff", true, UINT_MAX},
        {"00000000000000000000004294967295", true, UINT_MAX},  // leading zeros are no overflow
        {"$00000000000000000000FFFFFFFF", true, UINT_MAX},
        {"4294967296", false, 0},
        {"4294967300", false, 0},   // the last digit alone overflows
        {"99999999999", false, 0},  // glibc's sscanf gives 1215752191
        {"$100000000", false, 0},
        {"0x100000000", false, 0},
        {"$0x1FFFFFFFF", false, 0},
        {"18446744073709551617", false, 0},  // 2^64 + 1 wraps to 1 in 64 bits
        {"-1", false, 0},
        {"-0", false, 0},
        {"$-1", false, 0},
        {"0x-1", false, 0},
        {"  -1", false, 0},
        {"$ -1f", false, 0},
        {"+-1", false, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        unsigned int value = untouched;
        EXPECT_EQ(parse_unsigned(c.text, &value), c.parsed);
        EXPECT_EQ(value, c.parsed ? c.value : untouched);
    }
}

TEST(ParseUnsigned, NullArgumentsGiveFalse) {
    unsigned int value = untouched;
    EXPECT_FALSE(parse_unsigned(nullptr, &value));
    EXPECT_EQ(value, untouched);
    EXPECT_FALSE(parse_unsigned("12", nullptr));
}

// The part of a hexadecimal text that the C library's "%x" should see. A
// "0x" or "0X" with no hexadecimal digit after it is read as the digit 0 by
// the documented rule (the longest valid run of digits), and by glibc; musl
// (WASI's C library) takes the whole as a prefix that failed to match. The
// C library is therefore shown only the text up to that 0.
std::string hex_conversion_text(const char* rest) {
    std::string text(rest);
    std::size_t digits = text.find_first_not_of(" \t\n\v\f\r");
    if (digits != std::string::npos && (text[digits] == '+' || text[digits] == '-')) {
        ++digits;
    }
    if (digits != std::string::npos && digits + 1 < text.size() && text[digits] == '0' &&
        (text[digits + 1] == 'x' || text[digits + 1] == 'X') &&
        (digits + 2 == text.size() ||
         std::isxdigit(static_cast<unsigned char>(text[digits + 2])) == 0)) {
        text.resize(digits + 1);
    }
    return text;
}

// Every short text over an alphabet of the characters that matter agrees
// with the C library's own conversion, except where that conversion meets a
// minus sign (then false). No text here is long enough to overflow.
TEST(ParseUnsigned, AgreesWithSscanfOnShortTexts) {
    const std::string alphabet = "01fFxX$+- g";
    std::vector<std::string> texts = {""};
    for (std::size_t begin = 0, length = 0; length < 4; ++length) {
        const std::size_t end = texts.size();
        for (std::size_t i = begin; i < end; ++i) {
            for (const char c : alphabet) {
                texts.push_back(texts[i] + c);
            }
        }
        begin = end;
    }
    for (const std::string& text : texts) {
        std::string rest = text;
        const char* directive = "%u%n";
        if (text[0] == '$') {
            rest = hex_conversion_text(text.c_str() + 1);
            directive = "%x%n";
        } else if (text[0] == '0' && text[1] == 'x') {
            rest = hex_conversion_text(text.c_str() + 2);
            directive = "%x%n";
        }
        unsigned int expected = untouched;
        int consumed = 0;
        // NOLINTNEXTLINE(cert-err34-c): the conversion under comparison
        const bool stored = std::sscanf(rest.c_str(), directive, &expected, &consumed) > 0;
        const std::string converted = rest.substr(0, static_cast<std::size_t>(consumed));
        const bool minus = stored && converted.find('-') != std::string::npos;
        unsigned int value = untouched;
        SCOPED_TRACE(testing::Message() << '"' << text << '"');
        EXPECT_EQ(parse_unsigned(text.c_str(), &value), stored && !minus);
        EXPECT_EQ(value, stored && !minus ? expected : untouched);
    }
}

TEST(ErrorString, GivesTheTableTexts) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {ERR_OK, "No error"},
        {ERR_UNKNOWN, "Unknown error"},
        {ERR_FILE_OPEN, "File open error"},
        {ERR_READ, "Read error"},
        {ERR_WRITE, "Write error"},
        {ERR_SEEK, "Seek error"},
        {ERR_NOT_FOUND, "Resource not found"},
        {ERR_INVALID_DATA, "Invalid data"},
        {ERR_MALLOC, "Memory allocation failure"},
        {ERR_ALREADY_INIT, "Already initialized"},
        {ERR_INIT_FAIL, "Initialization failed"},
        {ERR_INVALID_ARGS, "Invalid arguments"},
        {ERR_NULLPTR, "NULL pointer"},
        {ERR_NOT_SUPPORTED, "Operation not supported"},
        {ERR_OUT_OF_DATA, "Out of data"},
        {ERR_EXTRA_DATA, "Extra data"},
        {ERR_BOUNDS, "Bounds check failed"},
        {ERR_NOT_PACK, "File is not a PACK"},
        {ERR_PACK_VERSION, "Unsupported PACK version"},
        {ERR_CORRUPTED, "Invalid data, corrupted file"},
        {ERR_COMPRESSION, "Error in compression"},
    };
    int code = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, code++) << "the codes run 0 to 20 in table order";
        EXPECT_STREQ(error_string(c.code), c.text) << "code " << c.code;
    }
    EXPECT_EQ(ERR_ERRNO_BASE, 100000);
}

TEST(ErrorString, CodesWithoutMeaningAreUnknown) {
    for (const int code : {21, 22, 1000, 99998, 99999, -1, -20, -100000, INT_MIN}) {
        EXPECT_STREQ(error_string(code), "Unknown error") << "code " << code;
    }
}

TEST(ErrorString, ErrnoCodesGiveTheSystemText) {
    std::vector<int> numbers;
    for (int n = 0; n <= 200; ++n) {
        numbers.push_back(n);
    }
    numbers.insert(numbers.end(), {5000, 99999, 100000, INT_MAX - ERR_ERRNO_BASE});
    for (const int n : numbers) {
        // strerror may reuse one buffer: copy each text before the next call.
        const std::string system_text = std::strerror(n);  // NOLINT(concurrency-mt-unsafe)
        const std::string text = error_string(ERR_ERRNO_BASE + n);
        EXPECT_EQ(text, system_text) << "error number " << n;
    }
}

// Sampled over all of int: the text is never null.
TEST(ErrorString, NeverNull) {
    for (long long code = INT_MIN; code <= INT_MAX; code += 65521) {
        ASSERT_NE(error_string(static_cast<int>(code)), nullptr) << "code " << code;
    }
    ASSERT_NE(error_string(INT_MAX), nullptr);
}

TEST(ErrorFromErrno, AddsTheBaseWhereTheSumFits) {
    struct Case {
        int number;
        int code;
    };
    const Case cases[] = {
        {0, ERR_ERRNO_BASE},
        {EINVAL, ERR_ERRNO_BASE + EINVAL},
        {ENOENT, ERR_ERRNO_BASE + ENOENT},
        {INT_MAX - ERR_ERRNO_BASE, INT_MAX},
        {INT_MAX - ERR_ERRNO_BASE + 1, ERR_UNKNOWN},  // the sum would overflow
        {INT_MAX, ERR_UNKNOWN},
        {-1, ERR_UNKNOWN},  // would land on a library code
        {-ERR_ERRNO_BASE, ERR_UNKNOWN},
        {INT_MIN, ERR_UNKNOWN},
    };
    for (const Case& c : cases) {
        errno = c.number;
        EXPECT_EQ(error_from_errno(), c.code) << "errno " << c.number;
    }

    errno = EACCES;
    const std::string text = error_string(error_from_errno());
    EXPECT_EQ(text, std::strerror(EACCES));  // NOLINT(concurrency-mt-unsafe)
    errno = 0;
}

}  // namespace
