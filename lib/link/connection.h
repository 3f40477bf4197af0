// The link to one programmer: its handle, the two control words, and bringing it up for a device
// command and down again. Every device command runs between ConnectProgrammer and
// ReleaseProgrammer(true). What differs between models is left to the model in use.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"
#include "link/brask10_model.h"
#include "link/bus.h"
#include "link/clock.h"
#include "link/device_list.h"
#include "link/driver.h"
#include "link/programmer_model.h"
#include "ui/messages.h"
#include "ui/ports.h"

namespace pellam {

inline constexpr std::uint16_t kIdleLineWord = 0xFECA;

class Connection {
public:
    Connection(ProgrammerDriver& driver, const DeviceList& devices, const Selection& selection,
               UserInterface& ui, const MessageTexts& texts, Clock& clock);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    DeviceHandle OpenDevice(const std::string& path);
    void CloseDevice();
    bool IsDeviceOpen() const { return deviceHandle_ != kInvalidHandle; }

    Result<std::uint16_t> QueryWord(std::uint32_t code);
    bool SendWord(std::uint32_t code, std::uint16_t value);
    // IOCTL_SET_LINES and IOCTL_SET_MODE as the model in use takes them; others unchanged.
    bool SendRequest(std::uint32_t code, std::uint16_t value);
    // Chip select asserted or released in the line word, which is then sent.
    bool SetChipSelect(bool selected);

    bool OpenProgrammer();
    // Brings the programmer up for a command on `chip`, which the bus and the programmer's mode
    // then follow.
    bool ConnectProgrammer(const ChipTypeInfo& chip);
    bool ReleaseProgrammer(bool keepMode);
    // The programmer's bus mode sent for the chip in use.
    void ApplyBusMode();
    // Blinks the selected programmer's lamp; false when it could not be opened or a request failed.
    bool IdentifyProgrammer();

    Bus& bus() { return bus_; }
    ProgrammerDriver& driver() { return driver_; }
    Clock& clock() { return clock_; }
    const Selection& selection() const { return selection_; }
    // The chip type in the socket, as the last command or the front end's choice named it.
    const ChipTypeInfo& chip() const { return *chip_; }
    void setChip(const ChipTypeInfo& chip) { chip_ = &chip; }

    DeviceHandle deviceHandle() const { return deviceHandle_; }
    const ProgrammerModel& currentModel() const { return *currentModel_; }
    // The model the next release and bus mode go to, when another programmer is chosen.
    void setCurrentModel(const ProgrammerModel& model) { currentModel_ = &model; }
    std::uint16_t lineWord() const { return lineWord_; }
    void setLineWord(std::uint16_t word) { lineWord_ = word; }
    std::uint16_t modeWord() const { return modeWord_; }
    void setModeWord(std::uint16_t word) { modeWord_ = word; }
    const std::string& reopenPath() const { return reopenPath_; }

private:
    // Opens the selected entry's device and takes it into use; false when nothing opened.
    bool OpenSelected(int entry);
    // Shows message 10 (status text and box); false, for the caller to return.
    bool PowerFailure();

    ProgrammerDriver& driver_;
    const DeviceList& devices_;
    const Selection& selection_;
    UserInterface& ui_;
    const MessageTexts& texts_;
    Clock& clock_;
    Bus bus_;
    const ChipTypeInfo* chip_ = &ChipAt(kDefaultChipRow);

    DeviceHandle deviceHandle_ = kInvalidHandle;
    const ProgrammerModel* currentModel_ = &Brask10Model();
    std::uint16_t lineWord_ = kIdleLineWord;
    std::uint16_t modeWord_ = 0;
    std::string reopenPath_;
};

}  // namespace pellam
