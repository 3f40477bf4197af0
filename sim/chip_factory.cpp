/*
 * Picks the chip class from the type's protocol and hands the caller sole ownership; the
 * identifier reaches only the SPI model, as the 3-wire constructors take none.
 */
#include "chip_factory.h"

#include "ak64_eeprom.h"
#include "br90_eeprom.h"
#include "spi_eeprom.h"

namespace pellam::sim {

std::unique_ptr<ChipModel> CreateChip(const SimChipType& type, const ChipTiming& timing,
                                      std::uint16_t identifier) {
    switch (type.protocol) {
        case ChipProtocol::Spi:
            return std::make_unique<SpiEeprom>(type, timing, identifier);
        case ChipProtocol::Br90:
            return std::make_unique<Br90Eeprom>(type, timing);
        case ChipProtocol::Ak64:
            return std::make_unique<Ak64Eeprom>(type, timing);
    }
    // Reached only if the protocol holds a value outside the enum.
    return nullptr;
}

}  // namespace pellam::sim
