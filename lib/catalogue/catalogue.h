// The chip types the programmer supports, in the order of the chip type list. Each entry says
// everything the program needs to know about its chip; nothing is derived from its row.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pellam {

enum class ChipFamily {
    Spi8,      // 25Cxxx / M95xxx: byte addresses, instruction + address frame
    Bitrev16,  // BR90xx: 16-bit words, every byte bit-reversed on the wire
    Swap16,    // AK64xx: 16-bit words, the two bytes of a data word exchanged
};

struct ChipTypeInfo {
    std::string_view name;  // the text of the list entry
    ChipFamily family;
    int size;         // bytes
    int page;         // bytes one write command may cover; also the compare chunk
    int addressBits;  // bits following an Spi8 instruction (8, 16 or 24); 0 for 3-wire
    // Address bits that travel in the instruction byte (the high byte of a 3-wire command word):
    // Spi8: 1 puts address bit 8 into bit 3 of the instruction (4 Kbit parts).
    // Bitrev16: the lowest n bits of the word address go into the top of the high byte and the
    //   rest into the low byte, since the part takes its address least significant bit first.
    // Swap16: word address bits 8 and up go into the bottom of the high byte.
    int opcodeAddressBits;
    bool hasEraseAndIdentifier;  // sector erase, chip erase and the identifier read
};

// clang-format off
inline constexpr std::array kChipCatalogue = std::to_array<ChipTypeInfo>({
//   name               family                  size    page  addr  opcode  erase and id
    {"25C010(1K)",      ChipFamily::Spi8,       128,    1,    8,    0,      false},
    {"25C020(2K)",      ChipFamily::Spi8,       256,    4,    8,    0,      false},
    {"25C040(4K)",      ChipFamily::Spi8,       512,    4,    8,    1,      false},
    {"25C080(8K)",      ChipFamily::Spi8,       1024,   16,   16,   0,      false},
    {"25C160(16K)",     ChipFamily::Spi8,       2048,   16,   16,   0,      false},
    {"25C320(32K)",     ChipFamily::Spi8,       4096,   32,   16,   0,      false},
    {"25C640(64K)",     ChipFamily::Spi8,       8192,   32,   16,   0,      false},
    {"25C128(128K)",    ChipFamily::Spi8,       16384,  64,   16,   0,      false},
    {"25C256(256K)",    ChipFamily::Spi8,       32768,  64,   16,   0,      false},
    {"25C512(512K)",    ChipFamily::Spi8,       65536,  128,  24,   0,      true},
    {"25C1024(1024K)",  ChipFamily::Spi8,       131072, 128,  24,   0,      true},
    {"M95010(1K)",      ChipFamily::Spi8,       128,    1,    8,    0,      false},
    {"M95020(2K)",      ChipFamily::Spi8,       256,    4,    8,    0,      false},
    {"M95040(4K)",      ChipFamily::Spi8,       512,    4,    8,    1,      false},
    {"M95080(8K)",      ChipFamily::Spi8,       1024,   16,   16,   0,      false},
    {"M95160(16K)",     ChipFamily::Spi8,       2048,   16,   16,   0,      false},
    {"M95320(32K)",     ChipFamily::Spi8,       4096,   32,   16,   0,      false},
    {"M95640(64K)",     ChipFamily::Spi8,       8192,   32,   16,   0,      false},
    {"M95128(128K)",    ChipFamily::Spi8,       16384,  64,   16,   0,      false},
    {"M95256(256K)",    ChipFamily::Spi8,       32768,  64,   16,   0,      false},
    {"BR9010(1K)",      ChipFamily::Bitrev16,   128,    2,    0,    0,      false},
    {"BR9020(2K)",      ChipFamily::Bitrev16,   256,    2,    0,    0,      false},
    {"BR9040(4K)",      ChipFamily::Bitrev16,   512,    2,    0,    0,      false},
    {"BR9080(8K)",      ChipFamily::Bitrev16,   1024,   2,    0,    1,      false},
    {"BR9016(16K)",     ChipFamily::Bitrev16,   2048,   2,    0,    2,      false},
    {"AK6420(2K)",      ChipFamily::Swap16,     256,    2,    0,    0,      false},
    {"AK6440(4K)",      ChipFamily::Swap16,     512,    2,    0,    0,      false},
    {"AK6480(8K)",      ChipFamily::Swap16,     1024,   2,    0,    1,      false},
    {"AK6416(16K)",     ChipFamily::Swap16,     2048,   2,    0,    2,      false},
});
// clang-format on

inline constexpr int kChipTypeCount = static_cast<int>(kChipCatalogue.size());
inline constexpr int kDefaultChipRow = 1;  // "25C020(2K)"
inline constexpr int kLargestChipSize = 131072;

bool IsValidChipRow(int row);
// The entry of a row; an invalid row gives the default row's, so size and framing agree.
const ChipTypeInfo& ChipAt(int row);
ChipFamily ChipFamilyOf(int row);
bool IsThreeWire(ChipFamily family);

// Command words. Spi8 takes byte addresses and only the low byte is sent; the 16-bit families
// take word addresses and send the whole word, high byte first.
std::uint16_t ReadCommand(const ChipTypeInfo& chip, int address);
std::uint16_t WriteCommand(const ChipTypeInfo& chip, int address);
// The same for the entry of a row (in use always the selected row).
std::uint16_t ReadCommand(int row, int address);
std::uint16_t WriteCommand(int row, int address);

// Finds a row by its list name (case-insensitive, with or without the "(2K)" suffix) or number.
int FindChipRow(std::string_view nameOrRow);

}  // namespace pellam
