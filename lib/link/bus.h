// The serial bus primitives every chip exchange is made of. Each looks up the family of the chip
// type selected at the moment it runs.
#pragma once

#include <array>
#include <cstdint>

#include "catalogue/catalogue.h"
#include "link/clock.h"
#include "ui/ports.h"

namespace pellam {

class Connection;

// Entry i holds i with its eight bits in the opposite order.
extern const std::array<std::uint8_t, 256> kBitReversal;

class Bus {
public:
    Bus(Connection& connection, const Selection& selection, Clock& clock);

    bool SelectChip();
    bool DeselectChip();
    // True only when the device write took every byte.
    bool ShiftOut(std::uint32_t value, int bits);
    std::uint16_t ShiftIn(int bits);
    // ShiftIn of 16 bits that also tells whether both bytes arrived.
    struct Word {
        std::uint16_t value;
        bool complete;
    };
    Word ShiftInWord();
    // ShiftIn of 8 or 16 bits that also tells whether every byte arrived.
    Word Receive(int bits);
    int WriteBlock(const std::uint8_t* source, int count);
    int ReadBlock(std::uint8_t* destination, int count);
    // False when the time ran out or a busy sample could not be taken.
    bool WaitReady(int timeoutSeconds);
    // True only when every step of the frame succeeded.
    bool WriteEnable();
    bool WriteDisable();

private:
    enum class Sample { Ready, Busy, Failed };

    ChipFamily Family() const;
    Sample SampleBusy();
    bool SendInstructionFrame(std::uint8_t instruction);
    // Sets the read length and reads until `count` bytes arrived or a read delivers nothing;
    // the count received (0 when the length could not be set).
    int ReceiveBytes(std::uint8_t* destination, int count);

    Connection& connection_;
    const Selection& selection_;
    Clock& clock_;
};

}  // namespace pellam
