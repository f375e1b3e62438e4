// SPDX-License-Identifier: MIT
// parse_unsigned on any text against a reference written straight from the
// documented rules, in a different way from the implementation: it cuts out
// the digit run first and judges its size by its length and spelling, not by
// an overflow test while accumulating.
//
// The rules: "$" then hexadecimal, "0x" (lower-case x) then hexadecimal,
// anything else decimal. Then, as sscanf's "%x" or "%u": white space is
// skipped, one plus sign is allowed, hexadecimal may carry a further "0x" or
// "0X" whose 0 counts as a digit, the longest run of digits is read and the
// rest ignored. False on no digit, on a minus sign, or on a number beyond 32
// bits; on false *value is not written.
#include <detmath/error.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c, bool hex) {
    if (c >= '0' && c <= '9') {
        return true;
    }
    return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

unsigned digit_of(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a') + 10;
    }
    return static_cast<unsigned>(c - 'A') + 10;
}

std::optional<std::uint32_t> reference(const std::string& text) {
    std::size_t at = 0;
    bool hex = false;
    if (text.starts_with("$")) {
        hex = true;
        at = 1;
    } else if (text.starts_with("0x")) {
        hex = true;
        at = 2;
    }
    while (at < text.size() && is_blank(text[at])) {
        ++at;
    }
    if (at < text.size() && text[at] == '-') {
        return std::nullopt;
    }
    if (at < text.size() && text[at] == '+') {
        ++at;
    }
    std::string digits;
    if (hex && at + 1 < text.size() && text[at] == '0' &&
        (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        digits = "0";
        at += 2;
    }
    while (at < text.size() && is_digit(text[at], hex)) {
        digits += text[at++];
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    const std::size_t first = digits.find_first_not_of('0');
    const std::string significant = first == std::string::npos ? "" : digits.substr(first);
    // Beyond 32 bits: more than eight hexadecimal digits, or more than ten
    // decimal ones, or ten that spell more than 4294967295.
    if (hex ? significant.size() > 8
            : significant.size() > 10 || (significant.size() == 10 && significant > "4294967295")) {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    for (const char c : significant) {
        number = number * (hex ? 16U : 10U) + digit_of(c);
    }
    return static_cast<std::uint32_t>(number);
}

[[noreturn]] void fail(const std::string& text, const char* what) {
    std::fprintf(stderr, "parse_unsigned(\"%s\"): %s\n", text.c_str(), what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The text ends at its first NUL, as a C string does.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = bytes.substr(0, bytes.find('\0'));

    constexpr unsigned int untouched = 0xA5A5A5A5U;
    unsigned int value = untouched;
    const bool parsed = parse_unsigned(text.c_str(), &value);
    const std::optional<std::uint32_t> expected = reference(text);
    if (parsed != expected.has_value()) {
        fail(text,
             parsed ? "true where the rules give false" : "false where the rules read a number");
    }
    if (parsed && value != *expected) {
        fail(text, "read a different number");
    }
    if (!parsed && value != untouched) {
        fail(text, "wrote *value although it returned false");
    }
    return 0;
}
