// What one simulated unit has cost: driver calls and modelled wire time.
#pragma once

#include <cstdint>

namespace pellam {

struct UnitFigures {
    std::uint64_t transfers = 0;
    std::int64_t microseconds = 0;
};

}  // namespace pellam
