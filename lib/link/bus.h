// The serial bus primitives every chip exchange is made of, in the ways of the family of the chip
// its connection drives.
#pragma once

#include <array>
#include <cstdint>

#include "catalogue/catalogue.h"
#include "link/clock.h"

namespace pellam {

class Connection;

// Entry i holds i with its eight bits in the opposite order.
extern const std::array<std::uint8_t, 256> kBitReversal;

class Bus {
public:
    Bus(Connection& connection, Clock& clock);

    bool SelectChip();
    bool DeselectChip();
    // True only when the device write took every byte.
    bool ShiftOut(std::uint32_t value, int bits);
    // The value, and whether every byte of it arrived: bytes that did not are 0, and a caller
    // must not take such a value as the chip's answer.
    struct Word {
        std::uint16_t value;
        bool complete;
    };
    // 8 or 16 bits; more still receive two bytes, the most the value holds.
    Word ShiftIn(int bits);
    int WriteBlock(const std::uint8_t* source, int count);
    int ReadBlock(std::uint8_t* destination, int count);
    // False when the time ran out or a busy sample could not be taken.
    bool WaitReady(int timeoutSeconds);
    // True only when every step of the frame succeeded.
    bool WriteEnable();
    bool WriteDisable();

private:
    enum class Sample { Ready, Busy, Failed };

    const ChipFamilyInfo& Family() const;
    Sample SampleBusy();
    bool SendInstructionFrame(std::uint8_t instruction);
    // Sets the read length and reads until `count` bytes arrived or a read delivers nothing;
    // the count received (0 when the length could not be set).
    int ReceiveBytes(std::uint8_t* destination, int count);

    Connection& connection_;
    Clock& clock_;
};

}  // namespace pellam
