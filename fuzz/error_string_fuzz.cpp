// error_string on any int, and on the 256 codes from there up: never null,
// and the text the rules give: the table for 0 to 20, "Unknown error" for
// negative codes and 21 to 99999, strerror(code - 100000) from 100000 up.
//
// Input: the code as four bytes, little-endian; missing bytes are zero.
#include <detmath/error.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* table[] = {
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

[[noreturn]] void fail(int code, const char* what, const std::string& text) {
    std::fprintf(stderr, "error_string(%d): %s: \"%s\"\n", code, what, text.c_str());
    std::abort();
}

void check(int code) {
    const char* given = error_string(code);
    if (given == nullptr) {
        fail(code, "null", "");
    }
    // Copied before strerror is called again: its text may live in a buffer
    // that the next call reuses.
    const std::string text = given;
    std::string expected;
    if (code >= 100000) {
        expected = std::strerror(code - 100000);  // NOLINT(concurrency-mt-unsafe)
    } else if (code >= 0 && code <= 20) {
        expected = table[code];
    } else {
        expected = "Unknown error";
    }
    if (text != expected) {
        fail(code, "differs from the rules", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < size && i < 4; ++i) {
        bits |= std::uint32_t{data[i]} << (8U * i);
    }
    const auto first = static_cast<int>(bits);
    for (int offset = 0; offset < 256 && first <= INT_MAX - offset; ++offset) {
        check(first + offset);
    }
    return 0;
}
