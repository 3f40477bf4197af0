/*
 * Keeps what the chip models share: the memory, which starts out erased to 0xFF, the changed flag,
 * and a write cycle measured against the caller's clock.
 */
#include "chip_model.h"

#include <algorithm>

namespace pellam::sim {

// Only a reference to the type is kept, so it must outlive the chip.
ChipModel::ChipModel(const SimChipType& type, const ChipTiming& timing)
    : type_(type), timing_(timing), memory_(static_cast<std::size_t>(type.size), 0xFF) {}

bool ChipModel::DataOutHigh(std::int64_t) const {
    return true;
}

bool ChipModel::SetMemory(std::span<const std::uint8_t> contents) {
    if (contents.size() != memory_.size()) {
        return false;
    }
    std::ranges::copy(contents, memory_.begin());
    changed_ = true;
    return true;
}

// The end time itself counts as ready: a 5000 us cycle started at 1000 is busy at 5999 and done at
// 6000. With neverReady_ set, a cycle begun since then stays busy whatever the time.
bool ChipModel::Busy(std::int64_t nowUs) const {
    return (neverReady_ && cycleStarted_) || nowUs < busyUntilUs_;
}

void ChipModel::StartCycle(std::int64_t nowUs, std::int64_t durationUs) {
    busyUntilUs_ = nowUs + durationUs;
    cycleStarted_ = true;
}

void ChipModel::Program(int address, std::uint8_t value) {
    memory_[static_cast<std::size_t>(address)] = value;
    changed_ = true;
}

}  // namespace pellam::sim
