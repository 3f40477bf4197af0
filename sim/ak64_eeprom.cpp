/*
 * Translates the two bytes of a clocked command into an operation and a word address, and data
 * between bytes and words. DecodeCommand tests the start pattern, then the operation, and returns
 * a default Command for bits it does not know.
 */
#include "ak64_eeprom.h"

namespace pellam::sim {

ThreeWireEeprom::Command Ak64Eeprom::DecodeCommand(std::uint8_t first, std::uint8_t second) const {
    const unsigned clocked = (unsigned{first} << 8) | second;
    if ((clocked >> 12) != 0b1010) {
        return {};
    }
    // With 8 address bits the mask is 0xFF, so the bytes A4 12 (1010, then 01) write word 0x12.
    const unsigned addressMask = (1u << type().addressBits) - 1;
    const int address = static_cast<int>(clocked & addressMask);
    switch ((clocked >> 10) & 0x03) {
        case 0b10:
            return {Operation::Read, address};
        case 0b01:
            return {Operation::Write, address};
        case 0b00:
            // The special commands are told apart by the two bits after the operation.
            switch ((clocked >> 8) & 0x03) {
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

ThreeWireEeprom::Word Ak64Eeprom::DecodeData(std::uint8_t first, std::uint8_t second) const {
    // Swapped because the high byte is clocked first.
    return {second, first};
}

std::array<std::uint8_t, 2> Ak64Eeprom::EncodeData(Word word) const {
    return {word.high, word.low};
}

}  // namespace pellam::sim
