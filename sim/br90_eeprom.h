// BR90xx 3-wire parts. They clock every bit least significant first, so the programmer, which
// shifts most significant first, carries each byte mirrored. In clock order a command word is a
// start pattern 1010, a two-bit operation, then the word address, least significant bit first,
// filling the end of the 16 bits (the larger parts start it inside the first byte).
#pragma once

#include "three_wire_eeprom.h"

namespace pellam::sim {

class Br90Eeprom final : public ThreeWireEeprom {
public:
    using ThreeWireEeprom::ThreeWireEeprom;

protected:
    Command DecodeCommand(std::uint8_t first, std::uint8_t second) const override;
    Word DecodeData(std::uint8_t first, std::uint8_t second) const override;
    std::array<std::uint8_t, 2> EncodeData(Word word) const override;
};

}  // namespace pellam::sim
