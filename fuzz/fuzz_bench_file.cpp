// The bench file parser over any text: it either names what is wrong or describes units that a
// bench can hold (known models, numbers 0 to 9, each slot once, no image file shared).
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "fuzz_support.h"
#include "link/driver.h"
#include "sim/bench_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
    std::istringstream text(std::string(reinterpret_cast<const char*>(data), length));
    // A folder that does not exist: image names resolve against it without touching real files.
    const pellam::Result<pellam::sim::BenchDescription> parsed =
        pellam::sim::ParseBenchDescription(text, "/nonexistent-bench-folder");
    if (!parsed) {
        FUZZ_CHECK(!parsed.error().reason.empty());
        return 0;
    }
    const pellam::sim::BenchDescription& bench = *parsed;
    std::set<std::pair<int, int>> slots;
    std::set<std::filesystem::path> images;
    for (const pellam::sim::UnitDescription& unit : bench.units) {
        FUZZ_CHECK(unit.number >= 0 && unit.number <= pellam::kMaxDeviceNumber);
        FUZZ_CHECK(slots.emplace(static_cast<int>(unit.model), unit.number).second);
        FUZZ_CHECK(unit.image.empty() || images.insert(unit.imagePath).second);
    }
    return 0;
}
