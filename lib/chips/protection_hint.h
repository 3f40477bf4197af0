// What to tell the user when a write did not take because the chip's block protection kept it
// out: which addresses are protected and that the status register holds the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "chips/device_commands.h"
#include "link/connection.h"
#include "ui/messages.h"

namespace pellam {

// The status register read once, on a connection of its own, after a command has failed;
// nothing for 3-wire chips, which have none, or when it did not answer.
std::optional<std::uint8_t> StatusAfterFailure(DeviceCommands& commands, Connection& connection,
                                               const ChipTypeInfo& chip);

// "Block protection (BP1 BP0 = 01) keeps writes out of 18000-1FFFF." when the protected part of
// the chip type meets [start, start + length); empty when it does not.
std::string BlockProtectionText(const MessageTexts& texts, int row, std::uint8_t status, int start,
                                int length);

}  // namespace pellam
