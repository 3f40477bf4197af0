/*
 * Sends status, erase and identifier instructions to the chip and turns what comes back into a
 * SpecialOutcome. The free functions handle single frames and calculations; the SpecialFunctions
 * methods run them inside DeviceCommands::RunExchange, whose lambda leaves its result in captured
 * locals that are read after the exchange returns. heldStatus_ ties the methods together: a
 * successful status read replaces it, ToggleStatusBit edits it, WriteStatus sends it, and Erase
 * tests its protection and busy bits. Both erases go through Erase, which checks protection first,
 * then enables writing, sends the frame and polls until the chip is ready or the polls run out.
 */
#include "chips/special_functions.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/catalogue.h"

namespace pellam {
namespace {

constexpr std::uint8_t kWriteStatusInstruction = 0x01;
constexpr std::uint8_t kReadStatusInstruction = 0x05;
constexpr std::uint8_t kReadIdentifierInstruction = 0x15;
constexpr std::uint8_t kSectorEraseInstruction = 0x52;
constexpr std::uint8_t kChipEraseInstruction = 0x62;
// Must stay in step with kSectorSize: 1 << 15 is 32768.
constexpr int kSectorShift = 15;

// The values are positional, in the order EraseTexts declares them: running, done, unfinished.
constexpr SpecialFunctions::EraseTexts kSectorTexts{TextId::SectorErasing, TextId::SectorErased,
                                                    TextId::SectorEraseUnfinished};
constexpr SpecialFunctions::EraseTexts kChipTexts{TextId::ChipErasing, TextId::ChipErased,
                                                  TextId::ChipEraseUnfinished};

}  // namespace

std::optional<std::uint8_t> ReadStatusRegister(Bus& bus) {
    // Without its whole instruction the chip sends nothing worth keeping.
    const bool framed = bus.SelectChip() && bus.ShiftOut(kReadStatusInstruction, 8);
    const Bus::Word status = framed ? bus.ShiftIn(8) : Bus::Word{0, false};
    // Deselecting comes before the completeness test, so a failed frame also ends with the chip
    // released.
    bus.DeselectChip();
    if (!status.complete) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(status.value);
}

// Reports nothing about the frames; WriteStatus finds out what the chip holds by reading the
// register back.
void WriteStatusRegister(Bus& bus, std::uint8_t status) {
    bus.WriteEnable();
    bus.SelectChip();
    bus.ShiftOut(kWriteStatusInstruction, 8);
    bus.ShiftOut(status, 8);
    bus.DeselectChip();
    bus.WriteDisable();
}

// The high byte arrives first: 0x12 then 0x34 gives 0x1234. If either byte is incomplete, the
// whole identifier is dropped.
std::optional<std::uint16_t> ReadDeviceIdentifier(Bus& bus) {
    const bool framed = bus.SelectChip() && bus.ShiftOut(kReadIdentifierInstruction, 8);
    const Bus::Word high = framed ? bus.ShiftIn(8) : Bus::Word{0, false};
    const Bus::Word low = framed ? bus.ShiftIn(8) : Bus::Word{0, false};
    bus.DeselectChip();
    if (!high.complete || !low.complete) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(((high.value & 0xFF) << 8) | (low.value & 0xFF));
}

bool IsTogglableStatusBit(int bit) {
    return bit == 7 || bit == 3 || bit == 2;
}

// The division rounds down, so a part of a sector does not count: a size of 65536 gives 2, and
// 131072 gives 4.
int SectorCount(const ChipTypeInfo& chip) {
    if (!chip.hasEraseAndIdentifier) {
        return 0;
    }
    return std::min(chip.size / kSectorSize, kEraseSectorChoices);
}

// Does no range check; EraseSector tests the sector number first. Sector 3 becomes 3 << 15 =
// 0x18000.
std::uint32_t SectorAddress(int sector) {
    return static_cast<std::uint32_t>(sector) << kSectorShift;
}

// Bits 3 and 2 choose the top quarter, the top half or the whole chip, and protection runs from
// the returned address to the chip's end. With size 0x20000, status 0x04 gives 0x18000, 0x08 gives
// 0x10000 and 0x0C gives 0. Returning `size` for "none" lets callers compare addresses without a
// special case.
int ProtectedFrom(int size, std::uint8_t status) {
    switch ((status >> 2) & 0x03) {
        case 1:
            return size - size / 4;
        case 2:
            return size / 2;
        case 3:
            return 0;
        default:
            return size;
    }
}

std::string DeviceIdText(std::uint16_t identifier) {
    // The longest text is 9 characters of label, 4 hex digits and the terminator, 14 in all.
    char text[16];
    std::snprintf(text, sizeof text, "DeviceID:%04X", identifier);
    return text;
}

SpecialFunctions::SpecialFunctions(Connection& connection, DeviceCommands& commands, Clock& clock,
                                   SpecialFunctionsView& view)
    : connection_(connection), commands_(commands), clock_(clock), view_(view) {}

void SpecialFunctions::SetStatusLine(TextId text) {
    view_.SetStatusLine(commands_.texts().Text(text));
}

// Must run while the programmer is connected. A successful read replaces heldStatus_ whole, so
// bits toggled but not yet written are lost.
bool SpecialFunctions::ReadHeldStatus() {
    const std::optional<std::uint8_t> status = ReadStatusRegister(connection_.bus());
    if (!status) {
        return false;
    }
    heldStatus_ = *status;
    view_.ShowStatusBits(heldStatus_);
    return true;
}

SpecialOutcome SpecialFunctions::ReadStatus(const ChipTypeInfo& chip) {
    bool answered = false;
    const CommandOutcome outcome =
        commands_.RunExchange(chip, [&] { answered = ReadHeldStatus(); });
    if (outcome != CommandOutcome::Done) {
        return SpecialOutcome::NotConnected;
    }
    // The exchange can be Done although the chip sent no status, so the two results are kept
    // apart.
    return answered ? SpecialOutcome::Done : SpecialOutcome::NoAnswer;
}

SpecialOutcome SpecialFunctions::WriteStatus(const ChipTypeInfo& chip) {
    // Stays NotConnected if the second connection, the one for the read-back, cannot be made.
    SpecialOutcome readBack = SpecialOutcome::NotConnected;
    const CommandOutcome outcome = commands_.RunExchange(chip, [&] {
        // Sends all eight bits of heldStatus_, which is 0 until a read or a toggle changes it.
        // Call ReadStatus first if the chip's other bits are to be kept.
        WriteStatusRegister(connection_.bus(), heldStatus_);
        // The read-back is a read of its own: it connects and releases by itself, at once,
        // so it may still see the chip storing the value.
        if (connection_.ConnectProgrammer(chip)) {
            readBack = ReadHeldStatus() ? SpecialOutcome::Done : SpecialOutcome::NoAnswer;
            connection_.ReleaseProgrammer(true);
        }
    });
    return outcome == CommandOutcome::Done ? readBack : SpecialOutcome::NotConnected;
}

bool SpecialFunctions::ToggleStatusBit(int bit) {
    if (!IsTogglableStatusBit(bit)) {
        return false;
    }
    // Flips the one bit and leaves the rest: bit 3 turns 0x04 into 0x0C, and a second call turns
    // it back.
    heldStatus_ ^= static_cast<std::uint8_t>(1u << bit);
    view_.ShowStatusBits(heldStatus_);
    return true;
}

SpecialOutcome SpecialFunctions::EraseSector(const ChipTypeInfo& chip, int sector) {
    // Checked before anything touches the status line: Erase would answer a refused exchange with
    // the NoSupply text, over whatever the running command shows there.
    if (commands_.IsRunning()) {
        return SpecialOutcome::NotConnected;
    }
    if (!chip.hasEraseAndIdentifier) {
        return SpecialOutcome::NoErase;
    }
    // Address bits beyond the chip are not decoded: a sector past its end would erase another.
    if (sector < 0 || sector >= SectorCount(chip)) {
        SetStatusLine(TextId::NoSuchSector);
        return SpecialOutcome::NoErase;
    }
    const std::uint32_t address = SectorAddress(sector);
    // The end passed on is the sector's start plus its size: sector 2 covers 0x10000 up to, but
    // not including, 0x18000.
    return Erase(chip, static_cast<int>(address) + kSectorSize, kSectorTexts, [this, address] {
        Bus& bus = connection_.bus();
        const bool sent = bus.SelectChip() && bus.ShiftOut(kSectorEraseInstruction, 8) &&
                          bus.ShiftOut(address, 24);
        // DeselectChip stands first so that it runs even when sending failed; with `sent` in
        // front, the && would skip it and leave the chip selected.
        return bus.DeselectChip() && sent;
    });
}

SpecialOutcome SpecialFunctions::EraseChip(const ChipTypeInfo& chip) {
    if (commands_.IsRunning()) {
        return SpecialOutcome::NotConnected;
    }
    if (!chip.hasEraseAndIdentifier) {
        return SpecialOutcome::NoErase;
    }
    // The end is the chip's size, so any protected block at all refuses a chip erase.
    return Erase(chip, chip.size, kChipTexts, [this] {
        Bus& bus = connection_.bus();
        const bool sent = bus.SelectChip() && bus.ShiftOut(kChipEraseInstruction, 8);
        return bus.DeselectChip() && sent;
    });
}

// `end` is one past the last byte the erase covers.
SpecialOutcome SpecialFunctions::Erase(const ChipTypeInfo& chip, int end, const EraseTexts& texts,
                                       const std::function<bool()>& sendErase) {
    const int size = chip.size;
    // Starts as Done and is changed where a step fails; reaching the end of the lambda untouched
    // means success.
    SpecialOutcome result = SpecialOutcome::Done;
    const CommandOutcome outcome = commands_.RunExchange(chip, [&] {
        SetStatusLine(texts.running);
        // The chip ignores an erase that touches a protected byte; say so instead of "done".
        if (!ReadHeldStatus()) {
            result = SpecialOutcome::NoAnswer;
            return;
        }
        // Protection reaches to the top of the chip, so comparing its start with the erase's end
        // is enough. With protection from 0x18000, sector 2 ends at 0x18000 and may be erased,
        // while sector 3 ends at 0x20000 and is refused.
        if (ProtectedFrom(size, heldStatus_) < end) {
            result = SpecialOutcome::Protected;
            return;
        }
        // An erase frame that did not go out whole erased nothing, or not what was asked.
        if (!connection_.bus().WriteEnable() || !sendErase()) {
            // Takes back the write enable, which may have gone out although the erase frame did
            // not.
            connection_.bus().WriteDisable();
            result = SpecialOutcome::Unfinished;
            return;
        }
        // The last status read tells whether the chip finished within the polls.
        const bool answered = PollWhileBusy() && ReadHeldStatus();
        if (!answered || (heldStatus_ & kStatusBusyBit)) {
            result = SpecialOutcome::Unfinished;
        }
    });
    // Overrides what the lambda left, since result would still read Done if the lambda never ran.
    if (outcome != CommandOutcome::Done) {
        result = SpecialOutcome::NotConnected;
    }
    switch (result) {
        case SpecialOutcome::NotConnected:
        case SpecialOutcome::NoAnswer:
            SetStatusLine(TextId::NoSupply);
            break;
        case SpecialOutcome::Protected:
            SetStatusLine(TextId::EraseProtected);
            break;
        case SpecialOutcome::Unfinished:
            SetStatusLine(texts.unfinished);
            break;
        case SpecialOutcome::Done:
            SetStatusLine(texts.done);
            break;
        case SpecialOutcome::NoErase:
            break;
    }
    return result;
}

// False when a status read delivered nothing: an unanswered poll is not "ready".
bool SpecialFunctions::PollWhileBusy() {
    for (int poll = 0; poll < kErasePolls; ++poll) {
        if (!ReadHeldStatus()) {
            return false;
        }
        // The sleep comes before the busy test, so a chip that is ready at the first poll still
        // costs 100 ms.
        clock_.SleepMilliseconds(kErasePollMilliseconds);
        if (!(heldStatus_ & kStatusBusyBit)) {
            return true;
        }
    }
    return true;
}

SpecialOutcome SpecialFunctions::ReadIdentifier(const ChipTypeInfo& chip) {
    if (commands_.IsRunning()) {
        return SpecialOutcome::NotConnected;
    }
    if (!chip.hasEraseAndIdentifier) {
        return SpecialOutcome::NoErase;
    }
    std::optional<std::uint16_t> identifier;
    const CommandOutcome outcome = commands_.RunExchange(
        chip, [this, &identifier] { identifier = ReadDeviceIdentifier(connection_.bus()); });
    if (outcome != CommandOutcome::Done || !identifier) {
        SetStatusLine(TextId::NoSupply);
        return outcome != CommandOutcome::Done ? SpecialOutcome::NotConnected
                                               : SpecialOutcome::NoAnswer;
    }
    // Stored after the failure return, so a failed read keeps the previous identifier.
    lastIdentifier_ = *identifier;
    view_.SetStatusLine(DeviceIdText(*identifier));
    return SpecialOutcome::Done;
}

}  // namespace pellam
