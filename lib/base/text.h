// Names as users type them: chip types, file extensions, keys and languages, in either case.
#pragma once

#include <algorithm>
#include <string_view>

namespace pellam {

// ASCII letters alone, whatever the locale: every name compared so is ASCII.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace pellam
