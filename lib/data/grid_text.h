// The texts the hex grid shows for the data buffer: 16 bytes per row, an address column and a
// dump column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pellam {

inline constexpr int kGridBytesPerRow = 16;
inline constexpr int kGridAddressColumn = 0;
inline constexpr int kGridFirstByteColumn = 1;
inline constexpr int kGridLastByteColumn = 16;
inline constexpr int kGridDumpColumn = 17;
inline constexpr int kGridColumnCount = 18;
inline constexpr int kGridDumpLength = 17;

// "Address", "+00" to "+0F", "Dump Data".
std::string GridHeaderText(int column);

// The row's first byte address, " %05X".
std::string GridAddressText(int address);

// One byte, "%02X".
std::string GridByteText(std::uint8_t value);

// The 17 dump bytes of the 16 bytes at row: control codes and 0xFC-0xFF as '.', a '-' between
// the two halves, every other byte as itself.
std::string GridDumpText(const std::uint8_t* row);

// The dump as shown, in UTF-8: the 17 bytes decoded as code page 932, so a pair of bytes may show
// as one double-width character. An undefined pair shows as "・" and a lone byte that has no
// character (a lead byte without its second) as '.', so the dump keeps its 17 columns. DEL, a
// control code, shows as '.' too. The user-defined pairs (lead bytes F0 to F9) have no glyph in
// any font, only private-use code points: they show as "・" like undefined ones.
std::string GridDumpDisplay(const std::uint8_t* row);

// The byte a cell's text stands for: at most two hex digits of either case after leading blanks,
// up to the first character that is not one. A text without any digit keeps the previous byte.
std::uint8_t ParseGridCell(std::string_view text, std::uint8_t previous);

// The checksum panel's text, "sum=%04X".
std::string ChecksumText(std::uint16_t sum);

}  // namespace pellam
