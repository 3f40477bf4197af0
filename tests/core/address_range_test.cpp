/*
 * Pins down the arithmetic behind the address fields. Hex text is read into numbers, a start and a
 * length are judged against a chip and a word mode, and results are written back as hex text. End
 * and length are derived from each other, so a wrong entry in one field shows up in the other.
 * Values read from text are signed 32-bit, while sums are formed in 64 bits, so an oversized or
 * negative entry reaches the range check instead of wrapping into a usable range.
 */
#include "dialogs/address_range.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

// Leading blanks are skipped and reading stops at the first character that is no hex digit. Text
// without a digit gives no number, which callers can tell apart from 0.
TEST(AddressRange, ParsesLikeAHexScan) {
    EXPECT_EQ(ParseHexNumber("1f"), 0x1F);
    EXPECT_EQ(ParseHexNumber("  0FF"), 0xFF);
    EXPECT_EQ(ParseHexNumber("12G4"), 0x12);
    // Eight digits fill 32 bits and are read as signed: 0xFFFFFFF1 is 2^32 - 15, hence -15.
    EXPECT_EQ(ParseHexNumber("FFFFFFF1"), -15);
    EXPECT_EQ(ParseHexNumber("123456789"), -1);  // saturates at 32 bits
    EXPECT_EQ(ParseHexNumber(""), std::nullopt);
    EXPECT_EQ(ParseHexNumber("xyz"), std::nullopt);
}

// The count comes from size - 1, not from size: 256 ends at FF and needs two digits, 512 ends at
// 1FF and needs three.
TEST(AddressRange, DigitsFollowTheHighestAddress) {
    const std::pair<int, int> cases[] = {{128, 2},  {256, 2},   {512, 3},   {4096, 3},
                                         {8192, 4}, {65536, 4}, {131072, 5}};
    for (auto [size, digits] : cases) {
        EXPECT_EQ(AddressDigits(size), digits) << size;
    }
    EXPECT_EQ(AddressFormat(0x1FFFF, 131072), "1FFFF");
    EXPECT_EQ(AddressFormat(0, 256), "00");
    // The digit count is a minimum width, so a value beyond the chip is written in full rather
    // than cut to "00".
    EXPECT_EQ(AddressFormat(256, 256), "100");
    EXPECT_EQ(AddressFormat(-15, 256), "FFFFFFF1");
}

TEST(AddressRange, RangesAreCheckedAgainstTheChipAndTheWordMode) {
    struct Case {
        std::int64_t start;
        std::int64_t length;
        int row;
        bool sixteenBit;
        RangeVerdict verdict;
    };
    // Row 1 has 256 bytes, so 0x100 is the first address outside it. The range is judged before
    // the alignment: 0x101 is odd as well as too long, yet the verdict is OutOfRange. In the row
    // 10 case the sum is 0xFFFFFFFE, which would turn negative in 32 signed bits.
    const Case cases[] = {
        {0x10, 0x10, 1, true, RangeVerdict::Usable},
        {0x20, 0, 1, true, RangeVerdict::OutOfRange},
        {0x20, -15, 1, true, RangeVerdict::OutOfRange},
        {-2, 2, 1, false, RangeVerdict::OutOfRange},
        {0x100, 1, 1, false, RangeVerdict::OutOfRange},
        {0, 0x100, 1, true, RangeVerdict::Usable},  // up to the chip's end
        {0, 0x101, 1, true, RangeVerdict::OutOfRange},
        {0x7FFFFFFF, 0x7FFFFFFF, 10, false, RangeVerdict::OutOfRange},  // no overflow
        {1, 2, 1, true, RangeVerdict::Misaligned},  // "16Bit" refuses odd values on 8-bit chips
        {2, 3, 1, true, RangeVerdict::Misaligned},
        {1, 3, 1, false, RangeVerdict::Usable},       // "8Bit" lets them pass
        {1, 2, 25, false, RangeVerdict::Misaligned},  // but never for a 16-bit chip type
        {2, 4, 20, false, RangeVerdict::Usable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "+" << c.length << " row " << c.row);
        EXPECT_EQ(CheckRange(c.start, c.length, c.row, c.sixteenBit), c.verdict);
    }
    EXPECT_EQ(MessageFor(RangeVerdict::OutOfRange), 11);
    EXPECT_EQ(MessageFor(RangeVerdict::Misaligned), 12);
}

