/*
 * Tables of cases pin down how one unit of the image is edited: how wide its value is, which keys
 * its field takes and which addresses are refused. FindChipRow turns a chip name into the row that
 * the width, text and address functions work from. FilterHexKey knows no chip and gets the width
 * as a number of digits.
 */
#include "dialogs/modify.h"

#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "ui/messages.h"

namespace pellam {
namespace {

TEST(ModifyUnits, WidthFollowsTheChipFamily) {
    struct Case {
        const char* chip;
        int bytes;
        std::string zero;
        std::string value;  // 0x1A5C at the unit's width
    };
    const Case cases[] = {
        {"25C010", 1, "00", "5C"},
        {"M95256", 1, "00", "5C"},
        {"BR9016", 2, "0000", "1A5C"},
        {"AK6440", 2, "0000", "1A5C"},
    };
    for (const Case& c : cases) {
        const int row = FindChipRow(c.chip);
        ASSERT_GE(row, 0) << c.chip;
        // Each byte shows as two hex digits. A one-byte chip keeps the low byte only, so 0x1A5C
        // reads 5C there.
        EXPECT_EQ(UnitBytes(row), c.bytes) << c.chip;
        EXPECT_EQ(ValueDigits(row), 2 * c.bytes) << c.chip;
        EXPECT_EQ(ValueText(0, row), c.zero) << c.chip;
        EXPECT_EQ(ValueText(0x1A5C, row), c.value) << c.chip;
    }
    // The width changes between these two rows, so a comparison that is off by one fails here.
    EXPECT_EQ(UnitBytes(19), 1);
    EXPECT_EQ(UnitBytes(20), 2);
}

TEST(ModifyKeys, ValueFieldTakesHexUpToItsWidth) {
    constexpr int kBackspace = 8;
    struct Case {
        int key;
        int fieldLength;
        // A selection is replaced by the key, so even a full field takes it: '1' passes at 2 of 2.
        bool selected;
        int maxLength;
        // 0 when the key is dropped, else the character to enter.
        int result;
    };
    const Case cases[] = {
        {'a', 0, false, 2, 'A'},  // upper-cased
        {'7', 1, false, 2, '7'},
        {'F', 1, false, 4, 'F'},
        {'g', 0, false, 2, 0},   // no hex digit
        {' ', 0, false, 2, 0},   // the space is dropped here
        {0xB1, 0, false, 2, 0},  // single-byte katakana
        {'1', 2, false, 2, 0},   // full
        {'1', 4, false, 2, 0},   // fuller than the width
        {'1', 2, true, 2, '1'},  // replaces the selection
        {'C', 3, false, 4, 'C'},
        {'C', 4, false, 4, 0},
        {kBackspace, 2, false, 2, kBackspace},  // control keys always pass
        {kBackspace, 0, false, 2, kBackspace},
        {'\r', 4, false, 2, '\r'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterHexKey(c.key, c.fieldLength, c.selected, c.maxLength), c.result)
            << "key " << c.key << " into " << c.fieldLength << " of " << c.maxLength;
    }
}

TEST(ModifyAddress, RefusalsFollowSizeThenAlignment) {
    struct Case {
        const char* chip;
        std::int64_t address;
        int refusal;
    };
    // On the AK6440, 0x201 is both odd and past the end and gives the range error, so size is
    // judged before alignment.
    const Case cases[] = {
        {"25C020", 0, 0},
        {"25C020", 0xFF, 0},
        {"25C020", 0x7F, 0},  // odd is fine for bytes
        {"25C020", 0x100, kAddressRangeError},
        {"25C020", -1, kAddressRangeError},
        {"25C1024", 0x1FFFF, 0},
        {"25C1024", 0x20000, kAddressRangeError},
        {"BR9016", 2, 0},
        {"BR9016", 3, kAddressAlignError},
        {"BR9010", 0x7F, kAddressAlignError},  // last byte: odd before out of range
        {"BR9010", 0x80, kAddressRangeError},
        {"BR9016", -2, kAddressRangeError},
        {"AK6440", 0x1FE, 0},
        {"AK6440", 0x201, kAddressRangeError},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddressRefusal(c.address, FindChipRow(c.chip)), c.refusal)
            << c.chip << " at " << c.address;
    }
}

}  // namespace
}  // namespace pellam
