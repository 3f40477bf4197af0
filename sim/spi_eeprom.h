// An SPI serial EEPROM (25Cxxx / M95xxx): instruction, address and data per frame, a page
// buffer that wraps inside its page, the write-enable latch, the status register with block
// protection, and a timed write cycle. The two largest parts add sector erase, chip erase and
// an identifier read.
#pragma once

#include <optional>
#include <vector>

#include "chip_model.h"

namespace pellam::sim {

class SpiEeprom final : public ChipModel {
public:
    SpiEeprom(const SimChipType& type, const ChipTiming& timing, std::uint16_t identifier);

    void BeginFrame() override;
    void EndFrame(std::int64_t nowUs) override;
    void DropFrame() override;
    void PowerOff() override;
    void Receive(std::uint8_t byte, std::int64_t nowUs) override;
    std::uint8_t Send(std::int64_t nowUs) override;
    std::optional<std::uint8_t> StoredStatus() const override { return status_; }
    void RestoreStatus(std::uint8_t status) override;

private:
    enum class Instruction {
        None,
        Read,
        Write,
        ReadStatus,
        WriteStatus,
        Enable,
        Disable,
        SectorErase,
        ChipErase,
        ReadIdentifier
    };
    enum class Phase { Instruction, Address, Data, Ignore };

    void Decode(std::uint8_t byte);
    void TakeAddressByte(std::uint8_t byte);
    void TakeDataByte(std::uint8_t byte);
    int ProtectedFrom() const;  // first protected address; size when nothing is protected
    std::uint8_t Status(std::int64_t nowUs) const;
    void ProgramPage(std::int64_t nowUs);
    void EraseRange(std::int64_t nowUs, int begin, int end, std::int64_t durationUs);

    std::uint16_t identifier_;
    std::uint8_t status_ = 0;  // SRWD, BP1 and BP0 only; WIP and WEL are derived
    bool writeEnabled_ = false;

    Instruction instruction_ = Instruction::None;
    Phase phase_ = Phase::Ignore;
    int addressBytesLeft_ = 0;
    int address_ = 0;  // running address counter; page start while loading a page
    int dataCount_ = 0;
    std::vector<std::optional<std::uint8_t>> pageBuffer_;
    std::optional<std::uint8_t> newStatus_;
};

}  // namespace pellam::sim
