/*
 * Drives the programmer whose control words go out unchanged and whose supply hangs on one bit of
 * the mode word. The model adds no state of its own: the line and mode words live in the
 * Connection, and the methods here change them there and send them through it. PowerUp sends the
 * lines first, then the parameters, then the mode word with the supply bit. PowerDown ignores the
 * stored words and sends fixed values.
 */
#include "link/brask10_model.h"

#include "link/connection.h"

namespace pellam {
namespace {

constexpr std::uint16_t kLinesReleased = 0xFFFF;
constexpr std::uint16_t kThreeWireLine = 0x0020;  // line bit 5
constexpr std::uint16_t kChipSelectLine = 0x0004;
constexpr std::uint16_t kHeldLines = 0x0082;  // bits 1 and 7
constexpr std::uint16_t kModeSpi = 0x0008;
constexpr std::uint16_t kModeThreeWire = 0x0040;
constexpr std::uint16_t kModeSupplyOn = 0x0200;
constexpr int kBlinkStepMilliseconds = 100;

class Brask10 final : public ProgrammerModel {
public:
    std::string_view name() const override { return "BRASK-10"; }
    std::span<const SupplyVoltage> voltages() const override { return {}; }
    std::string DevicePath(int deviceNumber) const override { return Brask10Path(deviceNumber); }

    bool SendControlWord(Connection& connection, std::uint32_t code,
                         std::uint16_t word) const override {
        return connection.SendWord(code, word);
    }

    std::uint16_t ChipSelectLines(std::uint16_t lineWord, bool selected) const override {
        // The held lines are set in both states: a line word of 0 becomes 0x0086 when selected and
        // 0x0082 when not.
        lineWord |= kHeldLines;
        return selected ? static_cast<std::uint16_t>(lineWord | kChipSelectLine)
                        : static_cast<std::uint16_t>(lineWord & ~kChipSelectLine);
    }

    bool PowerUp(Connection& connection) const override {
        // Every request of the bring-up must take: a box that missed one may leave the socket
        // unpowered or in the wrong bus mode, and the chip would answer nothing.
        const bool threeWire = connection.chip().family->threeWire;
        if (threeWire) {
            connection.setLineWord(connection.lineWord() | kThreeWireLine);
        }
        if (!connection.SendRequest(IOCTL_SET_LINES, connection.lineWord())) {
            return false;
        }
        putFamilyBitsIntoModeWord(connection);
        if (!connection.SendWord(IOCTL_SET_PARAM_2, 0) ||
            !connection.SendWord(IOCTL_SET_PARAM_1, 1)) {
            return false;
        }
        // The supply bit stays in the stored mode word, so the SendBusMode call below sends it
        // again instead of switching the supply off.
        connection.setModeWord(connection.modeWord() | kModeSupplyOn);
        return connection.SendRequest(IOCTL_SET_MODE, connection.modeWord()) &&
               (!threeWire || connection.bus().WriteEnable()) && SendBusMode(connection);
    }

    void PowerDown(Connection& connection, bool /*keepMode*/) const override {
        connection.SendRequest(IOCTL_SET_LINES, kLinesReleased);
        connection.SendRequest(IOCTL_SET_MODE, 0);
    }

    bool SendBusMode(Connection& connection) const override {
        putFamilyBitsIntoModeWord(connection);
        return connection.SendRequest(IOCTL_SET_MODE, connection.modeWord());
    }

    // Sets both bus mode bits, then clears both, for 100 ms each, and leaves the other mode bits
    // alone. The second request goes out even if the first failed. The stored word ends with
    // neither bus bit set, so SendBusMode has to follow before the bus is used again.
    bool Blink(Connection& connection) const override {
        constexpr std::uint16_t kBothModes = kModeSpi | kModeThreeWire;
        connection.setModeWord(connection.modeWord() | kBothModes);
        const bool on = connection.SendRequest(IOCTL_SET_MODE, connection.modeWord());
        connection.clock().SleepMilliseconds(kBlinkStepMilliseconds);
        connection.setModeWord(connection.modeWord() & ~kBothModes);
        const bool off = connection.SendRequest(IOCTL_SET_MODE, connection.modeWord());
        connection.clock().SleepMilliseconds(kBlinkStepMilliseconds);
        return on && off;
    }

private:
    // Sets one bus bit and clears the other, so a change of chip family cannot leave both set:
    // 0x0208 becomes 0x0240 for a 3-wire chip.
    static void putFamilyBitsIntoModeWord(Connection& connection) {
        const std::uint16_t mode = connection.modeWord();
        connection.setModeWord(connection.chip().family->threeWire
                                   ? (mode | kModeThreeWire) & ~kModeSpi
                                   : (mode | kModeSpi) & ~kModeThreeWire);
    }
};

}  // namespace

const ProgrammerModel& Brask10Model() {
    static const Brask10 model;
    return model;
}

}  // namespace pellam
