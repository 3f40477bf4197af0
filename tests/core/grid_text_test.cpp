/*
 * Checks the texts the grid shows for its headings, addresses, bytes, checksum and dump column,
 * and the way a typed cell is read back into a byte. The dump exists in two forms: GridDumpText
 * keeps one raw byte per position, while GridDumpDisplay joins byte pairs into Japanese characters
 * encoded as UTF-8. Both must fill the same width, or the dump column would lose its alignment.
 */
#include "data/grid_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace pellam {
namespace {

// Byte columns start at 1, so column n is headed with n - 1 in hex: column 11 gives "+0A".
TEST(GridText, HeadingsAddressesBytesAndChecksum) {
    EXPECT_EQ(GridHeaderText(0), "Address");
    EXPECT_EQ(GridHeaderText(1), "+00");
    EXPECT_EQ(GridHeaderText(11), "+0A");
    EXPECT_EQ(GridHeaderText(16), "+0F");
    EXPECT_EQ(GridHeaderText(17), "Dump Data");

    EXPECT_EQ(GridAddressText(0), " 00000");
    EXPECT_EQ(GridAddressText(0xF0), " 000F0");
    EXPECT_EQ(GridAddressText(0x1FFF0), " 1FFF0");

    EXPECT_EQ(GridByteText(0x07), "07");
    EXPECT_EQ(GridByteText(0xAB), "AB");

    EXPECT_EQ(ChecksumText(0xFF00), "sum=FF00");
    EXPECT_EQ(ChecksumText(0x0000), "sum=0000");
}

TEST(GridText, DumpShowsPrintableBytesAndDotsWithAHyphenInTheMiddle) {
    std::array<std::uint8_t, 16> erased;
    erased.fill(0xFF);
    EXPECT_EQ(GridDumpText(erased.data()), "........-........");

    // The values sit on both sides of the limits: 0x1F and 0xFC become dots, while 0x20 and 0xFB
    // are kept. The hyphen follows the eighth byte, 0xB1, making 17 characters from 16 bytes.
    const std::array<std::uint8_t, 16> mixed{0x00, 0x1F, 0x20, 0x41, 0x7E, 0x82, 0xA0, 0xB1,
                                             0xDF, 0xFB, 0xFC, 0xFD, 0xFE, 0x30, 0x0A, 0x7F};
    const std::string expected{'.',    '.',    ' ', 'A', '~', '\x82', '\xA0', '\xB1', '-',
                               '\xDF', '\xFB', '.', '.', '.', '0',    '.',    '\x7F'};
    EXPECT_EQ(GridDumpText(mixed.data()), expected);
}

// Columns a text takes in a fixed-pitch Japanese font: ASCII and half-width katakana one, the
// rest two.
int DisplayColumns(const std::string& utf8) {
    int columns = 0;
    // Steps by whole characters, so the text must be valid UTF-8 and i must always stand on a lead
    // byte.
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Half-width katakana, U+FF61 to U+FF9F, are encoded as EF BD A1 to EF BE 9F, so the first
        // two bytes are enough to recognise them.
        const bool halfWidth = lead < 0x80 || utf8.compare(i, 2, "\xEF\xBD") == 0 ||
                               utf8.compare(i, 2, "\xEF\xBE") == 0;
        columns += halfWidth ? 1 : 2;
        i += length;
    }
    return columns;
}

TEST(GridText, DumpDisplayKeepsSeventeenColumns) {
    struct Case {
        std::array<std::uint8_t, 16> row;
        const char* shown;
    };
    // A pair takes two bytes and is drawn two columns wide, which keeps the width constant. An
    // undefined pair therefore becomes the wide "・", and a byte that cannot be paired or shown a
    // single dot. In the first row 82 A0 gives "あ" and B1 gives "ｱ", three columns for three
    // bytes.
    const Case cases[] = {
        {{0x82, 0xA0, 0xB1, 0x41, 0x1F, 0x20, 0x7E, 0xFB, 0x00, 0xFC, 0xFD, 0xFE, 0xFF, 0xDF, 0x30,
          0x39},
         "あｱA. ~.-.....ﾟ09"},  // 0xFB before the '-' has no second byte
        {{0x85, 0x86, 0xEB, 0xEC, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B,
          0x4C},
         "・・ABCD-EFGHIJKL"},  // undefined pairs
        {{0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41,
          0x82},
         "AAAAAAAA-AAAAAAA."},  // a lead byte ending the row
        {{0x80, 0xA0, 0x88, 0x9F, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41,
          0x41},
         "..亜AAAA-AAAAAAAA"},
        {{0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E,
          0x7F},
         "pqrstuvw-xyz{|}~."},
        {{0xF0, 0x40, 0xF9, 0x40, 0xF5, 0x9F, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0xF0,
          0x9F},
         "・・・AA-AAAAAA・"},  // user-defined pairs: private-use code points no font draws
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string shown = GridDumpDisplay(c.row.data());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(DisplayColumns(shown), kGridDumpLength);
    }
}

// At most two digits are read after any leading blanks, so "ABC" gives 0xAB and "1G" gives 0x01.
// Without a leading digit the previous byte is kept, so clearing a cell or typing nonsense does
// not change the data; a minus sign is no digit either.
TEST(GridText, CellTextParsesLikeATwoDigitHexScan) {
    struct Case {
        const char* text;
        std::uint8_t previous;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {"7", 0xFF, 0x07},    {"12", 0xFF, 0x12}, {"ab", 0xFF, 0xAB}, {"ABC", 0xFF, 0xAB},
        {"  3F", 0xFF, 0x3F}, {"1G", 0xFF, 0x01}, {"00", 0xFF, 0x00}, {"", 0x5A, 0x5A},
        {"   ", 0x5A, 0x5A},  {"ZZ", 0x5A, 0x5A}, {"-1", 0x5A, 0x5A}, {"\xE3\x81\x82", 0x5A, 0x5A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseGridCell(c.text, c.previous), c.expected);
    }
}

}  // namespace
}  // namespace pellam
