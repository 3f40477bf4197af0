// A 3-wire EEPROM organised in 16-bit words: each frame carries one 16-bit command word and,
// for a read or a write, one 16-bit data word. Writes need the write enable command first;
// a written word starts the write cycle at once, and the data output line stays low (busy)
// until it is over. The two families differ only in how the bits sit on the wire, which the
// subclasses decode.
#pragma once

#include <array>

#include "chip_model.h"

namespace pellam::sim {

class ThreeWireEeprom : public ChipModel {
public:
    using ChipModel::ChipModel;

    void BeginFrame() override;
    void EndFrame(std::int64_t nowUs) override;
    void DropFrame() override;
    void PowerOff() override;
    void Receive(std::uint8_t byte, std::int64_t nowUs) override;
    std::uint8_t Send(std::int64_t nowUs) override;
    bool DataOutHigh(std::int64_t nowUs) const override;

protected:
    enum class Operation { Read, Write, Enable, Disable, Unknown };
    struct Command {
        Operation operation = Operation::Unknown;
        int wordAddress = 0;  // any value; the chip keeps the bits it decodes
    };
    struct Word {
        std::uint8_t low;
        std::uint8_t high;
    };

    // The two bytes of a command word as they arrived, first byte first.
    virtual Command DecodeCommand(std::uint8_t first, std::uint8_t second) const = 0;
    virtual Word DecodeData(std::uint8_t first, std::uint8_t second) const = 0;
    // The two bytes that carry a data word out, first byte first.
    virtual std::array<std::uint8_t, 2> EncodeData(Word word) const = 0;

private:
    enum class Phase { Command, WriteData, ReadData, Ignore };

    void Execute(const Command& command);

    bool writeEnabled_ = false;
    Phase phase_ = Phase::Ignore;
    std::array<std::uint8_t, 2> bytes_{};
    int byteCount_ = 0;
    int wordAddress_ = 0;
};

}  // namespace pellam::sim
