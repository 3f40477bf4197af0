/*
 * Reads or writes one data unit at a typed address and filters the keys of the value field. The
 * unit is two bytes on a 3-wire chip and one byte otherwise, and that width also sets the digits,
 * the mask and the transfer count. Both commands settle the address, showing any refusal, before
 * they do their chip work inside RunExchange. The lambdas hand results back through captured
 * locals, which keep their starting values when the work is not run.
 */
#include "dialogs/modify.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "catalogue/catalogue.h"
#include "dialogs/address_range.h"
#include "ui/messages.h"

namespace pellam {
namespace {

bool IsHexDigitKey(int key) {
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F');
}

int UpperKey(int key) {
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

// The typed address, or nothing after the user has been told why it cannot be used.
std::optional<int> UsableAddress(const ModifyTarget& target, std::string_view addressText) {
    const int row = target.selection.ChipRow();
    const std::optional<std::int32_t> address = ParseHexNumber(addressText);
    // A field without a digit names no address at all: refused like one outside the chip.
    const int refusal = address ? AddressRefusal(*address, row) : kAddressRangeError;
    if (refusal != 0) {
        target.ui.ShowMessage(target.session.texts.MessageText(refusal));
        return std::nullopt;
    }
    return *address;
}

}  // namespace

int UnitBytes(int chipRow) {
    return ChipFamilyOf(chipRow).threeWire ? 2 : 1;
}

int ValueDigits(int chipRow) {
    return 2 * UnitBytes(chipRow);
}

// The mask keeps a wider value inside the unit: 0x1FF gives "FF" on a one-byte chip and "01FF" on
// a two-byte one. At most four digits and the terminator go into the buffer.
std::string ValueText(int value, int chipRow) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", ValueDigits(chipRow),
                  static_cast<unsigned>(value) & (UnitBytes(chipRow) == 2 ? 0xFFFFu : 0xFFu));
    return text;
}

int FilterHexKey(int key, int fieldLength, bool textSelected, int maxLength) {
    const int upper = UpperKey(key);
    if (upper < ' ') {
        return upper;  // backspace and the other control keys always work
    }
    if (!IsHexDigitKey(upper) || (fieldLength >= maxLength && !textSelected)) {
        return 0;
    }
    return upper;
}

int AddressRefusal(std::int64_t address, int chipRow) {
    // The range is tested first, so an odd address beyond the chip is reported as out of range,
    // not as misaligned. The last usable address is size - 1.
    if (address < 0 || address >= ChipAt(chipRow).size) {
        return kAddressRangeError;
    }
    if (UnitBytes(chipRow) == 2 && address % 2 != 0) {
        return kAddressAlignError;
    }
    return 0;
}

std::optional<std::string> ModifyRead(const ModifyTarget& target, std::string_view addressText) {
    const std::optional<int> address = UsableAddress(target, addressText);
    if (!address) {
        return std::nullopt;
    }
    const int row = target.selection.ChipRow();
    const ChipTypeInfo& chip = ChipAt(row);
    const int count = UnitBytes(row);
    std::string panelText;
    const CommandOutcome outcome = target.session.commands.RunExchange(chip, [&] {
        // Zeroed so that unit[1] adds nothing to the value of a one-byte chip.
        std::array<std::uint8_t, 2> unit{};
        if (target.session.chips.ReadChip(chip, *address, unit.data(), count, false) != count) {
            // Nothing read is nothing to store: the image keeps its bytes.
            target.ui.ShowMessage(target.session.texts.MessageText(kDataReadError));
            return;
        }
        std::copy_n(unit.begin(), count, target.image.begin() + *address);
        // The lower address holds the low byte: 34 12 read from a two-byte chip shows as "1234".
        panelText = ValueText(unit[0] | unit[1] << 8, row);
    });
    if (outcome != CommandOutcome::Done) {
        return std::nullopt;
    }
    target.ui.RefreshView();
    return panelText;
}

CommandOutcome ModifyWrite(const ModifyTarget& target, std::string_view addressText,
                           std::string_view valueText) {
    // The value is parsed before the address, so a value without digits returns before an address
    // message could be shown.
    const std::optional<std::int32_t> value = ParseHexNumber(valueText);
    if (!value) {
        return CommandOutcome::NotConnected;
    }
    const std::optional<int> address = UsableAddress(target, addressText);
    if (!address) {
        return CommandOutcome::NotConnected;
    }
    const ChipTypeInfo& chip = ChipAt(target.selection.ChipRow());
    const int count = UnitBytes(target.selection.ChipRow());
    bool written = false;
    const CommandOutcome outcome = target.session.commands.RunExchange(chip, [&] {
        // The image takes the value first: a failed write still leaves it there to retry.
        target.image[static_cast<std::size_t>(*address)] = static_cast<std::uint8_t>(*value);
        // Low byte first, matching ModifyRead: 1234 is stored as 34 at the address and 12 after
        // it.
        if (count == 2) {
            target.image[static_cast<std::size_t>(*address) + 1] =
                static_cast<std::uint8_t>(*value >> 8);
        }
        target.ui.RefreshView();
        written = target.session.chips.WriteChip(chip, *address, target.image.data(), count,
                                                 false) == count;
        if (!written) {
            target.ui.ShowMessage(target.session.texts.MessageText(kDataWriteError));
        }
    });
    if (outcome != CommandOutcome::Done) {
        return outcome;
    }
    // The exchange can be Done although the chip refused the unit, so the result of the write
    // decides here.
    return written ? CommandOutcome::Done : CommandOutcome::Failed;
}

}  // namespace pellam
