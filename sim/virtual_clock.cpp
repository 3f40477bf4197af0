#include "virtual_clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace pellam::sim {
namespace {

std::atomic<std::uint64_t> nextSerial{1};

// The timeline a thread last reached, and the bench it belongs to.
struct ThreadTimeline {
    std::uint64_t benchSerial = 0;
    VirtualClock* timeline = nullptr;
};
thread_local ThreadTimeline threadTimeline;

}  // namespace

std::int64_t VirtualClock::WallSeconds() {
    return microseconds_.load() / 1'000'000;
}

void VirtualClock::SleepMilliseconds(int milliseconds) {
    if (milliseconds > 0) {
        Advance(std::int64_t{milliseconds} * 1000);
    }
}

void VirtualClock::Advance(std::int64_t microseconds) {
    const std::int64_t now = microseconds_.fetch_add(microseconds) + microseconds;
    if (!paced_) {
        return;
    }
    using namespace std::chrono;
    // Waiting until the timeline's own time, not for each step, keeps the many short driver
    // calls from adding up the system's sleep overheads.
    const std::int64_t real =
        duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    std::int64_t due = realZero_.load() + now * 1000;
    constexpr std::int64_t kIdleNanoseconds = 50'000'000;
    if (due < real - kIdleNanoseconds) {  // idle since: the time from here on is waited out anew
        realZero_ = real - (now - microseconds) * 1000;
        due = real + microseconds * 1000;
    }
    if (due > real) {
        std::this_thread::sleep_for(nanoseconds(due - real));
    }
}

BenchClock::BenchClock() : serial_(nextSerial.fetch_add(1)) {}

VirtualClock& BenchClock::Enter(std::size_t slot) {
    threadTimeline = {serial_, &slots_.at(slot)};
    return slots_[slot];
}

VirtualClock& BenchClock::Current() {
    return threadTimeline.benchSerial == serial_ ? *threadTimeline.timeline : unplaced_;
}

void BenchClock::SetPaced(bool paced) {
    unplaced_.SetPaced(paced);
    for (VirtualClock& timeline : slots_) {
        timeline.SetPaced(paced);
    }
}

std::int64_t BenchClock::LongestMicroseconds() const {
    std::int64_t longest = unplaced_.NowMicroseconds();
    for (const VirtualClock& timeline : slots_) {
        longest = std::max(longest, timeline.NowMicroseconds());
    }
    return longest;
}

}  // namespace pellam::sim
