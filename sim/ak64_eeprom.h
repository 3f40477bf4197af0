// AK64xx 3-wire parts, clocked most significant bit first. A command word is a start pattern
// 1010, a two-bit operation, then the word address, most significant bit first, filling the end
// of the 16 bits (the larger parts start it in the first byte). Data words go high byte first.
#pragma once

#include "three_wire_eeprom.h"

namespace pellam::sim {

class Ak64Eeprom final : public ThreeWireEeprom {
public:
    using ThreeWireEeprom::ThreeWireEeprom;

protected:
    Command DecodeCommand(std::uint8_t first, std::uint8_t second) const override;
    Word DecodeData(std::uint8_t first, std::uint8_t second) const override;
    std::array<std::uint8_t, 2> EncodeData(Word word) const override;
};

}  // namespace pellam::sim
