// Time as the core needs it: whole wall-clock seconds for ready polling and plain sleeps.
// The simulated bench supplies a virtual clock so waits cost no real time.
#pragma once

#include <cstdint>

namespace pellam {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t WallSeconds() = 0;
    virtual void SleepMilliseconds(int milliseconds) = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t WallSeconds() override;
    void SleepMilliseconds(int milliseconds) override;
};

}  // namespace pellam