// The end is size - 1 but the length is size itself, so the length can be a digit wider than the
// addresses: 256 gives "FF" and "100".
TEST(AreaFields, CoverTheWholeChip) {
    struct Case {
        int size;
        const char* start;
        const char* end;
        const char* length;
    };
    const Case cases[] = {
        {128, "00", "7F", "80"},
        {256, "00", "FF", "100"},
        {4096, "000", "FFF", "1000"},
        {65536, "0000", "FFFF", "10000"},
        {131072, "00000", "1FFFF", "20000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const AreaFields fields = AreaFieldsFor(c.size);
        EXPECT_EQ(fields.start, c.start);
        EXPECT_EQ(fields.end, c.end);
        EXPECT_EQ(fields.length, c.length);
    }
}

TEST(AreaFields, EndAndLengthFollowEachOther) {
    struct Case {
        const char* start;
        const char* other;
        bool otherIsEnd;  // else the length
        int size;
        const char* follows;
    };
    // Length is end - start + 1 and end is start + length - 1. For 10 to 1F that is 0x1F - 0x10 +
    // 1 = 0x10; for start 20 and end 10 it is -15, written as FFFFFFF1.
    const Case cases[] = {
        {"10", "1F", true, 256, "10"},
        {"20", "1F", true, 256, "00"},
        {"20", "10", true, 256, "FFFFFFF1"},  // a negative length
        {"10", "20", false, 256, "2F"},
        {"0", "20000", false, 131072, "1FFFF"},
        {"7FFFFFFF", "7FFFFFFF", false, 256, "FFFFFFFD"},  // 64-bit sum, written in 32 bits
        {"", "1F", true, 256, ""},                         // no number: nothing to follow
        {"10", "  ", true, 256, ""},
        {"10", "", false, 256, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " / " << c.other);
        EXPECT_EQ(c.otherIsEnd ? LengthFollowingEnd(c.start, c.other, c.size)
                               : EndFollowingLength(c.start, c.other, c.size),
                  c.follows);
    }
}

// The result is the character to insert, or nothing to refuse the key. Blanks pass because the
// parser skips them in front of a number.
TEST(AreaFields, TakeHexDigitsUpperCasedAndControlKeys) {
    const std::pair<char32_t, std::optional<char32_t>> cases[] = {
        {U'0', U'0'},    {U'9', U'9'},
        {U'a', U'A'},    {U'f', U'F'},
        {U'C', U'C'},    {U' ', U' '},
        {U'\b', U'\b'},  {U'\0', U'\0'},
        {U'g', {}},      {U'G', {}},
        {U'x', {}},      {U'-', {}},
        {127, {}},       {U'\uFF11', {}} /* full-width 1 */,
        {U'\u3042', {}},
    };
    for (auto [typed, taken] : cases) {
        EXPECT_EQ(AddressKey(typed), taken) << static_cast<std::uint32_t>(typed);
    }
}

TEST(AreaFields, RangeComesFromStartAndLength) {
    const AreaRange usable = AreaRangeFrom(" 10", "20", 1, true);
    EXPECT_EQ(usable.start, 0x10);
    EXPECT_EQ(usable.length, 0x20);
    EXPECT_EQ(usable.verdict, RangeVerdict::Usable);
    EXPECT_EQ(AreaRangeFrom("11", "20", 1, true).verdict, RangeVerdict::Misaligned);
    // FFFFFFF1 is what the length field shows when the end lies before the start; read back as -15
    // it is refused.
    EXPECT_EQ(AreaRangeFrom("20", "FFFFFFF1", 1, true).verdict, RangeVerdict::OutOfRange);
    // A field without a number shares the OutOfRange verdict, so callers need no separate case for
    // it.
    EXPECT_EQ(AreaRangeFrom("", "20", 1, false).verdict, RangeVerdict::OutOfRange);
    EXPECT_EQ(AreaRangeFrom("10", "", 1, false).verdict, RangeVerdict::OutOfRange);
}

}  // namespace
}  // namespace pellam
