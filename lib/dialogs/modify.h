// The modify dialog's logic: one byte of an 8-bit chip, or one 16-bit word of a 3-wire chip, read
// or written at a byte address typed in hexadecimal. Every value exchanged with the chip lands in
// the image at the same address, so the grid shows what the chip was last seen to hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chips/device_session.h"
#include "data/data_buffer.h"
#include "ui/ports.h"

namespace pellam {

// Bytes in one data unit of the chip type (1 or 2), and hex digits of a value of that width.
int UnitBytes(int chipRow);
int ValueDigits(int chipRow);
// A value written at the unit's width ("%02X" or "%04X"); 0 gives the fields' reset text.
std::string ValueText(int value, int chipRow);

// The value field's key filter, over single-byte character codes: the key upper-cased, or 0 when
// it is dropped. Hex digits and control codes below the space pass, and no printable key once
// the field holds `maxLength` characters, unless typing replaces a selection.
int FilterHexKey(int key, int fieldLength, bool textSelected, int maxLength);

// 0 when the address may be used, else the message refusing it (11 out of range, 12 an odd
// address of a 16-bit chip type).
int AddressRefusal(std::int64_t address, int chipRow);

// What the dialog's buttons work on: its front end's session and ports, and the image.
struct ModifyTarget {
    DeviceSession& session;
    UserInterface& ui;
    const Selection& selection;
    DataBuffer& image;
};

// Reads the unit at the typed address into the image and returns the text for the read panel:
// the value, or "" when the chip did not deliver it (message 5; the image keeps its bytes).
// Nothing when the address was refused, the programmer not connected or another command runs.
std::optional<std::string> ModifyRead(const ModifyTarget& target, std::string_view addressText);

// Puts the value's low 8 or 16 bits into the image at the typed address, then writes that unit
// to the chip: Done when it took it, Failed (message 6) when not. NotConnected when refused or
// not connected, with the image untouched. A value without a hex digit writes nothing and shows
// nothing (NotConnected too): the dialog offers no write for it.
CommandOutcome ModifyWrite(const ModifyTarget& target, std::string_view addressText,
                           std::string_view valueText);

}  // namespace pellam
