#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

struct RowCase {
    int row;
    const char* name;
    ChipFamily family;
    int size;
    int page;
    int addressBits;
};

// clang-format off
const RowCase kRows[] = {
    {0, "25C010(1K)", ChipFamily::Spi8, 128, 1, 8},
    {1, "25C020(2K)", ChipFamily::Spi8, 256, 4, 8},
    {2, "25C040(4K)", ChipFamily::Spi8, 512, 4, 8},
    {3, "25C080(8K)", ChipFamily::Spi8, 1024, 16, 16},
    {4, "25C160(16K)", ChipFamily::Spi8, 2048, 16, 16},
    {5, "25C320(32K)", ChipFamily::Spi8, 4096, 32, 16},
    {6, "25C640(64K)", ChipFamily::Spi8, 8192, 32, 16},
    {7, "25C128(128K)", ChipFamily::Spi8, 16384, 64, 16},
    {8, "25C256(256K)", ChipFamily::Spi8, 32768, 64, 16},
    {9, "25C512(512K)", ChipFamily::Spi8, 65536, 128, 24},
    {10, "25C1024(1024K)", ChipFamily::Spi8, 131072, 128, 24},
    {11, "M95010(1K)", ChipFamily::Spi8, 128, 1, 8},
    {12, "M95020(2K)", ChipFamily::Spi8, 256, 4, 8},
    {13, "M95040(4K)", ChipFamily::Spi8, 512, 4, 8},
    {14, "M95080(8K)", ChipFamily::Spi8, 1024, 16, 16},
    {15, "M95160(16K)", ChipFamily::Spi8, 2048, 16, 16},
    {16, "M95320(32K)", ChipFamily::Spi8, 4096, 32, 16},
    {17, "M95640(64K)", ChipFamily::Spi8, 8192, 32, 16},
    {18, "M95128(128K)", ChipFamily::Spi8, 16384, 64, 16},
    {19, "M95256(256K)", ChipFamily::Spi8, 32768, 64, 16},
    {20, "BR9010(1K)", ChipFamily::Bitrev16, 128, 2, 0},
    {21, "BR9020(2K)", ChipFamily::Bitrev16, 256, 2, 0},
    {22, "BR9040(4K)", ChipFamily::Bitrev16, 512, 2, 0},
    {23, "BR9080(8K)", ChipFamily::Bitrev16, 1024, 2, 0},
    {24, "BR9016(16K)", ChipFamily::Bitrev16, 2048, 2, 0},
    {25, "AK6420(2K)", ChipFamily::Swap16, 256, 2, 0},
    {26, "AK6440(4K)", ChipFamily::Swap16, 512, 2, 0},
    {27, "AK6480(8K)", ChipFamily::Swap16, 1024, 2, 0},
    {28, "AK6416(16K)", ChipFamily::Swap16, 2048, 2, 0},
};
// clang-format on

TEST(Catalogue, EveryRowHasItsNameFamilySizePageAndAddressWidth) {
    for (const RowCase& c : kRows) {
        SCOPED_TRACE(c.name);
        const ChipTypeInfo& chip = ChipAt(c.row);
        EXPECT_EQ(chip.name, c.name);
        EXPECT_EQ(ChipFamilyOf(c.row), c.family);
        EXPECT_EQ(chip.size, c.size);
        EXPECT_EQ(chip.page, c.page);
        EXPECT_EQ(chip.addressBits, c.addressBits);
        EXPECT_EQ(chip.size % 128, 0);
        EXPECT_LE(chip.size, kLargestChipSize);
    }
}

struct CommandCase {
    int row;
    bool write;
    int address;
    std::uint16_t word;
};

TEST(Catalogue, CommandWordsCarryInstructionAndAddressBits) {
    const CommandCase cases[] = {
        {1, true, 0x0FF, 0x0002},  // 25C020: no ninth bit
        {2, true, 0x1FF, 0x000A},  // 25C040: bit 8 into the instruction
        {2, true, 0x0FF, 0x0002},   {2, false, 0x100, 0x000B},
        {13, false, 0x1FF, 0x000B},  // M95040 likewise
        {9, false, 0x1234, 0x0003}, {20, false, 0x7F, 0x157F},
        {22, true, 0xFF, 0x25FF},   {23, false, 0x1FF, 0x95FF},  // word bit 0 into H bit 7
        {23, false, 0x100, 0x1580}, {24, true, 0x3FF, 0xE5FF},   // word bits 1..0 into H bits 7..6
        {24, false, 0x001, 0x5500}, {25, false, 0x7F, 0xA87F},
        {26, true, 0xFF, 0xA4FF},   {27, false, 0x1FF, 0xA9FF},  // word bit 8 into H bit 0
        {28, false, 0x3FF, 0xABFF},                              // word bits 9..8 into H bits 1..0
        {28, true, 0x2FF, 0xA6FF},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " address " << c.address);
        EXPECT_EQ(c.write ? WriteCommand(c.row, c.address) : ReadCommand(c.row, c.address), c.word);
    }
}

TEST(Catalogue, ChipTypesAreFoundByNameShortNameOrRow) {
    EXPECT_EQ(FindChipRow("25C020(2K)"), 1);
    EXPECT_EQ(FindChipRow("25c1024"), 10);
    EXPECT_EQ(FindChipRow("ak6416"), 28);
    EXPECT_EQ(FindChipRow("20"), 20);
    EXPECT_EQ(FindChipRow("29"), -1);
    EXPECT_EQ(FindChipRow("-1"), -1);
    EXPECT_EQ(FindChipRow("27C256"), -1);
}

}  // namespace
}  // namespace pellam
