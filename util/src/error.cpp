// SPDX-License-Identifier: MIT
// Unsigned-number parsing, and the error codes with their texts.
#include <detmath/error.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

static_assert(UINT_MAX == 0xFFFFFFFFU, "parse_unsigned reads 32-bit numbers");

constexpr std::array<const char*, ERR_COMPRESSION + 1> messages = {
    "No error",
    "Unknown error",
    "File open error",
    "Read error",
    "Write error",
    "Seek error",
    "Resource not found",
    "Invalid data",
    "Memory allocation failure",
    "Already initialized",
    "Initialization failed",
    "Invalid arguments",
    "NULL pointer",
    "Operation not supported",
    "Out of data",
    "Extra data",
    "Bounds check failed",
    "File is not a PACK",
    "Unsupported PACK version",
    "Invalid data, corrupted file",
    "Error in compression",
};

// The value of c as a digit in base 10 or 16, or -1 when it is none.
int digit_value(char c, unsigned int base) {
    int digit = -1;
    if (c >= '0' && c <= '9') {
        digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
    }
    return digit;
}

// What sscanf's "%u" (base 10) or "%x" (base 16) reads from text, except
// that a minus sign or a number above UINT_MAX is a failure rather than a
// wrapped value. *value is written only on success.
bool convert(const char* text, unsigned int base, unsigned int* value) {
    const char* p = text;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)) != 0) {
        ++p;
    }
    if (*p == '-') {
        return false;
    }
    if (*p == '+') {
        ++p;
    }
    bool have_digit = false;
    // "%x" takes an optional 0x or 0X prefix; its 0 is a digit by itself, so
    // "0x" with nothing after it reads as 0.
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        have_digit = true;
        p += 2;
    }
    unsigned int number = 0;
    for (; digit_value(*p, base) >= 0; ++p) {
        const auto digit = static_cast<unsigned int>(digit_value(*p, base));
        if (number > (UINT_MAX - digit) / base) {
            return false;
        }
        number = number * base + digit;
        have_digit = true;
    }
    if (!have_digit) {
        return false;
    }
    *value = number;
    return true;
}

}  // namespace

extern "C" {

bool parse_unsigned(const char* text, unsigned int* value) {
    if (text == nullptr || value == nullptr) {
        return false;
    }
    if (text[0] == '$') {
        return convert(text + 1, 16, value);
    }
    if (text[0] == '0' && text[1] == 'x') {
        return convert(text + 2, 16, value);
    }
    return convert(text, 10, value);
}

int error_from_errno() {
    const int number = errno;
    if (number < 0 || number > INT_MAX - ERR_ERRNO_BASE) {
        return ERR_UNKNOWN;
    }
    return ERR_ERRNO_BASE + number;
}

const char* error_string(int code) {
    if (code >= ERR_ERRNO_BASE) {
        // The library is single-threaded; the caller gets strerror's text as
        // it stands.
        const char* text = std::strerror(code - ERR_ERRNO_BASE);  // NOLINT(concurrency-mt-unsafe)
        return text != nullptr ? text : messages[ERR_UNKNOWN];
    }
    if (code >= ERR_OK && code <= ERR_COMPRESSION) {
        return messages[static_cast<unsigned int>(code)];
    }
    return messages[ERR_UNKNOWN];
}

}  // extern "C"
