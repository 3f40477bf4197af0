// The table a gang run ends with on standard output: one row per unit, for the operator's eye.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellam {

struct UnitSummary {
    std::string unit;
    std::string result;
    std::optional<std::uint64_t> serial;
    std::optional<int> pagesWritten;
    std::optional<double> wireMilliseconds;
};

// Left-aligned columns wide enough for every row; "-" where a unit has no value. No line end
// after the last row.
std::string GangSummaryTable(const std::vector<UnitSummary>& units);

}  // namespace pellam
