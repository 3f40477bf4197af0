/*
 * Finds chip types by row or typed name and builds the command words that begin a read or a write.
 * The table is checked at compile time, so the code that runs can shift by its fields without
 * testing them. ReadCommand and WriteCommand go from the entry through its family's function
 * pointer to the framing function that places the address bits.
 */
#include "catalogue/catalogue.h"

#include <algorithm>
#include <charconv>

#include "base/text.h"

namespace pellam {
namespace {

// A count of 0 gives 0, so a chip without opcode address bits adds nothing to its instruction
// byte.
constexpr int LowBits(int count) {
    return (1 << count) - 1;
}

// What the framing below can carry; an entry outside it would read or write the wrong cells.
constexpr bool IsWellFormed(const ChipTypeInfo& chip) {
    const bool sizeFits = !chip.name.empty() && chip.size > 0 && chip.size % 128 == 0 &&
                          chip.size <= kLargestChipSize && chip.page > 0 &&
                          chip.size % chip.page == 0;
    // The address widths are checked before the shift uses them. The bits must reach the whole
    // chip: 8 + 1 bits reach exactly the 512 bytes of a 25C040.
    if (!chip.family->threeWire) {
        return sizeFits &&
               (chip.addressBits == 8 || chip.addressBits == 16 || chip.addressBits == 24) &&
               (chip.opcodeAddressBits == 0 ||
                (chip.opcodeAddressBits == 1 && chip.addressBits == 8)) &&
               chip.size <= 1 << (chip.addressBits + chip.opcodeAddressBits);
    }
    // Size is in bytes but these addresses count words, hence the half: 2048 bytes are 1024 words,
    // just reached by 8 + 2 bits.
    return sizeFits && chip.page == 2 && chip.addressBits == 0 && chip.opcodeAddressBits >= 0 &&
           chip.opcodeAddressBits <= 2 && chip.size / 2 <= 1 << (8 + chip.opcodeAddressBits) &&
           !chip.hasEraseAndIdentifier;
}

constexpr std::string_view ShortName(std::string_view name) {
    return name.substr(0, name.find('('));
}

// FindChipRow must find every entry by its name and by its short name.
constexpr bool NamesAreDistinct() {
    for (std::size_t i = 0; i < kChipCatalogue.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            // Different short names imply different full names, so one comparison covers both.
            if (ShortName(kChipCatalogue[i].name) == ShortName(kChipCatalogue[j].name)) {
                return false;
            }
        }
    }
    return true;
}

static_assert(std::ranges::all_of(kChipCatalogue, IsWellFormed));
static_assert(NamesAreDistinct());
// ChipAt falls back to this row without checking it again.
static_assert(kDefaultChipRow < kChipTypeCount);

// Each half is cut to 8 bits, so callers can pass a whole address as the low one.
std::uint16_t Word(int high, int low) {
    return static_cast<std::uint16_t>(((high & 0xFF) << 8) | (low & 0xFF));
}

}  // namespace

bool IsValidChipRow(int row) {
    return row >= 0 && row < kChipTypeCount;
}

const ChipTypeInfo& ChipAt(int row) {
    return kChipCatalogue[static_cast<std::size_t>(IsValidChipRow(row) ? row : kDefaultChipRow)];
}

const ChipFamilyInfo& ChipFamilyOf(int row) {
    return *ChipAt(row).family;
}

std::uint16_t SpiCommandWord(const ChipTypeInfo& chip, int address, int operation) {
    // For a 25C040 read at 0x1A5, address bit 8 becomes 0x08 and the instruction 0x03 becomes
    // 0x0B.
    return Word(
        0, operation | (((address >> chip.addressBits) & LowBits(chip.opcodeAddressBits)) << 3));
}

std::uint16_t BitReversedCommandWord(const ChipTypeInfo& chip, int address, int operation) {
    const int opcodeBits = chip.opcodeAddressBits;
    // For a BR9016 read at word 0x203, the lowest two bits become 0xC0, making the high byte 0xD5;
    // the rest, 0x80, is the low byte.
    return Word(operation | ((address & LowBits(opcodeBits)) << (8 - opcodeBits)),
                address >> opcodeBits);
}

std::uint16_t WordCommandWord(const ChipTypeInfo& chip, int address, int operation) {
    // An AK6416 read at word 0x2C5 gives 0xAAC5.
    return Word(operation | ((address >> 8) & LowBits(chip.opcodeAddressBits)), address);
}

std::uint16_t ReadCommand(const ChipTypeInfo& chip, int address) {
    return chip.family->commandWord(chip, address, chip.family->readOperation);
}

std::uint16_t WriteCommand(const ChipTypeInfo& chip, int address) {
    return chip.family->commandWord(chip, address, chip.family->writeOperation);
}

std::uint16_t ReadCommand(int row, int address) {
    return ReadCommand(ChipAt(row), address);
}

std::uint16_t WriteCommand(int row, int address) {
    return WriteCommand(ChipAt(row), address);
}

int FindChipRow(std::string_view text) {
    int row = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
    // Only text that is a number to its end counts as a row: "25C020" stops parsing at the C and
    // goes on to the names. A number outside the list gives -1 at once.
    if (error == std::errc() && end == text.data() + text.size()) {
        return IsValidChipRow(row) ? row : -1;
    }
    for (int i = 0; i < kChipTypeCount; ++i) {
        const std::string_view name = kChipCatalogue[static_cast<std::size_t>(i)].name;
        if (SameIgnoringCase(text, name) || SameIgnoringCase(text, ShortName(name))) {
            return i;
        }
    }
    return -1;
}

}  // namespace pellam
