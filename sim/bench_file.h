// Reads a bench description: timing, and the units with their chips, images and faults.
//
//   # comment             ; comment
//   [timing]
//   transfer_latency_us = 125
//   [unit BRASK-20 3]
//   chip = 25C1024
//   name = LINE-A
//
// The keys are listed in sim/README.md.
#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "bench_timing.h"
#include "simulated_unit.h"

namespace pellam::sim {

struct UnitDescription {
    UnitModel model = UnitModel::Brask10;
    int number = 0;
    std::string chip;  // "" for an empty socket
    std::optional<std::uint16_t> identifier;
    std::string name;
    std::string image;                // as written, relative to the bench file's folder
    std::filesystem::path imagePath;  // that file, found from the folder with links followed
    int imageLine = 0;                // where the image was named, for messages about it
    UnitFaults faults;
};

struct BenchDescription {
    BenchTiming timing;
    std::vector<UnitDescription> units;
};

// Images are found from `folder`, the bench file's. A failure reads "line N: what is wrong".
Result<BenchDescription> ParseBenchDescription(std::istream& text,
                                               const std::filesystem::path& folder);

}  // namespace pellam::sim
