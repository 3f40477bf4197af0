// The chip types a socket can hold, as the simulated parts know themselves: size, page and the
// wire protocol they speak. Kept apart from the program's own catalogue on purpose, so that a
// mistake there shows up as a wrong answer from the bench.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pellam::sim {

enum class ChipProtocol {
    Spi,   // 25Cxxx / M95xxx
    Br90,  // 3-wire, bits clocked least significant first
    Ak64,  // 3-wire, bits clocked most significant first
};

enum class BusKind { Spi, ThreeWire };

struct SimChipType {
    std::string_view name;  // as listed, with its "(2K)" suffix
    int size;               // bytes
    int page;               // bytes of the SPI page buffer; 2 for the 3-wire parts
    ChipProtocol protocol;
    // SPI: address bits after a read or write instruction (8, 16 or 24); 3-wire: word address
    // bits at the end of the command word (8 to 10).
    int addressBits;
    bool ninthBitInInstruction;  // SPI 4 Kbit parts: address bit 8 is bit 3 of the instruction
    bool hasErase;               // sector erase, chip erase and the identifier read
    std::uint16_t identifier;    // what the identifier read answers by default
};

BusKind BusOf(ChipProtocol protocol);

// Names in a bench file, chip types and models alike, in either letter case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Every chip type a socket can hold.
std::span<const SimChipType> SimChipTypes();

// Matches the listed name with or without its "(..)" suffix, ignoring case; nullptr if none.
const SimChipType* FindSimChipType(std::string_view name);

}  // namespace pellam::sim
