// The 29 chip types the programmer supports, in the order of the chip type list.
#pragma once

#include <cstdint>
#include <string_view>

namespace pellam {

enum class ChipFamily {
    Spi8,      // 25Cxxx / M95xxx: byte addresses, instruction + address frame
    Bitrev16,  // BR90xx: 16-bit words, every byte bit-reversed on the wire
    Swap16,    // AK64xx: 16-bit words, the two bytes of a data word exchanged
};

struct ChipTypeInfo {
    std::string_view name;
    int size;         // bytes
    int page;         // bytes one write command may cover; also the compare chunk
    int addressBits;  // bits following an Spi8 instruction (8, 16 or 24); 0 for 3-wire
};

inline constexpr int kChipTypeCount = 29;
inline constexpr int kDefaultChipRow = 1;  // "25C020(2K)"
inline constexpr int kLargestChipSize = 131072;

bool IsValidChipRow(int row);
const ChipTypeInfo& ChipAt(int row);
ChipFamily ChipFamilyOf(int row);
bool IsThreeWire(ChipFamily family);
bool HasNinthAddressBit(int row);  // 4 Kbit SPI parts carry address bit 8 in the instruction
bool HasEraseAndIdentifier(int row);

// Command words for the selected row. Spi8 takes byte addresses and only the low byte is sent;
// the 16-bit families take word addresses and send the whole word, high byte first.
std::uint16_t ReadCommand(int row, int address);
std::uint16_t WriteCommand(int row, int address);

// Finds a row by its list name (case-insensitive, with or without the "(2K)" suffix) or number.
int FindChipRow(std::string_view nameOrRow);

}  // namespace pellam
