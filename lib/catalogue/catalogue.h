// The chip types the programmer supports, in the order of the chip type list. Each entry says
// everything the program needs to know about its chip; nothing is derived from its row.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pellam {

struct ChipTypeInfo;

// What a family of chips does its own way on the wire, in one place: each catalogue row points
// to its family's entry, and the bus, the chip operations and the dialogs read it from there, so
// a new family is one entry.
struct ChipFamilyInfo {
    std::string_view listName;  // as pellam-cli chips lists it
    // 16-bit words on the 3-wire bus: word reads and writes, the busy state sampled on the
    // data-out line, 16-bit instruction frames, the programmer's 3-wire mode, no status register.
    bool threeWire;
    bool bitReversed;       // every byte travels least significant bit first, words low byte first
    bool dataWordsSwapped;  // the two bytes of a data word are exchanged on the wire
    std::uint8_t writeEnable;
    std::uint8_t writeDisable;
    std::uint8_t readOperation;
    std::uint8_t writeOperation;
    // The command word of `operation` at `address` (a byte address for byte-addressed parts, a
    // word address for 16-bit parts): where the family puts the address bits.
    std::uint16_t (*commandWord)(const ChipTypeInfo& chip, int address, int operation);
};

// Byte addresses; the instruction, then the address bits that follow it. Only the low byte of
// the word is sent.
std::uint16_t SpiCommandWord(const ChipTypeInfo& chip, int address, int operation);
// Word addresses, the whole word sent high byte first; the part takes the word address least
// significant bit first, so its lowest bits go into the top of the high byte.
std::uint16_t BitReversedCommandWord(const ChipTypeInfo& chip, int address, int operation);
// Word addresses, the whole word sent high byte first; address bits 8 and up in the bottom of the
// high byte.
std::uint16_t WordCommandWord(const ChipTypeInfo& chip, int address, int operation);

// 25Cxxx / M95xxx: byte addresses, instruction + address frame.
inline constexpr ChipFamilyInfo kSpi8Family{.listName = "SPI",
                                            .threeWire = false,
                                            .bitReversed = false,
                                            .dataWordsSwapped = false,
                                            .writeEnable = 0x06,
                                            .writeDisable = 0x08,
                                            .readOperation = 0x03,
                                            .writeOperation = 0x02,
                                            .commandWord = SpiCommandWord};
// BR90xx: 16-bit words, every byte bit-reversed on the wire.
inline constexpr ChipFamilyInfo kBitrev16Family{.listName = "3-wire",
                                                .threeWire = true,
                                                .bitReversed = true,
                                                .dataWordsSwapped = false,
                                                .writeEnable = 0xC5,
                                                .writeDisable = 0x05,
                                                .readOperation = 0x15,
                                                .writeOperation = 0x25,
                                                .commandWord = BitReversedCommandWord};
// AK64xx: 16-bit words, the two bytes of a data word exchanged.
inline constexpr ChipFamilyInfo kSwap16Family{.listName = "3-wire",
                                              .threeWire = true,
                                              .bitReversed = false,
                                              .dataWordsSwapped = true,
                                              .writeEnable = 0xA3,
                                              .writeDisable = 0xA0,
                                              .readOperation = 0xA8,
                                              .writeOperation = 0xA4,
                                              .commandWord = WordCommandWord};

struct ChipTypeInfo {
    std::string_view name;  // the text of the list entry
    const ChipFamilyInfo* family;
    int size;         // bytes
    int page;         // bytes one write command may cover; also the compare chunk
    int addressBits;  // bits following an SPI instruction (8, 16 or 24); 0 for 3-wire
    // Address bits that travel in the instruction byte (the high byte of a 3-wire command word):
    // SPI: 1 puts address bit 8 into bit 3 of the instruction (4 Kbit parts).
    // BR90xx: the lowest n bits of the word address go into the top of the high byte and the
    //   rest into the low byte, since the part takes its address least significant bit first.
    // AK64xx: word address bits 8 and up go into the bottom of the high byte.
    int opcodeAddressBits;
    bool hasEraseAndIdentifier;  // sector erase, chip erase and the identifier read
};

