// The link to one programmer: its handle, the two control words, and bringing it up for a device
// command and down again. Every device command runs between ConnectProgrammer and
// ReleaseProgrammer(true).
#pragma once

#include <cstdint>
#include <string>

#include "link/bus.h"
#include "link/clock.h"
#include "link/device_list.h"
#include "link/driver.h"
#include "ui/messages.h"
#include "ui/ports.h"

namespace pellam {

inline constexpr std::uint16_t kIdleLineWord = 0xFECA;

// What a BRASK-20 receives for a BRASK-10 control word: line image A and mode image B.
struct Brask20Images {
    std::uint16_t lines;
    std::uint16_t mode;
};
Brask20Images TranslateWord(std::uint16_t word);

// IOCTL_SET_VOLTAGE code for a row of the voltage list; 3.3 V when none is chosen.
int VoltageCode(int voltageRow);

class Connection {
public:
    Connection(ProgrammerDriver& driver, const clDevName& devices, const Selection& selection,
               UserInterface& ui, const MessageTexts& texts, Clock& clock);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    pellam::DeviceHandle OpenDevice(const std::string& path);
    void CloseDevice();
    bool IsDeviceOpen() const { return DeviceHandle != kInvalidHandle; }

    int QueryWord(std::uint32_t code);  // -1 when the request fails
    bool SendWord(std::uint32_t code, std::uint16_t value);
    bool SendRequest(std::uint32_t code, std::uint16_t value);
    bool TranslateRequest(std::uint32_t code, std::uint16_t word);

    bool OpenProgrammer();
    bool PowerUp20();
    bool ConnectProgrammer();
    bool ReleaseProgrammer(bool keepMode);
    bool PowerDown20(bool keepMode);
    void ApplyBusMode();
    // Blinks the selected programmer's lamp; false when it could not be opened or a request failed.
    bool IdentifyProgrammer();

    Bus& bus() { return bus_; }
    ProgrammerDriver& driver() { return driver_; }

    pellam::DeviceHandle DeviceHandle = kInvalidHandle;
    ProgrammerModel CurrentModel = kBrask10;
    std::uint16_t LineWord = kIdleLineWord;
    std::uint16_t ModeWord = 0;
    std::string ReopenPath;

private:
    bool SelectedChipIsThreeWire() const;
    void PutFamilyBitsIntoModeWord();
    // Shows message 10 (status text and box); false, for the caller to return.
    bool PowerFailure();
    // The bus mode of the selected family, to an open device; the request's success.
    bool SendBusMode();

    ProgrammerDriver& driver_;
    const clDevName& devices_;
    const Selection& selection_;
    UserInterface& ui_;
    const MessageTexts& texts_;
    Clock& clock_;
    Bus bus_;
};

}  // namespace pellam
