// The bench's own time in microseconds.
//
// A VirtualClock is one timeline: driver calls move it on by their modelled duration and sleeps
// move it on without waiting, so time-outs and write cycles cost no real time.
//
// BenchClock holds one timeline per unit slot. Real units run side by side on one wall clock,
// so a unit's calls and sleeps move only its own timeline; with one shared timeline, gang
// threads would push each other's time past their write time-outs. The core is handed a single
// Clock and never says which unit it means, so BenchClock follows the calling thread: its time
// is the timeline of the slot this thread last made a driver call to on this bench. That is the
// unit a connection talks to, because a connection runs on one thread and waits only between
// its own calls to its own unit, and a gang gives each unit its own thread. A thread that has
// reached no slot yet has a timeline of its own on the bench.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "link/clock.h"
#include "link/driver.h"
#include "unit_model.h"

namespace pellam::sim {

class VirtualClock final : public Clock {
public:
    std::int64_t WallSeconds() override;
    void SleepMilliseconds(int milliseconds) override;

    std::int64_t NowMicroseconds() const { return microseconds_.load(); }
    // Moves the timeline on; when paced, returns only once as much real time has gone by.
    void Advance(std::int64_t microseconds);
    void SetPaced(bool paced) { paced_ = paced; }

private:
    std::atomic<std::int64_t> microseconds_{0};
    std::atomic<bool> paced_{false};
    // Real time (steady clock, nanoseconds) at which the timeline stood at zero; it moves when
    // the timeline has been idle, so an idle bench does not make the next command hurry.
    std::atomic<std::int64_t> realZero_{0};
};

class BenchClock final : public Clock {
public:
    static constexpr std::size_t kSlots = kUnitModelCount * (kMaxDeviceNumber + 1);

    BenchClock();

    // The calling thread's timeline.
    std::int64_t WallSeconds() override { return Current().WallSeconds(); }
    void SleepMilliseconds(int milliseconds) override { Current().SleepMilliseconds(milliseconds); }
    std::int64_t NowMicroseconds() { return Current().NowMicroseconds(); }
    void Advance(std::int64_t microseconds) { Current().Advance(microseconds); }

    // Makes the slot's timeline the calling thread's and returns it.
    VirtualClock& Enter(std::size_t slot);
    VirtualClock& Current();
    const VirtualClock& Timeline(std::size_t slot) const { return slots_.at(slot); }
    // The modelled time of everything done on the bench so far, as if all units ran at once.
    std::int64_t LongestMicroseconds() const;
    // Every timeline waits out its modelled time from now on.
    void SetPaced(bool paced);

private:
    const std::uint64_t serial_;  // tells this bench from any other one, even at one address
    std::array<VirtualClock, kSlots> slots_;
    VirtualClock unplaced_;
};

}  // namespace pellam::sim
