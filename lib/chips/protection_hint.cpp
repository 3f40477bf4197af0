#include "chips/protection_hint.h"

#include <cstdio>

#include "catalogue/catalogue.h"
#include "chips/special_functions.h"

namespace pellam {

std::optional<std::uint8_t> StatusAfterFailure(DeviceCommands& commands, Connection& connection,
                                               int row) {
    if (IsThreeWire(ChipFamilyOf(row))) {
        return std::nullopt;
    }
    std::optional<std::uint8_t> status;
    commands.RunExchange([&] { status = ReadStatusRegister(connection.bus()); });
    return status;
}

std::string BlockProtectionText(int row, std::uint8_t status, int start, int length) {
    const int size = ChipAt(row).size;
    const int protectedFrom = ProtectedFrom(size, status);
    if (protectedFrom >= start + length) {
        return {};
    }
    const int bits = (status >> 2) & 0x03;
    char text[96];
    std::snprintf(text, sizeof text, "Block protection (BP1 BP0 = %d%d) covers %X-%X of the chip.",
                  bits >> 1, bits & 1, protectedFrom, size - 1);
    return text;
}

}  // namespace pellam
