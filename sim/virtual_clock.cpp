#include "virtual_clock.h"

namespace pellam::sim {

std::int64_t VirtualClock::WallSeconds() {
    return microseconds_.load() / 1'000'000;
}

void VirtualClock::SleepMilliseconds(int milliseconds) {
    if (milliseconds > 0) {
        Advance(std::int64_t{milliseconds} * 1000);
    }
}

void VirtualClock::Advance(std::int64_t microseconds) {
    microseconds_.fetch_add(microseconds);
}

}  // namespace pellam::sim
