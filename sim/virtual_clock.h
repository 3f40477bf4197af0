// The bench's own time in microseconds. Every driver call moves it on by its modelled duration
// and sleeps move it on without waiting, so time-outs and write cycles cost no real time.
// Shared by all units; safe to use from several threads.
#pragma once

#include <atomic>
#include <cstdint>

#include "link/clock.h"

namespace pellam::sim {

class VirtualClock final : public Clock {
public:
    std::int64_t WallSeconds() override;
    void SleepMilliseconds(int milliseconds) override;

    std::int64_t NowMicroseconds() const { return microseconds_.load(); }
    void Advance(std::int64_t microseconds);

private:
    std::atomic<std::int64_t> microseconds_{0};
};

}  // namespace pellam::sim
