// What sets one programmer model apart from another: how it is powered, how it selects the
// chip, how it takes the bus mode and the control words, and what it offers the user. The
// connection and the bus primitives work through it and never ask which model they drive.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "link/driver.h"

namespace pellam {

class Connection;

// One row of the supply voltage list: what the user picks and the IOCTL_SET_VOLTAGE code.
struct SupplyVoltage {
    std::string_view volts;  // "3.3"
    std::uint16_t code;
};

// The supply voltages a programmer can be asked for, in the order of the voltage list.
inline constexpr std::array<SupplyVoltage, 4> kSupplyVoltages{
    {{"1.8", 1}, {"2.5", 2}, {"3.3", 3}, {"5.0", 4}}};
// 3.3 V: what a programmer supplies when no voltage has been chosen.
inline constexpr int kDefaultVoltageRow = 2;

// "1.8, 2.5, 3.3, 5.0": the choices, for help and messages.
std::string SupplyVoltageChoices();

// IOCTL_SET_VOLTAGE code for a row of the voltage list; the default row's when none is chosen.
std::uint16_t VoltageCode(int voltageRow);

class ProgrammerModel {
public:
    virtual ~ProgrammerModel() = default;

    // "BRASK-10": what lists, logs and the window call it.
    virtual std::string_view name() const = 0;
    // The supply voltages it lets the user choose; empty when its supply is fixed.
    virtual std::span<const SupplyVoltage> voltages() const = 0;
    // The device path of its unit with this device number (0 to 9).
    virtual std::string DevicePath(int deviceNumber) const = 0;
    // What the programmer list shows for a unit just opened: the name and its device number.
    virtual std::string UnitName(ProgrammerDriver& driver, DeviceHandle handle,
                                 int deviceNumber) const;

    // IOCTL_SET_LINES or IOCTL_SET_MODE with a BRASK-10 control word, as this model takes it.
    virtual bool SendControlWord(Connection& connection, std::uint32_t code,
                                 std::uint16_t word) const = 0;
    // The line word with chip select asserted or released.
    virtual std::uint16_t ChipSelectLines(std::uint16_t lineWord, bool selected) const = 0;
    // Lines, bus mode and supply for the selected chip on the open device; false when a
    // request that must take did not.
    virtual bool PowerUp(Connection& connection) const = 0;
    // Sent before the device is reopened for a release, even when it does not open.
    virtual void BeforeRelease(Connection& /*connection*/) const {}
    // Supply off and lines released on the open device; `keepMode` leaves the bus mode set.
    virtual void PowerDown(Connection& connection, bool keepMode) const = 0;
    // The bus mode of the selected chip's family; the request's success.
    virtual bool SendBusMode(Connection& connection) const = 0;
    // One blink of the unit's lamp, waits included; false when a request failed.
    virtual bool Blink(Connection& connection) const = 0;
};

// Every model, in the order the programmer list shows their units.
std::span<const ProgrammerModel* const> ProgrammerModels();

}  // namespace pellam
