/*
 * Turns buffer bytes into the grid's texts and a typed cell back into a byte. The dump is built in
 * two stages: GridDumpText makes 17 raw bytes, then GridDumpDisplay decodes them and replaces what
 * has no glyph. Nothing is kept between calls, and a row pointer must have 16 readable bytes.
 */
#include "data/grid_text.h"

#include <algorithm>
#include <cstdio>

#include "data/code_page_932.h"
#include "data/hex_bytes.h"

namespace pellam {
namespace {

char DumpCharacter(std::uint8_t value) {
    return (value < 0x20 || value >= 0xFC) ? '.' : static_cast<char>(value);
}

// U+E000 to U+EFFF, the private-use code points code page 932 gives its user-defined pairs, are
// the UTF-8 sequences that begin with 0xEE.
void ReplacePrivateUse(std::string& text) {
    // Each such sequence is three bytes long, as is the replacement, so the text keeps its length
    // and the search can resume just past it.
    constexpr char kPrivateUseLead = '\xEE';
    for (std::size_t at = text.find(kPrivateUseLead); at != std::string::npos;
         at = text.find(kPrivateUseLead, at + kCp932Undefined.size())) {
        text.replace(at, kCp932Undefined.size(), kCp932Undefined);
    }
}

}  // namespace

std::string GridHeaderText(int column) {
    if (column == kGridAddressColumn) {
        return "Address";
    }
    if (column == kGridDumpColumn) {
        return "Dump Data";
    }
    char text[8];
    // Column 1 gives "+00" and column 16 gives "+0F"; the mask holds the number to two digits.
    std::snprintf(text, sizeof text, "+%02X", (column - kGridFirstByteColumn) & 0xFF);
    return text;
}

std::string GridAddressText(int address) {
    char text[16];
    std::snprintf(text, sizeof text, " %05X", static_cast<unsigned>(address));
    return text;
}

std::string GridByteText(std::uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

std::string GridDumpText(const std::uint8_t* row) {
    std::string dump;
    dump.reserve(kGridDumpLength);
    for (int k = 0; k < kGridBytesPerRow; ++k) {
        // The dash falls after the eighth byte. It is no valid second byte in code page 932, so a
        // pair split across the halves is not joined.
        if (k == kGridBytesPerRow / 2) {
            dump.push_back('-');
        }
        dump.push_back(DumpCharacter(row[k]));
    }
    return dump;
}

std::string GridDumpDisplay(const std::uint8_t* row) {
    std::string shown = Cp932ToUtf8(GridDumpText(row), ".");
    std::ranges::replace(shown, '\x7F', '.');  // a control code, drawn as a box otherwise
    ReplacePrivateUse(shown);
    return shown;
}

// " 4G" gives 04 and "1F3" gives 1F, while "G" keeps the previous byte. Stopping at two digits
// keeps the value within a byte.
std::uint8_t ParseGridCell(std::string_view text, std::uint8_t previous) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    int value = 0;
    int digits = 0;
    for (; pos < text.size() && digits < 2; ++pos, ++digits) {
        const int digit = HexDigitValue(text[pos]);
        if (digit < 0) {
            break;
        }
        value = value * 16 + digit;
    }
    return digits == 0 ? previous : static_cast<std::uint8_t>(value);
}

std::string ChecksumText(std::uint16_t sum) {
    char text[16];
    std::snprintf(text, sizeof text, "sum=%04X", sum);
    return text;
}

}  // namespace pellam
