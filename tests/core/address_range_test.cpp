#include "dialogs/address_range.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

TEST(AddressRange, ParsesLikeAHexScan) {
    EXPECT_EQ(ParseHexNumber("1f"), 0x1F);
    EXPECT_EQ(ParseHexNumber("  0FF"), 0xFF);
    EXPECT_EQ(ParseHexNumber("12G4"), 0x12);
    EXPECT_EQ(ParseHexNumber("FFFFFFF1"), -15);
    EXPECT_EQ(ParseHexNumber("123456789"), -1);  // saturates at 32 bits
    EXPECT_EQ(ParseHexNumber(""), std::nullopt);
    EXPECT_EQ(ParseHexNumber("xyz"), std::nullopt);
}

TEST(AddressRange, DigitsFollowTheHighestAddress) {
    const std::pair<int, int> cases[] = {{128, 2},  {256, 2},   {512, 3},   {4096, 3},
                                         {8192, 4}, {65536, 4}, {131072, 5}};
    for (auto [size, digits] : cases) {
        EXPECT_EQ(AddressDigits(size), digits) << size;
    }
    EXPECT_EQ(AddressFormat(0x1FFFF, 131072), "1FFFF");
    EXPECT_EQ(AddressFormat(0, 256), "00");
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

}  // namespace
}  // namespace pellam
