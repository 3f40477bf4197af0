// The table a gang run ends with on standard output: one row per unit, for the operator's eye.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "production/round_output.h"

namespace pellam {

class GangTable final : public RoundOutput {
public:
    // A unit that runs alone, without a label, has no row.
    Result<void> Unit(const RoundSettings& settings, const UnitRecord& record) override;
    // Left-aligned columns wide enough for every row; "-" where a unit has no value.
    void Finish(int exitCode, const std::string& error) override;

private:
    static constexpr std::size_t kColumns = 5;
    std::vector<std::array<std::string, kColumns>> rows_;
};

}  // namespace pellam
