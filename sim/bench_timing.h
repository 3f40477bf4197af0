// How long things take on the bench's virtual clock.
#pragma once

#include <cstdint>

#include "chip_model.h"

namespace pellam::sim {

struct BenchTiming {
    std::int64_t transferLatencyUs = 125;  // every driver call
    std::int64_t byteTimeUs = 8;           // every byte read or written
    ChipTiming chip;
    // "pace = real": the bench also waits out the modelled time, so a command takes as long as
    // on hardware and its progress and Stop can be seen and tried.
    bool realPace = false;
};

}  // namespace pellam::sim
