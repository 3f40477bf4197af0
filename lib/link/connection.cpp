/*
 * Keeps the programmer's handle and its line and mode words, and runs power-up, release and
 * identification through the programmer's model. ConnectProgrammer stores the chip, opens the
 * device if needed and has the model power it; ReleaseProgrammer resets the words, powers down and
 * closes. In between, SendRequest lets the model turn line and mode words into what its box
 * understands. ApplyBusMode and IdentifyProgrammer close the device only if they opened it
 * themselves.
 */
#include "link/connection.h"

#include <array>
#include <cstdio>

#include "catalogue/catalogue.h"

namespace pellam {
namespace {

constexpr int kBlinkCount = 6;

std::array<std::uint8_t, 2> LittleEndian(std::uint16_t value) {
    return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
}

}  // namespace

Connection::Connection(ProgrammerDriver& driver, const DeviceList& devices,
                       const Selection& selection, UserInterface& ui, const MessageTexts& texts,
                       Clock& clock)
    : driver_(driver),
      devices_(devices),
      selection_(selection),
      ui_(ui),
      texts_(texts),
      clock_(clock),
      bus_(*this, clock) {}

DeviceHandle Connection::OpenDevice(const std::string& path) {
    return driver_.Open(path);
}

void Connection::CloseDevice() {
    if (IsDeviceOpen()) {
        driver_.Close(deviceHandle_);
        deviceHandle_ = kInvalidHandle;
    }
}

Result<std::uint16_t> Connection::QueryWord(std::uint32_t code) {
    std::array<std::uint8_t, 2> out{};
    if (!driver_.Control(deviceHandle_, code, {}, out)) {
        std::array<char, 32> reason{};
        std::snprintf(reason.data(), reason.size(), "request %06X failed", code);
        return Fail(reason.data());
    }
    return static_cast<std::uint16_t>(out[0] | (out[1] << 8));
}

bool Connection::SendWord(std::uint32_t code, std::uint16_t value) {
    auto in = LittleEndian(value);
    return driver_.Control(deviceHandle_, code, in, {});
}

bool Connection::SendRequest(std::uint32_t code, std::uint16_t value) {
    // Only these two codes pass through the model. A model's SendControlWord has to send with
    // SendWord, since SendRequest with either code would lead straight back to it.
    if (code == IOCTL_SET_LINES || code == IOCTL_SET_MODE) {
        return currentModel_->SendControlWord(*this, code, value);
    }
    return SendWord(code, value);
}

bool Connection::SetChipSelect(bool selected) {
    // Stored before it is sent, so later requests build on the new state even if this one fails.
    lineWord_ = currentModel_->ChipSelectLines(lineWord_, selected);
    return SendRequest(IOCTL_SET_LINES, lineWord_);
}

bool Connection::PowerFailure() {
    std::string text = texts_.MessageText(kPowerControlError);
    ui_.SetStatusText(text);
    ui_.ShowMessage(text);
    return false;
}

bool Connection::OpenSelected(int entry) {
    const std::string path = devices_.PathAt(entry);
    deviceHandle_ = OpenDevice(path);
    if (!IsDeviceOpen()) {
        return false;
    }
    // Remembered only after a successful open, so ReleaseProgrammer can reopen this device even if
    // the selection has changed since.
    reopenPath_ = path;
    currentModel_ = devices_.ModelAt(entry);
    return true;
}

bool Connection::OpenProgrammer() {
    const int entry = selection_.ProgrammerIndex();
    if (devices_.ModelAt(entry) == nullptr) {
        return false;
    }
    lineWord_ = kIdleLineWord;
    if (!IsDeviceOpen() && !OpenSelected(entry)) {
        return false;
    }
    return currentModel_->PowerUp(*this) || PowerFailure();
}

bool Connection::ConnectProgrammer(const ChipTypeInfo& chip) {
    // Has to come first, because the models' PowerUp reads the chip's family.
    chip_ = &chip;
    if (OpenProgrammer()) {
        return true;
    }
    // The attempt may have stopped half way with the device open, so it is released before the
    // message is shown. After a failed power-up the user has already seen the power message and
    // gets this one as well.
    ReleaseProgrammer(true);
    std::string text = texts_.MessageText(kProgrammerNotFound);
    ui_.SetStatusText(text);
    ui_.ShowMessage(text);
    return false;
}

bool Connection::ReleaseProgrammer(bool keepMode) {
    // Reset before the model's steps, because a PowerDown may send these words.
    lineWord_ = kIdleLineWord;
    modeWord_ = 0;
    currentModel_->BeforeRelease(*this);
    if (!IsDeviceOpen()) {
        deviceHandle_ = OpenDevice(reopenPath_);
        if (!IsDeviceOpen()) {
            return false;
        }
    }
    currentModel_->PowerDown(*this, keepMode);
    CloseDevice();
    return true;
}

void Connection::ApplyBusMode() {
    const int entry = selection_.ProgrammerIndex();
    if (devices_.ModelAt(entry) == nullptr) {
        return;
    }
    const bool openedHere = !IsDeviceOpen();
    if (openedHere && !OpenSelected(entry)) {
        return;
    }
    currentModel_->SendBusMode(*this);
    if (openedHere) {
        CloseDevice();
    }
}

bool Connection::IdentifyProgrammer() {
    const int entry = selection_.ProgrammerIndex();
    const ProgrammerModel* model = devices_.ModelAt(entry);
    if (model == nullptr) {
        return false;
    }
    const bool openedHere = !IsDeviceOpen();
    if (openedHere) {
        deviceHandle_ = OpenDevice(devices_.PathAt(entry));
        if (!IsDeviceOpen()) {
            return false;
        }
    }
    bool answered = true;
    for (int i = 0; i < kBlinkCount; ++i) {
        // Blink stands before the && so that all six runs happen even after one has failed.
        answered = model->Blink(*this) && answered;
    }
    if (openedHere) {
        CloseDevice();
    }
    // Blinking changes the bus mode, so the chip's own mode is sent again, opening the device once
    // more if it was closed above.
    ApplyBusMode();
    return answered;
}

}  // namespace pellam
