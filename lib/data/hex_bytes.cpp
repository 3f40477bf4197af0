/*
 * Converts between byte sequences and their hex text. ParseHexBytes accepts the text as a whole or
 * not at all, and reads what HexBytesText writes, except the empty text of zero bytes.
 */
#include "data/hex_bytes.h"

#include <cstdio>

namespace pellam {
namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// Blanks may separate pairs but not split one: "0AFF" and "0a ff" both give 0A, FF, while "0 A",
// "0AF" and blank text give nothing.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    int high = -1;  // the first digit of a pair still open
    for (char c : text) {
        if (IsSeparator(c)) {
            if (high >= 0) {
                return std::nullopt;  // a group of odd length
            }
            continue;
        }
        const int digit = HexDigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
        } else {
            // For "3C", high is 3 and digit 12, giving 0x3C.
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0 || bytes.empty()) {
        return std::nullopt;
    }
    return bytes;
}

std::string HexBytesText(const std::uint8_t* data, int length) {
    std::string text;
    text.reserve(static_cast<std::size_t>(length) * 3);
    for (int i = 0; i < length; ++i) {
        // Room for a space, two digits and the terminator, the longest piece written.
        char pair[4];
        std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", data[i]);
        text += pair;
    }
    return text;
}

}  // namespace pellam
