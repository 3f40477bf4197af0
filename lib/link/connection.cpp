#include "link/connection.h"

#include <array>

#include "catalogue/catalogue.h"

namespace pellam {
namespace {

constexpr std::uint16_t kLinesReleased = 0xFFFF;
constexpr std::uint16_t kThreeWireLine10 = 0x0020;  // BRASK-10 line bit 5
constexpr std::uint16_t kThreeWireLine20 = 0x0010;  // BRASK-20 line bit 4
constexpr std::uint16_t kModeSpi = 0x0008;
constexpr std::uint16_t kModeThreeWire = 0x0040;
constexpr std::uint16_t kModeSupplyOn = 0x0200;

constexpr std::uint16_t kMode20Indicator = 0x02;
constexpr std::uint16_t kMode20ThreeWire = 0x04;
constexpr std::uint16_t kMode20Spi = 0x08;
constexpr std::uint16_t kMode20SupplyOn = 0x01;

constexpr int kBlinkCount = 6;
constexpr int kBlinkStepMilliseconds = 100;

std::array<std::uint8_t, 2> LittleEndian(std::uint16_t value) {
    return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
}

}  // namespace

Brask20Images TranslateWord(std::uint16_t w) {
    // Bit of the BRASK-10 word -> bit of the BRASK-20 line image (A) or mode image (B).
    struct Route {
        int from;
        bool toMode;
        int to;
    };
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

int VoltageCode(int voltageRow) {
    return voltageRow >= 0 && voltageRow <= 3 ? voltageRow + 1 : 3;
}

Connection::Connection(ProgrammerDriver& driver, const clDevName& devices,
                       const Selection& selection, UserInterface& ui, const MessageTexts& texts,
                       Clock& clock)
    : driver_(driver),
      devices_(devices),
      selection_(selection),
      ui_(ui),
      texts_(texts),
      clock_(clock),
      bus_(*this, selection, clock) {}

pellam::DeviceHandle Connection::OpenDevice(const std::string& path) {
    return driver_.Open(path);
}

void Connection::CloseDevice() {
    if (IsDeviceOpen()) {
        driver_.Close(DeviceHandle);
        DeviceHandle = kInvalidHandle;
    }
}

int Connection::QueryWord(std::uint32_t code) {
    std::array<std::uint8_t, 2> out{};
    if (!driver_.Control(DeviceHandle, code, {}, out)) {
        return -1;
    }
    return out[0] | (out[1] << 8);
}

bool Connection::SendWord(std::uint32_t code, std::uint16_t value) {
    auto in = LittleEndian(value);
    return driver_.Control(DeviceHandle, code, in, {});
}

bool Connection::SendRequest(std::uint32_t code, std::uint16_t value) {
    if (CurrentModel == kBrask20 && (code == IOCTL_SET_LINES || code == IOCTL_SET_MODE)) {
        return TranslateRequest(code, value);
    }
    return SendWord(code, value);
}

bool Connection::TranslateRequest(std::uint32_t code, std::uint16_t word) {
    Brask20Images images = TranslateWord(word);
    if (code == IOCTL_SET_LINES) {
        return SendWord(IOCTL_SET_LINES_20, images.lines);
    }
    // Only mode words without the supply bit get here, so the voltage request switches it off.
    // All three go out even when one fails, so that a release still reaches the box.
    const bool voltageSent = SendWord(IOCTL_SET_VOLTAGE, 0);
    const bool modeSent = SendWord(IOCTL_SET_MODE_20, images.mode);
    const bool paramSent = SendWord(IOCTL_SET_PARAM_3, images.lines);
    return voltageSent && modeSent && paramSent;
}

bool Connection::SelectedChipIsThreeWire() const {
    return IsThreeWire(ChipFamilyOf(selection_.ChipRow()));
}

void Connection::PutFamilyBitsIntoModeWord() {
    if (SelectedChipIsThreeWire()) {
        ModeWord = static_cast<std::uint16_t>((ModeWord | kModeThreeWire) & ~kModeSpi);
    } else {
        ModeWord = static_cast<std::uint16_t>((ModeWord | kModeSpi) & ~kModeThreeWire);
    }
}

bool Connection::PowerFailure() {
    std::string text = texts_.MessageText(kPowerControlError);
    ui_.SetStatusText(text);
    ui_.ShowMessage(text);
    return false;
}

bool Connection::OpenProgrammer() {
    int entry = selection_.ProgrammerIndex();
    if (entry < 0 || entry >= devices_.Count) {
        return false;
    }
    LineWord = kIdleLineWord;
    if (!IsDeviceOpen()) {
        DeviceHandle = OpenDevice(devices_.PathAt(entry));
        if (!IsDeviceOpen()) {
            return false;
        }
        ReopenPath = devices_.PathAt(entry);
        CurrentModel = static_cast<ProgrammerModel>(devices_.ModelAt(entry));
    }
    if (CurrentModel == kBrask20) {
        return PowerUp20();
    }
    // Every request of the bring-up must take: a box that missed one may leave the socket
    // unpowered or in the wrong bus mode, and the chip would answer nothing.
    const bool threeWire = SelectedChipIsThreeWire();
    if (threeWire) {
        LineWord |= kThreeWireLine10;
    }
    if (!SendRequest(IOCTL_SET_LINES, LineWord)) {
        return PowerFailure();
    }
    PutFamilyBitsIntoModeWord();
    if (!SendWord(IOCTL_SET_PARAM_2, 0) || !SendWord(IOCTL_SET_PARAM_1, 1)) {
        return PowerFailure();
    }
    ModeWord |= kModeSupplyOn;
    if (!SendRequest(IOCTL_SET_MODE, ModeWord) || (threeWire && !bus_.WriteEnable()) ||
        !SendBusMode()) {
        return PowerFailure();
    }
    return true;
}

bool Connection::PowerUp20() {
    const bool threeWire = SelectedChipIsThreeWire();
    LineWord = kIdleLineWord;
    ModeWord = kModeSpi;
    if (threeWire) {
        LineWord |= kThreeWireLine20;
    }
    const auto mode20 =
        static_cast<std::uint16_t>((threeWire ? kMode20ThreeWire : kMode20Spi) | kMode20SupplyOn);
    const auto voltage = static_cast<std::uint16_t>(VoltageCode(selection_.VoltageRow()));
    const bool up = SendWord(IOCTL_SET_PARAM_1, 1) && SendWord(IOCTL_SET_PARAM_2, 0) &&
                    SendRequest(IOCTL_SET_LINES, LineWord) && SendWord(IOCTL_SET_MODE_20, mode20) &&
                    SendWord(IOCTL_SET_VOLTAGE, voltage) && SendWord(IOCTL_SET_PARAM_3, ModeWord) &&
                    SendWord(IOCTL_SET_PARAM_4, 0) && SendWord(IOCTL_SET_ENABLE, 1) &&
                    (!threeWire || bus_.WriteEnable());
    return up || PowerFailure();
}

bool Connection::ConnectProgrammer() {
    if (OpenProgrammer()) {
        return true;
    }
    ReleaseProgrammer(true);
    std::string text = texts_.MessageText(kProgrammerNotFound);
    ui_.SetStatusText(text);
    ui_.ShowMessage(text);
    return false;
}

bool Connection::ReleaseProgrammer(bool keepMode) {
    LineWord = kIdleLineWord;
    ModeWord = 0;
    if (CurrentModel == kBrask20) {
        return PowerDown20(keepMode);
    }
    if (!IsDeviceOpen()) {
        DeviceHandle = OpenDevice(ReopenPath);
        if (!IsDeviceOpen()) {
            return false;
        }
    }
    SendRequest(IOCTL_SET_LINES, kLinesReleased);
    SendRequest(IOCTL_SET_MODE, 0);
    CloseDevice();
    return true;
}

bool Connection::PowerDown20(bool keepMode) {
    SendWord(IOCTL_SET_ENABLE, 0);  // goes out even on a closed handle, as the box expects
    if (!IsDeviceOpen()) {
        DeviceHandle = OpenDevice(ReopenPath);
        if (!IsDeviceOpen()) {
            return false;
        }
    }
    SendRequest(IOCTL_SET_LINES, LineWord);
    SendRequest(IOCTL_SET_MODE, ModeWord);
    if (keepMode) {
        SendWord(IOCTL_SET_MODE_20, SelectedChipIsThreeWire() ? kMode20ThreeWire : kMode20Spi);
    }
    SendWord(IOCTL_SET_VOLTAGE, 0);
    CloseDevice();
    return true;
}

void Connection::ApplyBusMode() {
    int entry = selection_.ProgrammerIndex();
    if (entry < 0 || entry >= devices_.Count) {
        return;
    }
    bool openedHere = false;
    if (!IsDeviceOpen()) {
        DeviceHandle = OpenDevice(devices_.PathAt(entry));
        if (!IsDeviceOpen()) {
            return;
        }
        ReopenPath = devices_.PathAt(entry);
        CurrentModel = static_cast<ProgrammerModel>(devices_.ModelAt(entry));
        openedHere = true;
    }
    SendBusMode();
    if (openedHere) {
        CloseDevice();
    }
}

bool Connection::SendBusMode() {
    if (CurrentModel == kBrask20) {
        return SendWord(IOCTL_SET_MODE_20,
                        SelectedChipIsThreeWire() ? kMode20ThreeWire : kMode20Spi);
    }
    PutFamilyBitsIntoModeWord();
    return SendRequest(IOCTL_SET_MODE, ModeWord);
}

bool Connection::IdentifyProgrammer() {
    int entry = selection_.ProgrammerIndex();
    if (entry < 0 || entry >= devices_.Count) {
        return false;
    }
    bool openedHere = false;
    if (!IsDeviceOpen()) {
        DeviceHandle = OpenDevice(devices_.PathAt(entry));
        if (!IsDeviceOpen()) {
            return false;
        }
        openedHere = true;
    }
    bool answered = true;
    for (int i = 0; i < kBlinkCount; ++i) {
        if (devices_.ModelAt(entry) == kBrask20) {
            for (std::uint16_t mode : {kMode20Indicator, kMode20ThreeWire, kMode20Spi}) {
                answered = SendWord(IOCTL_SET_MODE_20, mode) && answered;
                clock_.SleepMilliseconds(kBlinkStepMilliseconds);
            }
        } else {
            ModeWord |= kModeSpi | kModeThreeWire;
            answered = SendRequest(IOCTL_SET_MODE, ModeWord) && answered;
            clock_.SleepMilliseconds(kBlinkStepMilliseconds);
            ModeWord &= static_cast<std::uint16_t>(~(kModeSpi | kModeThreeWire));
            answered = SendRequest(IOCTL_SET_MODE, ModeWord) && answered;
            clock_.SleepMilliseconds(kBlinkStepMilliseconds);
        }
    }
    if (openedHere) {
        CloseDevice();
    }
    ApplyBusMode();
    return answered;
}

}  // namespace pellam
