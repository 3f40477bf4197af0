// A chip in a socket, seen from its own pins: it is told when a frame starts and ends, takes the
// bytes shifted in and answers the bytes shifted out. Only called while the chip sees the bus
// (supply on, matching bus mode, chip select asserted), except for the frame and power events.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "chip_types.h"

namespace pellam::sim {

struct ChipTiming {
    std::int64_t writeCycleUs = 5000;
    std::int64_t sectorEraseUs = 20000;
    std::int64_t chipEraseUs = 50000;
};

class ChipModel {
public:
    ChipModel(const SimChipType& type, const ChipTiming& timing);
    virtual ~ChipModel() = default;
    ChipModel(const ChipModel&) = delete;
    ChipModel& operator=(const ChipModel&) = delete;

    const SimChipType& type() const { return type_; }

    virtual void BeginFrame() = 0;
    // Chip select released: instructions that act at the end of their frame act now.
    virtual void EndFrame(std::int64_t nowUs) = 0;
    // The frame is lost without a chip select release (bus mode changed, supply gone).
    virtual void DropFrame() = 0;
    // Supply gone: volatile latches reset.
    virtual void PowerOff() = 0;
    virtual void Receive(std::uint8_t byte, std::int64_t nowUs) = 0;
    virtual std::uint8_t Send(std::int64_t nowUs) = 0;
    // Level of the data output line as the programmer's input lines see it.
    virtual bool DataOutHigh(std::int64_t nowUs) const;

    std::span<const std::uint8_t> memory() const { return memory_; }
    // Replaces the contents; false when the size is not the chip's.
    bool SetMemory(std::span<const std::uint8_t> contents);
    // The non-volatile bits of a status register, kept with the image like the memory; nothing
    // for a chip without one.
    virtual std::optional<std::uint8_t> StoredStatus() const { return std::nullopt; }
    virtual void RestoreStatus(std::uint8_t) {}

    // True once the memory or the stored status changed since the last ClearChanged().
    bool changed() const { return changed_; }
    void ClearChanged() { changed_ = false; }

    // A write cycle started from now on never ends.
    void SetNeverReady(bool neverReady) {
        neverReady_ = neverReady;
        cycleStarted_ = false;
    }

protected:
    bool Busy(std::int64_t nowUs) const;
    void StartCycle(std::int64_t nowUs, std::int64_t durationUs);
    void Program(int address, std::uint8_t value);
    void MarkChanged() { changed_ = true; }
    std::uint8_t At(int address) const { return memory_[static_cast<std::size_t>(address)]; }
    const ChipTiming& timing() const { return timing_; }

private:
    const SimChipType& type_;
    ChipTiming timing_;
    std::vector<std::uint8_t> memory_;
    std::int64_t busyUntilUs_ = 0;
    bool cycleStarted_ = false;
    bool neverReady_ = false;
    bool changed_ = false;
};

}  // namespace pellam::sim
