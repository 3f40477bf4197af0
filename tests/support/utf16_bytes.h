// Test input: the bytes of a UTF-16 text file, as Notepad saves one.
#pragma once

#include <string>
#include <string_view>

namespace pellam {

// Text as the bytes of a UTF-16 file, a byte order mark in front.
inline std::string Utf16(std::u16string_view text, bool bigEndian = false) {
    const std::u16string units = u"\uFEFF" + std::u16string(text);
    std::string bytes;
    for (const char16_t unit : units) {
        const auto low = static_cast<char>(unit & 0xFF);
        const auto high = static_cast<char>(unit >> 8);
        bytes.append(bigEndian ? std::string{high, low} : std::string{low, high});
    }
    return bytes;
}

}  // namespace pellam
