// The simulated bench: up to ten BRASK-10 and ten BRASK-20 units with chips in their sockets,
// answering the device paths and requests of real units through the driver interface. Each unit
// runs on its own virtual timeline (see clock() and virtual_clock.h), and the bench may be used by
// several threads at once, one per unit, as gang programming does.
//
//   auto bench = pellam::sim::SimulatedBench::Default();     // BRASK-10 0 with a 25C020,
//                                                           // BRASK-20 0 "SIM-20" with a 25C1024
//   auto fromFile = pellam::sim::SimulatedBench::Load("bench.ini");  // the bench, or why not
//
// Tests reach a unit's state, chip memory and faults through Unit(), and plug units in and out
// with Attach() and Detach().
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "bench_timing.h"
#include "link/driver.h"
#include "simulated_unit.h"
#include "virtual_clock.h"

namespace pellam::sim {

class SimulatedBench final : public ProgrammerDriver {
public:
    explicit SimulatedBench(const BenchTiming& timing = {});
    // Saves the images of chips whose memory changed.
    ~SimulatedBench() override;

    static std::unique_ptr<SimulatedBench> Default();
    // nullptr on failure, with `error` naming the file and line.
    static Result<std::unique_ptr<SimulatedBench>> Load(const std::string& path);

    DeviceHandle Open(const std::string& path) override;
    // Saves the chip's image when its memory changed; a failure goes to the save failure handler.
    void Close(DeviceHandle handle) override;
    bool Control(DeviceHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
                 std::span<std::uint8_t> out) override;
    int Write(DeviceHandle handle, std::span<const std::uint8_t> bytes) override;
    int Read(DeviceHandle handle, std::span<std::uint8_t> bytes) override;

    // The calling thread's unit timeline; clock().LongestMicroseconds() is a gang's modelled time.
    BenchClock& clock() { return clock_; }
    const BenchTiming& timing() const { return timing_; }

    // Called, on the closing thread, with the reason whenever a chip's image cannot be saved at
    // Close or Detach, so the front end can fail its command. Without one, the reason goes to
    // standard error, as it does for the last save when the bench is destroyed.
    void SetSaveFailureHandler(std::function<void(const std::string& error)> handler);

    // Plugs a unit in with the named chip ("" for an empty socket). nullptr when that unit is
    // already attached, the number is not 0 to 9, or the chip name is unknown.
    std::shared_ptr<SimulatedUnit> Attach(UnitModel model, int number, std::string_view chip);
    // Pulls a unit out: its path no longer opens and its open handles fail. Saves its image.
    void Detach(UnitModel model, int number);
    std::shared_ptr<SimulatedUnit> Unit(UnitModel model, int number) const;

    // Every driver call, and every byte read or written, since the bench was made.
    std::uint64_t DriverCallCount() const { return driverCalls_.load(); }
    std::uint64_t ByteCount() const { return bytes_.load(); }

    // What one unit has cost so far: its driver calls and its timeline's modelled time.
    struct UnitFigures {
        std::uint64_t driverCalls;
        std::int64_t microseconds;
    };
    // Nothing for a path that names no unit slot.
    std::optional<UnitFigures> FiguresOf(const std::string& path) const;

private:
    static constexpr int kUnitsPerModel = kMaxDeviceNumber + 1;
    static constexpr std::size_t kSlotCount = kUnitModelCount * kUnitsPerModel;
    static_assert(kSlotCount == BenchClock::kSlots);

    struct OpenHandle {
        std::shared_ptr<SimulatedUnit> unit;
        std::size_t slot;
    };

    // A call on a handle: its unit (nullptr when the handle is unknown) and the timeline the
    // call runs on, which becomes the calling thread's.
    struct Call {
        std::shared_ptr<SimulatedUnit> unit;
        VirtualClock& timeline;
        std::optional<std::size_t> slot;
    };

    static std::size_t SlotIndex(UnitModel model, int number);
    static std::optional<std::size_t> SlotOfPath(const std::string& path);
    std::shared_ptr<SimulatedUnit>& Slot(UnitModel model, int number);
    Call CallOn(DeviceHandle handle);
    // Counts a finished call and moves its timeline on by its duration.
    void Spend(VirtualClock& timeline, int bytesMoved, std::optional<std::size_t> slot);
    void SaveImage(SimulatedUnit& unit);

    const BenchTiming timing_;
    BenchClock clock_;
    mutable std::mutex mutex_;  // guards the slots, the handle table and the handler
    std::array<std::shared_ptr<SimulatedUnit>, kSlotCount> slots_;
    std::map<DeviceHandle, OpenHandle> handles_;
    std::function<void(const std::string& error)> saveFailureHandler_;
    DeviceHandle nextHandle_ = 1;
    std::atomic<std::uint64_t> driverCalls_{0};
    std::atomic<std::uint64_t> bytes_{0};
    std::array<std::atomic<std::uint64_t>, BenchClock::kSlots> unitCalls_{};
};

}  // namespace pellam::sim
