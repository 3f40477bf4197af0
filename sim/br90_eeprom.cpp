#include "br90_eeprom.h"

namespace pellam::sim {
namespace {

std::uint8_t Mirror(std::uint8_t byte) {
    std::uint8_t mirrored = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if ((byte >> bit) & 1) {
            mirrored |= static_cast<std::uint8_t>(0x80 >> bit);
        }
    }
    return mirrored;
}

}  // namespace

ThreeWireEeprom::Command Br90Eeprom::DecodeCommand(std::uint8_t first, std::uint8_t second) const {
    // Bit k of `clocked` is the k-th bit the part took in.
    const unsigned clocked = Mirror(first) | (unsigned{Mirror(second)} << 8);
    if ((clocked & 0x0F) != 0b0101) {
        return {};
    }
    const int addressStart = 16 - type().addressBits;
    const int address = static_cast<int>(clocked >> addressStart);
    switch ((clocked >> 4) & 0x03) {
        case 0b01:
            return {Operation::Read, address};
        case 0b10:
            return {Operation::Write, address};
        case 0b00:
            // The special commands are told apart by the two bits after the operation.
            switch ((clocked >> 6) & 0x03) {
                case 0b11:
                    return {Operation::Enable, 0};
                case 0b00:
                    return {Operation::Disable, 0};
                default:
                    return {};
            }
        default:
            return {};
    }
}

ThreeWireEeprom::Word Br90Eeprom::DecodeData(std::uint8_t first, std::uint8_t second) const {
    // Least significant bit first: the low byte leads.
    return {Mirror(first), Mirror(second)};
}

std::array<std::uint8_t, 2> Br90Eeprom::EncodeData(Word word) const {
    return {Mirror(word.low), Mirror(word.high)};
}

}  // namespace pellam::sim
