/*
 * Routes driver calls to simulated units, each in a slot with its own virtual timeline and call
 * count. Open turns a device path into a slot and hands out a handle; Control, Write and Read look
 * the handle up, run the unit at the timeline's present time, then charge the call's duration
 * through Spend. The bench mutex covers the tables but not the unit's own work, so a slow unit
 * does not hold up the others. SaveImage locks that mutex itself on failure, so callers must not
 * hold it.
 */
#include "simulated_bench.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <utility>

#include "bench_file.h"
#include "image_file.h"

namespace pellam::sim {
namespace {

// Even a call that moves nothing takes some time, so a busy poll always reaches its time-out.
constexpr std::int64_t kShortestCallUs = 1;

}  // namespace

SimulatedBench::SimulatedBench(const BenchTiming& timing) : timing_(timing) {
    clock_.SetPaced(timing.realPace);
}

SimulatedBench::~SimulatedBench() {
    saveFailureHandler_ = nullptr;  // whoever set it may be gone by now
    // No lock is held around this loop, because SaveImage takes the mutex when a save fails and
    // one thread cannot lock a std::mutex twice.
    for (const auto& unit : slots_) {
        if (unit) {
            SaveImage(*unit);
        }
    }
}

std::unique_ptr<SimulatedBench> SimulatedBench::Default() {
    auto bench = std::make_unique<SimulatedBench>();
    bench->Attach(UnitModel::Brask10, 0, "25C020");
    bench->Attach(UnitModel::Brask20, 0, "25C1024")->SetName("SIM-20");
    return bench;
}

Result<std::unique_ptr<SimulatedBench>> SimulatedBench::Load(const std::string& path) {
    std::ifstream file(PathFromUtf8(path));
    if (!file) {
        return Fail(path + ": cannot open the bench file");
    }
    const Result<BenchDescription> description =
        ParseBenchDescription(file, PathFromUtf8(path).parent_path());
    if (!description) {
        return Fail(path + ": " + description.error().reason);
    }
    auto bench = std::make_unique<SimulatedBench>(description->timing);
    for (const UnitDescription& unitDescription : description->units) {
        auto unit = bench->Attach(unitDescription.model, unitDescription.number, "");
        // Attach cannot pass an identifier, so the unit arrives with an empty socket and gets its
        // chip here. This has to precede LoadImage, which needs the chip's memory size and does
        // nothing for an empty socket.
        unit->InsertChip(unitDescription.chip, bench->timing().chip, unitDescription.identifier);
        unit->SetName(unitDescription.name);
        unit->SetFaults(unitDescription.faults);
        if (unitDescription.image.empty()) {
            continue;
        }
        unit->SetImageFile(unitDescription.imagePath);
        if (const Result<void> loaded = unit->LoadImage(); !loaded) {
            return Fail(path + ": line " + std::to_string(unitDescription.imageLine) + ": " +
                        loaded.error().reason);
        }
    }
    return bench;
}

std::size_t SimulatedBench::SlotIndex(UnitModel model, int number) {
    // Each model owns a run of ten slots: model value 1 and number 3 give 1 * 10 + 3 = 13. Callers
    // check the number first, since 10 would land in the next run.
    return static_cast<std::size_t>(model) * kUnitsPerModel + static_cast<std::size_t>(number);
}

std::shared_ptr<SimulatedUnit>& SimulatedBench::Slot(UnitModel model, int number) {
    return slots_[SlotIndex(model, number)];
}

std::shared_ptr<SimulatedUnit> SimulatedBench::Attach(UnitModel model, int number,
                                                      std::string_view chip) {
    if (number < 0 || number > kMaxDeviceNumber) {
        return nullptr;
    }
    auto unit = std::make_shared<SimulatedUnit>(model, number);
    // The chip goes in before the slot is filled, so no other thread can find the unit without the
    // chip asked for.
    if (!unit->InsertChip(chip, timing_.chip)) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    std::shared_ptr<SimulatedUnit>& slot = Slot(model, number);
    if (slot) {
        return nullptr;
    }
    slot = unit;
    return unit;
}

void SimulatedBench::Detach(UnitModel model, int number) {
    std::shared_ptr<SimulatedUnit> unit;
    {
        std::lock_guard lock(mutex_);
        if (number < 0 || number > kMaxDeviceNumber) {
            return;
        }
        // Emptying the slot stops new opens, but handles opened earlier still share the unit.
        // Unplug makes their transfers fail, and comes before the save so that none can alter the
        // chip afterwards.
        unit = std::exchange(Slot(model, number), nullptr);
    }
    if (unit) {
        unit->Unplug();
        SaveImage(*unit);
    }
}

std::shared_ptr<SimulatedUnit> SimulatedBench::Unit(UnitModel model, int number) const {
    if (number < 0 || number > kMaxDeviceNumber) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    return const_cast<SimulatedBench*>(this)->Slot(model, number);
}

std::optional<std::size_t> SimulatedBench::SlotOfPath(const std::string& path) {
    for (const UnitModel model : UnitModels()) {
        for (int number = 0; number <= kMaxDeviceNumber; ++number) {
            if (path == ModelOf(model).Path(number)) {
                return SlotIndex(model, number);
            }
        }
    }
    return std::nullopt;
}

SimulatedBench::Call SimulatedBench::CallOn(DeviceHandle handle) {
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(handle);
    if (found == handles_.end()) {
        return {nullptr, clock_.Current(), std::nullopt};
    }
    // The unit pointer is a copy, so the unit outlives this call even if another thread closes the
    // handle or detaches the unit.
    return {found->second.unit, clock_.Enter(found->second.slot), found->second.slot};
}

void SimulatedBench::Spend(VirtualClock& timeline, int bytesMoved,
                           std::optional<std::size_t> slot) {
    // A failed transfer passes -1, which has to count as no bytes. With a latency of 1000 us and 8
    // us a byte, 64 bytes cost 1000 + 64 * 8 = 1512 us.
    const std::int64_t bytes = std::max(bytesMoved, 0);
    driverCalls_.fetch_add(1);
    if (slot) {
        unitCalls_[*slot].fetch_add(1);
    }
    bytes_.fetch_add(static_cast<std::uint64_t>(bytes));
    timeline.Advance(
        std::max(kShortestCallUs, timing_.transferLatencyUs + bytes * timing_.byteTimeUs));
}

std::optional<SimulatedBench::UnitFigures> SimulatedBench::FiguresOf(
    const std::string& path) const {
    const std::optional<std::size_t> slot = SlotOfPath(path);
    if (!slot) {
        return std::nullopt;
    }
    return UnitFigures{unitCalls_[*slot].load(), clock_.Timeline(*slot).NowMicroseconds()};
}

void SimulatedBench::SetSaveFailureHandler(std::function<void(const std::string& error)> handler) {
    std::lock_guard lock(mutex_);
    saveFailureHandler_ = std::move(handler);
}

void SimulatedBench::SaveImage(SimulatedUnit& unit) {
    const Result<void> saved = unit.SaveImageIfChanged();
    if (saved) {
        return;
    }
    // The chip keeps its contents and stays marked changed, so the next close tries again.
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(mutex_);
        // The handler is copied so that it runs unlocked and may itself call bench methods that
        // take the mutex.
        handler = saveFailureHandler_;
    }
    if (handler) {
        handler(saved.error().reason);
    } else {
        std::cerr << "simulated bench: " << saved.error().reason << '\n';
    }
}

