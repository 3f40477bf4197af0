/*
 * Reads an SPI chip's status register over a connection of its own and words a hint when the block
 * protection reaches into a given range.
 */
#include "chips/protection_hint.h"

#include <cstdio>

#include "catalogue/catalogue.h"
#include "chips/special_functions.h"

namespace pellam {

std::optional<std::uint8_t> StatusAfterFailure(DeviceCommands& commands, Connection& connection,
                                               const ChipTypeInfo& chip) {
    if (chip.family->threeWire) {
        return std::nullopt;
    }
    std::optional<std::uint8_t> status;
    // The outcome can be ignored, because status stays empty when the exchange did not run.
    commands.RunExchange(chip, [&] { status = ReadStatusRegister(connection.bus()); });
    return status;
}

std::string BlockProtectionText(const MessageTexts& texts, int row, std::uint8_t status, int start,
                                int length) {
    const int size = ChipAt(row).size;
    const int protectedFrom = ProtectedFrom(size, status);
    if (protectedFrom >= start + length) {
        return {};
    }
    // Status 0x08 gives 2, shown as 1 and 0; 0x0C gives 3, shown as 1 and 1.
    const int bits = (status >> 2) & 0x03;
    char range[2][16];
    std::snprintf(range[0], sizeof range[0], "%X", protectedFrom);
    std::snprintf(range[1], sizeof range[1], "%X", size - 1);
    return texts.Text(TextId::BlockProtection,
                      {std::to_string(bits >> 1), std::to_string(bits & 1), range[0], range[1]});
}

}  // namespace pellam
