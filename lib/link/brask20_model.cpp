/*
 * Drives the programmer that has registers of its own while its callers speak in shared line and
 * mode words. Line and mode requests arrive through SendControlWord, which translates them;
 * PowerUp, SendBusMode and Blink write the mode register directly with SendWord. PowerUp sends the
 * supply bit, then the voltage, then the enable. On release, BeforeRelease drops the enable and
 * PowerDown sends the stored words, which Connection has reset by then.
 */
#include "link/brask20_model.h"

#include <array>

#include "data/code_page_932.h"
#include "link/connection.h"

namespace pellam {

Brask20Images TranslateWord(std::uint16_t w) {
    // Bit of the BRASK-10 word -> bit of the BRASK-20 line image (A) or mode image (B).
    struct Route {
        int from;
        bool toMode;
        int to;
    };
    // Bit 8 and bits 10 to 15 have no route and are dropped. For example, 0x0208 has bits 3 and 9
    // set and gives mode image 0x09 with line image 0, while 0x0024 has bits 2 and 5 set and gives
    // line image 0x18 with mode image 0.
    constexpr Route kRoutes[] = {{0, false, 5}, {1, false, 1}, {2, false, 3},
                                 {3, true, 3},  {4, false, 2}, {5, false, 4},
                                 {6, true, 1},  {7, false, 0}, {9, true, 0}};
    Brask20Images images{0, 0};
    for (const Route& route : kRoutes) {
        if (w & (1u << route.from)) {
            (route.toMode ? images.mode : images.lines) |=
                static_cast<std::uint16_t>(1u << route.to);
        }
    }
    return images;
}

namespace {

constexpr std::uint16_t kThreeWireLine = 0x0010;   // line bit 4
constexpr std::uint16_t kChipSelectLine = 0x0004;  // 0 = selected
constexpr std::uint16_t kModeSpi = 0x0008;         // the mode word it is powered with

// Its own mode register.
constexpr std::uint16_t kMode20SupplyOn = 0x01;
constexpr std::uint16_t kMode20Indicator = 0x02;
constexpr std::uint16_t kMode20ThreeWire = 0x04;
constexpr std::uint16_t kMode20Spi = 0x08;
constexpr int kBlinkStepMilliseconds = 100;

std::uint16_t BusMode(const Connection& connection) {
    return connection.chip().family->threeWire ? kMode20ThreeWire : kMode20Spi;
}

class Brask20 final : public ProgrammerModel {
public:
    std::string_view name() const override { return "BRASK-20"; }
    std::span<const SupplyVoltage> voltages() const override { return kSupplyVoltages; }
    std::string DevicePath(int deviceNumber) const override { return Brask20Path(deviceNumber); }

    // The name it reports, in code page 932; the model's name and number when it reports none.
    std::string UnitName(ProgrammerDriver& driver, DeviceHandle handle,
                         int deviceNumber) const override {
        std::array<std::uint8_t, kUnitNameLength + 1> name{};  // the extra byte terminates
        // The driver gets the array without its last byte, so that byte stays 0 and ends the
        // string even when the name fills the whole length.
        if (driver.Control(handle, IOCTL_GET_NAME, {}, std::span(name.data(), kUnitNameLength))) {
            std::string reported = Cp932ToUtf8(reinterpret_cast<const char*>(name.data()));
            if (!reported.empty()) {
                return reported;
            }
        }
        return ProgrammerModel::UnitName(driver, handle, deviceNumber);
    }

    bool SendControlWord(Connection& connection, std::uint32_t code,
                         std::uint16_t word) const override {
        const Brask20Images images = TranslateWord(word);
        if (code == IOCTL_SET_LINES) {
            return connection.SendWord(IOCTL_SET_LINES_20, images.lines);
        }
        // Only mode words without the supply bit get here, so the voltage request switches it
        // off. All three go out even when one fails, so that a release still reaches the box.
        const bool voltageSent = connection.SendWord(IOCTL_SET_VOLTAGE, 0);
        const bool modeSent = connection.SendWord(IOCTL_SET_MODE_20, images.mode);
        // Bits of a mode word that route to the line image travel in this parameter, not in a
        // lines request.
        const bool paramSent = connection.SendWord(IOCTL_SET_PARAM_3, images.lines);
        return voltageSent && modeSent && paramSent;
    }

    std::uint16_t ChipSelectLines(std::uint16_t lineWord, bool selected) const override {
        return selected ? static_cast<std::uint16_t>(lineWord & ~kChipSelectLine)
                        : static_cast<std::uint16_t>(lineWord | kChipSelectLine);
    }

    bool PowerUp(Connection& connection) const override {
        const bool threeWire = connection.chip().family->threeWire;
        // Both words are replaced, not merged, so no bit of an earlier connection survives.
        connection.setLineWord(kIdleLineWord | (threeWire ? kThreeWireLine : 0));
        connection.setModeWord(kModeSpi);
        const auto mode = static_cast<std::uint16_t>(BusMode(connection) | kMode20SupplyOn);
        const std::uint16_t voltage = VoltageCode(connection.selection().VoltageRow());
        // The chain stops at the first failure, so the enable goes out only after the supply bit
        // and the voltage were accepted, and the write enable of a 3-wire chip only after that.
        return connection.SendWord(IOCTL_SET_PARAM_1, 1) &&
               connection.SendWord(IOCTL_SET_PARAM_2, 0) &&
               connection.SendRequest(IOCTL_SET_LINES, connection.lineWord()) &&
               connection.SendWord(IOCTL_SET_MODE_20, mode) &&
               connection.SendWord(IOCTL_SET_VOLTAGE, voltage) &&
               connection.SendWord(IOCTL_SET_PARAM_3, connection.modeWord()) &&
               connection.SendWord(IOCTL_SET_PARAM_4, 0) &&
               connection.SendWord(IOCTL_SET_ENABLE, 1) &&
               (!threeWire || connection.bus().WriteEnable());
    }

    void BeforeRelease(Connection& connection) const override {
        connection.SendWord(IOCTL_SET_ENABLE, 0);  // goes out even on a closed handle
    }

    void PowerDown(Connection& connection, bool keepMode) const override {
        connection.SendRequest(IOCTL_SET_LINES, connection.lineWord());
        // ReleaseProgrammer has zeroed the mode word, so this sends voltage 0 and an empty mode
        // image. It has to come before the keepMode step, whose bus mode it would otherwise
        // overwrite.
        connection.SendRequest(IOCTL_SET_MODE, connection.modeWord());
        if (keepMode) {
            // BusMode carries no supply bit, so the bus mode is kept with the supply bit clear.
            connection.SendWord(IOCTL_SET_MODE_20, BusMode(connection));
        }
        connection.SendWord(IOCTL_SET_VOLTAGE, 0);
    }

    bool SendBusMode(Connection& connection) const override {
        return connection.SendWord(IOCTL_SET_MODE_20, BusMode(connection));
    }

    bool Blink(Connection& connection) const override {
        bool answered = true;
        for (std::uint16_t mode : {kMode20Indicator, kMode20ThreeWire, kMode20Spi}) {
            // The send stands before the && so that it runs even after an earlier one failed. The
            // last step leaves the SPI mode set whatever the chip is; IdentifyProgrammer calls
            // ApplyBusMode afterwards to put the chip's own mode back.
            answered = connection.SendWord(IOCTL_SET_MODE_20, mode) && answered;
            connection.clock().SleepMilliseconds(kBlinkStepMilliseconds);
        }
        return answered;
    }
};

}  // namespace

const ProgrammerModel& Brask20Model() {
    static const Brask20 model;
    return model;
}

}  // namespace pellam
