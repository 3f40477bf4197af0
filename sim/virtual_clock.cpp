#include "virtual_clock.h"

#include <algorithm>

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
    microseconds_.fetch_add(microseconds);
}

BenchClock::BenchClock() : serial_(nextSerial.fetch_add(1)) {}

VirtualClock& BenchClock::Enter(std::size_t slot) {
    threadTimeline = {serial_, &slots_.at(slot)};
    return slots_[slot];
}

VirtualClock& BenchClock::Current() {
    return threadTimeline.benchSerial == serial_ ? *threadTimeline.timeline : unplaced_;
}

std::int64_t BenchClock::LongestMicroseconds() const {
    std::int64_t longest = unplaced_.NowMicroseconds();
    for (const VirtualClock& timeline : slots_) {
        longest = std::max(longest, timeline.NowMicroseconds());
    }
    return longest;
}

}  // namespace pellam::sim
