// The simulated bench: up to ten BRASK-10 and ten BRASK-20 units with chips in their sockets,
// answering the device paths and requests of real units through the driver interface. It runs
// on its own virtual clock (see clock()) and may be used by several threads at once, one per
// unit, as gang programming does.
//
//   auto bench = pellam::sim::SimulatedBench::Default();     // BRASK-10 0 with a 25C020,
//                                                           // BRASK-20 0 "SIM-20" with a 25C1024
//   std::string error;
//   auto fromFile = pellam::sim::SimulatedBench::Load("bench.ini", error);  // nullptr + error
//
// Tests reach a unit's state, chip memory and faults through Unit(), and plug units in and out
// with Attach() and Detach().
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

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
    static std::unique_ptr<SimulatedBench> Load(const std::string& path, std::string& error);

    DeviceHandle Open(const std::string& path) override;
    // Saves the chip's image when its memory changed.
    void Close(DeviceHandle handle) override;
    bool Control(DeviceHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
                 std::span<std::uint8_t> out) override;
    int Write(DeviceHandle handle, std::span<const std::uint8_t> bytes) override;
    int Read(DeviceHandle handle, std::span<std::uint8_t> bytes) override;

    VirtualClock& clock() { return clock_; }
    const BenchTiming& timing() const { return timing_; }

    // Plugs a unit in with the named chip ("" for an empty socket). nullptr when that unit is
    // already attached, the number is not 0 to 9, or the chip name is unknown.
    std::shared_ptr<SimulatedUnit> Attach(UnitModel model, int number, std::string_view chip);
    // Pulls a unit out: its path no longer opens and its open handles fail. Saves its image.
    void Detach(UnitModel model, int number);
    std::shared_ptr<SimulatedUnit> Unit(UnitModel model, int number) const;

    // Every driver call, and every byte read or written, since the bench was made.
    std::uint64_t DriverCallCount() const { return driverCalls_.load(); }
    std::uint64_t ByteCount() const { return bytes_.load(); }

private:
    static constexpr int kUnitsPerModel = kMaxDeviceNumber + 1;

    std::shared_ptr<SimulatedUnit>& Slot(UnitModel model, int number);
    std::shared_ptr<SimulatedUnit> UnitFor(DeviceHandle handle) const;
    // Counts a finished call and moves the clock on by its duration.
    void Spend(int bytesMoved);
    static void SaveImage(SimulatedUnit& unit);

    const BenchTiming timing_;
    VirtualClock clock_;
    mutable std::mutex mutex_;  // guards the slots and the handle table
    std::array<std::shared_ptr<SimulatedUnit>, 2 * kUnitsPerModel> slots_;
    std::map<DeviceHandle, std::shared_ptr<SimulatedUnit>> handles_;
    DeviceHandle nextHandle_ = 1;
    std::atomic<std::uint64_t> driverCalls_{0};
    std::atomic<std::uint64_t> bytes_{0};
};

}  // namespace pellam::sim
