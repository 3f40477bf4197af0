// Builds the model that speaks a chip type's protocol.
#pragma once

#include <memory>

#include "chip_model.h"

namespace pellam::sim {

std::unique_ptr<ChipModel> CreateChip(const SimChipType& type, const ChipTiming& timing,
                                      std::uint16_t identifier);

}  // namespace pellam::sim