// clang-format off
inline constexpr std::array kChipCatalogue = std::to_array<ChipTypeInfo>({
//   name               family                 size    page  addr  opcode  erase and id
    {"25C010(1K)",      &kSpi8Family,          128,    1,    8,    0,      false},
    {"25C020(2K)",      &kSpi8Family,          256,    4,    8,    0,      false},
    {"25C040(4K)",      &kSpi8Family,          512,    4,    8,    1,      false},
    {"25C080(8K)",      &kSpi8Family,          1024,   16,   16,   0,      false},
    {"25C160(16K)",     &kSpi8Family,          2048,   16,   16,   0,      false},
    {"25C320(32K)",     &kSpi8Family,          4096,   32,   16,   0,      false},
    {"25C640(64K)",     &kSpi8Family,          8192,   32,   16,   0,      false},
    {"25C128(128K)",    &kSpi8Family,          16384,  64,   16,   0,      false},
    {"25C256(256K)",    &kSpi8Family,          32768,  64,   16,   0,      false},
    {"25C512(512K)",    &kSpi8Family,          65536,  128,  24,   0,      true},
    {"25C1024(1024K)",  &kSpi8Family,          131072, 128,  24,   0,      true},
    {"M95010(1K)",      &kSpi8Family,          128,    1,    8,    0,      false},
    {"M95020(2K)",      &kSpi8Family,          256,    4,    8,    0,      false},
    {"M95040(4K)",      &kSpi8Family,          512,    4,    8,    1,      false},
    {"M95080(8K)",      &kSpi8Family,          1024,   16,   16,   0,      false},
    {"M95160(16K)",     &kSpi8Family,          2048,   16,   16,   0,      false},
    {"M95320(32K)",     &kSpi8Family,          4096,   32,   16,   0,      false},
    {"M95640(64K)",     &kSpi8Family,          8192,   32,   16,   0,      false},
    {"M95128(128K)",    &kSpi8Family,          16384,  64,   16,   0,      false},
    {"M95256(256K)",    &kSpi8Family,          32768,  64,   16,   0,      false},
    {"BR9010(1K)",      &kBitrev16Family,      128,    2,    0,    0,      false},
    {"BR9020(2K)",      &kBitrev16Family,      256,    2,    0,    0,      false},
    {"BR9040(4K)",      &kBitrev16Family,      512,    2,    0,    0,      false},
    {"BR9080(8K)",      &kBitrev16Family,      1024,   2,    0,    1,      false},
    {"BR9016(16K)",     &kBitrev16Family,      2048,   2,    0,    2,      false},
    {"AK6420(2K)",      &kSwap16Family,        256,    2,    0,    0,      false},
    {"AK6440(4K)",      &kSwap16Family,        512,    2,    0,    0,      false},
    {"AK6480(8K)",      &kSwap16Family,        1024,   2,    0,    1,      false},
    {"AK6416(16K)",     &kSwap16Family,        2048,   2,    0,    2,      false},
});
// clang-format on

inline constexpr int kChipTypeCount = static_cast<int>(kChipCatalogue.size());
inline constexpr int kDefaultChipRow = 1;  // "25C020(2K)"
inline constexpr int kLargestChipSize = 131072;

bool IsValidChipRow(int row);
// The entry of a row; an invalid row gives the default row's, so size and framing agree.
const ChipTypeInfo& ChipAt(int row);
const ChipFamilyInfo& ChipFamilyOf(int row);

// The command words of the chip's family.
std::uint16_t ReadCommand(const ChipTypeInfo& chip, int address);
std::uint16_t WriteCommand(const ChipTypeInfo& chip, int address);
// The same for the entry of a row (in use always the selected row).
std::uint16_t ReadCommand(int row, int address);
std::uint16_t WriteCommand(int row, int address);

// Finds a row by its list name (case-insensitive, with or without the "(2K)" suffix) or number.
int FindChipRow(std::string_view nameOrRow);

}  // namespace pellam
