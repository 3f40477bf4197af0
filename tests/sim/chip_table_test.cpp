// The bench keeps its own table of the chips, apart from the program's catalogue, so that a wrong
// frame from the program shows up as a wrong answer. The two must still describe the same parts.
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "sim/chip_types.h"

namespace pellam {
namespace {

sim::ChipProtocol ProtocolOf(const ChipFamilyInfo* family) {
    if (family == &kBitrev16Family) {
        return sim::ChipProtocol::Br90;
    }
    if (family == &kSwap16Family) {
        return sim::ChipProtocol::Ak64;
    }
    return sim::ChipProtocol::Spi;
}

// The address form as the part decodes it, from the program's entry: for SPI the bits after the
// instruction plus the ninth bit inside it, for 3-wire the word address bits of the command word.
struct AddressForm {
    int addressBits;
    bool ninthBitInInstruction;
    bool operator==(const AddressForm&) const = default;
};

AddressForm AddressFormOf(const ChipTypeInfo& chip) {
    if (chip.family->threeWire) {
        return {8 + chip.opcodeAddressBits, false};
    }
    return {chip.addressBits, chip.opcodeAddressBits == 1};
}

TEST(ChipTable, TheBenchKnowsEveryCatalogueEntryAsTheCatalogueDescribesIt) {
    for (const ChipTypeInfo& chip : kChipCatalogue) {
        SCOPED_TRACE(chip.name);
        const sim::SimChipType* part = sim::FindSimChipType(chip.name);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->name, chip.name);
        EXPECT_EQ(part->size, chip.size);
        EXPECT_EQ(part->page, chip.page);
        EXPECT_EQ(part->protocol, ProtocolOf(chip.family));
        EXPECT_EQ((AddressForm{part->addressBits, part->ninthBitInInstruction}),
                  AddressFormOf(chip));
        EXPECT_EQ(part->hasErase, chip.hasEraseAndIdentifier);
    }
}

TEST(ChipTable, TheBenchHoldsNoPartTheProgramCannotSelect) {
    for (const sim::SimChipType& part : sim::SimChipTypes()) {
        const int row = FindChipRow(part.name);
        ASSERT_GE(row, 0) << part.name;
        EXPECT_EQ(ChipAt(row).name, part.name);
    }
}

}  // namespace
}  // namespace pellam
