// SPDX-License-Identifier: MIT
// str_printf_alloc against the C library's own snprintf. The input chooses
// the pieces of a format from a safe grammar (literal text with every '%'
// doubled, "%%", "%s", "%d", "%*d" and "%.*s") and their arguments; the
// input itself never becomes a format. The property: the result is null
// exactly when snprintf reports an error, and otherwise holds exactly the
// text snprintf produces.
#include <detmath/mem.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The arguments travel in a pack whose types are fixed at compile time, one
// int or one string per slot; this bounds the slots one format may use.
constexpr std::size_t max_arguments = 8;
// Bounds that keep one run below a few megabytes of text.
constexpr int max_width = 4096;
constexpr int max_repeat = 1024;
constexpr std::size_t max_literal = 64;

struct Argument {
    bool is_text = false;
    int number = 0;
    std::string text;
};

struct Format {
    std::string text;
    std::vector<Argument> arguments;
};

[[noreturn]] void fail(const char* what, const std::string& format) {
    std::fprintf(stderr, "str_printf_alloc: %s\nformat (%zu bytes): \"%.500s\"\n", what,
                 format.size(), format.c_str());
    std::abort();
}

// The trailing 0 after the arguments is never consumed by the format (C
// allows excess arguments); it keeps the call from having none at all.
template <typename... Args>
void check(const std::string& format, Args... args) {
    const int needed = std::snprintf(nullptr, 0, format.c_str(), args..., 0);
    char* result = str_printf_alloc(format.c_str(), args..., 0);
    if (needed < 0) {
        if (result != nullptr) {
            fail("a result although the C library reports a formatter error", format);
        }
        return;
    }
    if (result == nullptr) {
        fail("null for a text the C library formats", format);
    }
    std::string expected(static_cast<std::size_t>(needed) + 1, '\0');
    std::snprintf(expected.data(), expected.size(), format.c_str(), args..., 0);
    expected.pop_back();
    if (std::strlen(result) != expected.size() ||
        std::memcmp(result, expected.data(), expected.size()) != 0) {
        fail("the text differs from the C library's", format);
    }
    mem_free(result);
}

template <std::size_t Depth, typename... Args>
void call_with_arguments(const Format& format, Args... args) {
    if constexpr (Depth == max_arguments) {
        check(format.text, args...);
    } else {
        if (Depth == format.arguments.size()) {
            check(format.text, args...);
            return;
        }
        const Argument& argument = format.arguments[Depth];
        if (argument.is_text) {
            call_with_arguments<Depth + 1>(format, args..., argument.text.c_str());
        } else {
            call_with_arguments<Depth + 1>(format, args..., argument.number);
        }
    }
}

// Literal text: any byte but the terminator, '%' written as "%%".
void append_literal(std::string& format, const std::string& piece, int repeat) {
    std::string escaped;
    for (const char c : piece) {
        if (c == '%') {
            escaped += "%%";
        } else if (c != '\0') {
            escaped += c;
        }
    }
    for (int i = 0; i < repeat; ++i) {
        format += escaped;
    }
}

Format build_format(FuzzedDataProvider& input) {
    Format format;
    const auto has_room = [&](std::size_t slots) {
        return format.arguments.size() + slots <= max_arguments;
    };
    const auto number = [](int value) { return Argument{false, value, {}}; };
    const auto text = [](std::string value) { return Argument{true, 0, std::move(value)}; };
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 5)) {
            case 0: {
                const std::string piece = input.ConsumeRandomLengthString(max_literal);
                append_literal(format.text, piece, input.ConsumeIntegralInRange(1, max_repeat));
                break;
            }
            case 1:
                format.text += "%%";
                break;
            case 2:
                if (has_room(1)) {
                    format.text += "%s";
                    format.arguments.push_back(text(input.ConsumeRandomLengthString()));
                }
                break;
            case 3:
                if (has_room(1)) {
                    format.text += "%d";
                    format.arguments.push_back(number(input.ConsumeIntegral<int>()));
                }
                break;
            case 4:
                if (has_room(2)) {
                    // A negative width means left-justified in a field of
                    // its magnitude.
                    format.text += "%*d";
                    format.arguments.push_back(
                        number(input.ConsumeIntegralInRange(-max_width, max_width)));
                    format.arguments.push_back(number(input.ConsumeIntegral<int>()));
                }
                break;
            default:
                if (has_room(2)) {
                    // A negative precision counts as none.
                    format.text += "%.*s";
                    format.arguments.push_back(
                        number(input.ConsumeIntegralInRange(-16, max_width)));
                    format.arguments.push_back(text(input.ConsumeRandomLengthString()));
                }
                break;
        }
    }
    return format;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    call_with_arguments<0>(build_format(input));
    return 0;
}
