#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <charconv>
#include <set>
#include <string>
#include <utility>

namespace pellam {
namespace {

// The capacity in the list name, "(256K)" being 256 Kbit.
int SizeFromName(std::string_view name) {
    const auto open = name.find('(');
    int kilobits = 0;
    std::from_chars(name.data() + open + 1, name.data() + name.size(), kilobits);
    return kilobits * 1024 / 8;
}

std::string_view ShortName(std::string_view name) {
    return name.substr(0, name.find('('));
}

const ChipFamilyInfo* FamilyFromName(std::string_view name) {
    if (name.starts_with("BR90")) {
        return &kBitrev16Family;
    }
    if (name.starts_with("AK64")) {
        return &kSwap16Family;
    }
    return &kSpi8Family;
}

// The documented instruction words: SPI 0x03 / 0x02, BR90xx 0x15 / 0x25 in the low six bits of
// the high byte (the part takes them first), AK64xx 0xA8 / 0xA4 in its top six bits.
bool CarriesOperation(const ChipTypeInfo& chip, std::uint16_t word, bool write) {
    const int high = word >> 8;
    if (chip.family == &kSpi8Family) {
        return high == 0 && (word & ~0x08) == (write ? 0x02 : 0x03);
    }
    if (chip.family == &kBitrev16Family) {
        return (high & 0x3F) == (write ? 0x25 : 0x15);
    }
    return (high & 0xFC) == (write ? 0xA4 : 0xA8);
}

TEST(Catalogue, EveryEntryIsTheChipItsNameSays) {
    for (int row = 0; row < kChipTypeCount; ++row) {
        const ChipTypeInfo& chip = ChipAt(row);
        SCOPED_TRACE(chip.name);
        EXPECT_EQ(chip.size, SizeFromName(chip.name));
        EXPECT_EQ(chip.family, FamilyFromName(chip.name));
        EXPECT_EQ(&ChipFamilyOf(row), chip.family);
        if (chip.family->threeWire) {
            EXPECT_EQ(chip.page, 2);  // one data word per write
            EXPECT_EQ(chip.addressBits, 0);
        } else {
            // One, two or three whole address bytes: 16 bits only from 1 KiB, and both 64 KiB
            // and 128 KiB parts take three bytes.
            EXPECT_EQ(chip.addressBits, chip.size <= 512 ? 8 : chip.size <= 32768 ? 16 : 24);
        }
        EXPECT_EQ(chip.hasEraseAndIdentifier,
                  ShortName(chip.name) == "25C512" || ShortName(chip.name) == "25C1024");
        EXPECT_EQ(FindChipRow(chip.name), row);
    }
    EXPECT_EQ(ChipAt(kDefaultChipRow).name, "25C020(2K)");
}

// Every cell of every chip is reached by its own command, and every command word keeps the
// family's instruction intact: an address form that is too narrow or spills into the
// instruction shows here.
TEST(Catalogue, EveryAddressOfEveryChipHasItsOwnCommand) {
    for (const ChipTypeInfo& chip : kChipCatalogue) {
        SCOPED_TRACE(chip.name);
        const bool wordChip = chip.family->threeWire;
        const int units = wordChip ? chip.size / 2 : chip.size;
        for (bool write : {false, true}) {
            std::set<std::pair<std::uint16_t, int>> frames;
            for (int address = 0; address < units; ++address) {
                const std::uint16_t word =
                    write ? WriteCommand(chip, address) : ReadCommand(chip, address);
                ASSERT_TRUE(CarriesOperation(chip, word, write)) << address;
                // What follows an Spi8 instruction: the address in its bytes.
                const int following = wordChip ? 0 : address & ((1 << chip.addressBits) - 1);
                frames.insert({word, following});
            }
            EXPECT_EQ(static_cast<int>(frames.size()), units);
        }
    }
}

TEST(Catalogue, CommandWordsCarryInstructionAndAddressBits) {
    struct Case {
        const char* chip;
        bool write;
        int address;
        std::uint16_t word;
    };
    const Case cases[] = {
        {"25C020", true, 0x0FF, 0x0002},  // no ninth bit
        {"25C040", true, 0x1FF, 0x000A},  // bit 8 into the instruction
        {"25C040", true, 0x0FF, 0x0002},   {"25C040", false, 0x100, 0x000B},
        {"M95040", false, 0x1FF, 0x000B},  // likewise
        {"25C512", false, 0x1234, 0x0003}, {"BR9010", false, 0x7F, 0x157F},
        {"BR9040", true, 0xFF, 0x25FF},    {"BR9080", false, 0x1FF, 0x95FF},  // bit 0 into H bit 7
        {"BR9080", false, 0x100, 0x1580},  {"BR9016", true, 0x3FF, 0xE5FF},   // bits 1..0, H 7..6
        {"BR9016", false, 0x001, 0x5500},  {"AK6420", false, 0x7F, 0xA87F},
        {"AK6440", true, 0xFF, 0xA4FF},    {"AK6480", false, 0x1FF, 0xA9FF},  // bit 8 into H bit 0
        {"AK6416", false, 0x3FF, 0xABFF},                                     // bits 9..8, H 1..0
        {"AK6416", true, 0x2FF, 0xA6FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chip << " address " << c.address);
        const int row = FindChipRow(c.chip);
        ASSERT_GE(row, 0);
        EXPECT_EQ(c.write ? WriteCommand(row, c.address) : ReadCommand(row, c.address), c.word);
    }
}

// The framing follows the entry, wherever it stands in the list: an SPI part after the 3-wire
// ones is still framed as SPI, and a packed address works for any 3-wire entry.
TEST(Catalogue, CommandWordsFollowTheEntryNotItsRow) {
    const ChipTypeInfo spi{"25X040(4K)", &kSpi8Family, 512, 16, 8, 1, false};
    EXPECT_EQ(ReadCommand(spi, 0x1FF), 0x000B);
    EXPECT_EQ(WriteCommand(spi, 0x0FF), 0x0002);
    const ChipTypeInfo bitrev{"BR90X(16K)", &kBitrev16Family, 2048, 2, 0, 2, false};
    EXPECT_EQ(WriteCommand(bitrev, 0x3FF), 0xE5FF);
    const ChipTypeInfo swap{"AK64X(8K)", &kSwap16Family, 1024, 2, 0, 1, false};
    EXPECT_EQ(ReadCommand(swap, 0x1FF), 0xA9FF);
}

TEST(Catalogue, ChipTypesAreFoundByNameShortNameOrRow) {
    EXPECT_EQ(FindChipRow("25C020(2K)"), 1);
    EXPECT_EQ(FindChipRow("25c1024"), 10);
    EXPECT_EQ(FindChipRow("ak6416"), 28);
    EXPECT_EQ(FindChipRow("20"), 20);
    EXPECT_EQ(FindChipRow(std::to_string(kChipTypeCount)), -1);
    EXPECT_EQ(FindChipRow("-1"), -1);
    EXPECT_EQ(FindChipRow("27C256"), -1);
}

}  // namespace
}  // namespace pellam
