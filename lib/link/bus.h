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
    bool WaitReady(int timeoutSeconds);
    bool WriteEnable();
    bool WriteDisable();

private:
    ChipFamily Family() const;
    bool IsBusy();
    bool SendInstructionFrame(std::uint8_t instruction);

    Connection& connection_;
    const Selection& selection_;
    Clock& clock_;
};

}  // namespace pellam
