/*
 * Backs the clock interface with the system's wall clock, cut to whole seconds, and a sleep that
 * blocks the calling thread.
 */
#include "link/clock.h"

#include <chrono>
#include <thread>

namespace pellam {

std::int64_t SystemClock::WallSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void SystemClock::SleepMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace pellam