DeviceHandle SimulatedBench::Open(const std::string& path) {
    const std::optional<std::size_t> slot = SlotOfPath(path);
    // The attempt is charged whether or not it succeeds: polling an empty slot moves that slot's
    // timeline on, and a path without a slot is charged to the thread's current one.
    Spend(slot ? clock_.Enter(*slot) : clock_.Current(), 0, slot);
    std::shared_ptr<SimulatedUnit> unit;
    if (slot) {
        std::lock_guard lock(mutex_);
        unit = slots_[*slot];
    }
    if (!unit || !unit->Open()) {
        return kInvalidHandle;
    }
    std::lock_guard lock(mutex_);
    // Handles count up and are not reused, so one kept after Close finds no entry instead of
    // another unit.
    const DeviceHandle handle = nextHandle_++;
    handles_.emplace(handle, OpenHandle{std::move(unit), *slot});
    return handle;
}

void SimulatedBench::Close(DeviceHandle handle) {
    std::shared_ptr<SimulatedUnit> unit;
    {
        std::lock_guard lock(mutex_);
        const auto found = handles_.find(handle);
        if (found == handles_.end()) {
            return;
        }
        unit = std::move(found->second.unit);
        unitCalls_[found->second.slot].fetch_add(1);
        handles_.erase(found);
    }
    driverCalls_.fetch_add(1);
    SaveImage(*unit);
}

bool SimulatedBench::Control(DeviceHandle handle, std::uint32_t code,
                             std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    const auto [unit, timeline, slot] = CallOn(handle);
    // The unit is given the time at which the call starts, and Spend adds the duration afterwards.
    // Write and Read keep the same order.
    const bool done = unit && unit->Control(code, in, out, timeline.NowMicroseconds());
    Spend(timeline, 0, slot);
    return done;
}

int SimulatedBench::Write(DeviceHandle handle, std::span<const std::uint8_t> bytes) {
    const auto [unit, timeline, slot] = CallOn(handle);
    const int written = unit ? unit->Write(bytes, timeline.NowMicroseconds()) : -1;
    Spend(timeline, written, slot);
    return written;
}

int SimulatedBench::Read(DeviceHandle handle, std::span<std::uint8_t> bytes) {
    const auto [unit, timeline, slot] = CallOn(handle);
    const int received = unit ? unit->Read(bytes, timeline.NowMicroseconds()) : -1;
    Spend(timeline, received, slot);
    return received;
}

}  // namespace pellam::sim
