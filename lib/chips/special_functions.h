// The special functions of the SPI chips: the status register, and the sector erase, chip erase
// and device identifier of the two largest parts. Each function is one short exchange of its own
// over one connection, under the device command guard.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "chips/device_commands.h"
#include "link/bus.h"
#include "link/clock.h"
#include "link/connection.h"
#include "ui/messages.h"
#include "ui/ports.h"

namespace pellam {

inline constexpr std::uint8_t kStatusBusyBit = 0x01;  // "WIP"
inline constexpr int kSectorSize = 32768;
inline constexpr int kEraseSectorChoices = 4;
inline constexpr int kErasePolls = 50;
inline constexpr int kErasePollMilliseconds = 100;

// Frames inside a connection. A read that did not deliver every byte gives nothing.
std::optional<std::uint8_t> ReadStatusRegister(Bus& bus);
void WriteStatusRegister(Bus& bus, std::uint8_t status);
std::optional<std::uint16_t> ReadDeviceIdentifier(Bus& bus);

// Bits 7 ("SRWD"), 3 ("BP1") and 2 ("BP0") are the ones the user may change.
bool IsTogglableStatusBit(int bit);
// Sectors the chip type really has (at most four); 0 for types without erase.
int SectorCount(const ChipTypeInfo& chip);
std::uint32_t SectorAddress(int sector);
// First byte the block-protect bits of `status` protect; `size` when none is.
int ProtectedFrom(int size, std::uint8_t status);
std::string DeviceIdText(std::uint16_t identifier);

// What the dialog shows of the functions as they run.
class SpecialFunctionsView {
public:
    virtual ~SpecialFunctionsView() = default;
    virtual void ShowStatusBits(std::uint8_t status) = 0;
    virtual void SetStatusLine(const std::string& text) = 0;
};

// How a function ended, for front ends that report more than the dialog's status line.
enum class SpecialOutcome {
    Done,
    NotConnected,  // no connection, or another command runs; the user has been told
    NoAnswer,      // a status or identifier read delivered nothing: no value was taken
    NoErase,       // the chip type has no erase and identifier, or not that sector
    Protected,     // block protection covers the range, so nothing was erased
    Unfinished,    // the chip was still busy, or stopped answering, after the erase was sent
};

class SpecialFunctions {
public:
    SpecialFunctions(Connection& connection, DeviceCommands& commands, Clock& clock,
                     SpecialFunctionsView& view);

    // The status value last read from the chip or edited; what WriteStatus sends.
    std::uint8_t HeldStatus() const { return heldStatus_; }
    // The identifier of the last ReadIdentifier that was Done.
    std::uint16_t LastIdentifier() const { return lastIdentifier_; }

    // Each on the chip type it is given.
    SpecialOutcome ReadStatus(const ChipTypeInfo& chip);
    // Done when the read-back arrived; it is in HeldStatus whatever it says.
    SpecialOutcome WriteStatus(const ChipTypeInfo& chip);
    // Nothing is sent: the change waits for WriteStatus. False for a bit that cannot change.
    bool ToggleStatusBit(int bit);
    SpecialOutcome EraseSector(const ChipTypeInfo& chip, int sector);
    SpecialOutcome EraseChip(const ChipTypeInfo& chip);
    SpecialOutcome ReadIdentifier(const ChipTypeInfo& chip);

    // The status line texts of one kind of erase.
    struct EraseTexts {
        TextId running;
        TextId done;
        TextId unfinished;
    };

private:
    // False, with HeldStatus and the view unchanged, when the chip did not answer.
    bool ReadHeldStatus();
    // In the language of the run, as every front end shows it.
    void SetStatusLine(TextId text);
    // sendErase is false when its frame did not go out whole.
    SpecialOutcome Erase(const ChipTypeInfo& chip, int end, const EraseTexts& texts,
                         const std::function<bool()>& sendErase);
    bool PollWhileBusy();

    Connection& connection_;
    DeviceCommands& commands_;
    Clock& clock_;
    SpecialFunctionsView& view_;
    std::uint8_t heldStatus_ = 0;
    std::uint16_t lastIdentifier_ = 0;
};

}  // namespace pellam
