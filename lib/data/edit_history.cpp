/*
 * Finds what an edit changed by comparing the buffer with a private copy of the image, and keeps
 * the replaced bytes for undo and redo. Take turns the differences into runs and brings the copy
 * up to date. Exchange swaps a change's bytes with the buffer's and refreshes the copy in the same
 * places, so an edit still untaken must go through Take first.
 */
#include "data/edit_history.h"

#include <algorithm>

namespace pellam {
namespace {

// A gap of unchanged bytes up to this long costs less inside a run than a run of its own.
constexpr int kBridgedGap = static_cast<int>(sizeof(BufferChange::Run));

}  // namespace

// The runs' bytes lie back to back in bytes_, in run order, so one advancing iterator finds each
// run's share.
void BufferChange::Exchange(DataBuffer& buffer) {
    auto stored = bytes_.begin();
    for (const Run& run : runs_) {
        std::swap_ranges(buffer.begin() + run.start, buffer.begin() + run.start + run.length,
                         stored);
        stored += run.length;
    }
}

std::size_t BufferChange::Cost() const {
    return sizeof(*this) + runs_.capacity() * sizeof(Run) + bytes_.capacity();
}

ChangeRecorder::ChangeRecorder(const DataBuffer& buffer)
    : recorded_(std::make_unique<DataBuffer>(buffer)) {}

std::optional<BufferChange> ChangeRecorder::Take(const DataBuffer& buffer) {
    const DataBuffer& old = *recorded_;
    BufferChange change;
    std::size_t changedBytes = 0;
    int address = 0;
    while (true) {
        const auto first =
            std::mismatch(buffer.begin() + address, buffer.end(), old.begin() + address);
        if (first.first == buffer.end()) {
            break;
        }
        const int start = static_cast<int>(first.first - buffer.begin());
        int end = start + 1;  // one past the last changed byte of the run
        // With 8-byte runs, changes at 10 and 19 have 8 unchanged bytes between them and share the
        // run {10, 10}; a change at 20 instead of 19 would start its own.
        for (int next = end; next < kDataBufferSize && next - end <= kBridgedGap; ++next) {
            if (buffer[static_cast<std::size_t>(next)] != old[static_cast<std::size_t>(next)]) {
                end = next + 1;
            }
        }
        change.runs_.push_back({start, end - start});
        changedBytes += static_cast<std::size_t>(end - start);
        address = end;
    }
    if (change.runs_.empty()) {
        return std::nullopt;
    }
    change.runs_.shrink_to_fit();
    change.bytes_.reserve(changedBytes);
    // `old` is the recorded image itself, so its bytes must be saved before the next loop
    // overwrites them.
    for (const BufferChange::Run& run : change.runs_) {
        change.bytes_.insert(change.bytes_.end(), old.begin() + run.start,
                             old.begin() + run.start + run.length);
    }
    for (const BufferChange::Run& run : change.runs_) {
        std::copy_n(buffer.begin() + run.start, run.length, recorded_->begin() + run.start);
    }
    return change;
}

void ChangeRecorder::Exchange(BufferChange& change, DataBuffer& buffer) {
    change.Exchange(buffer);
    for (const BufferChange::Run& run : change.Runs()) {
        std::copy_n(buffer.begin() + run.start, run.length, recorded_->begin() + run.start);
    }
}

}  // namespace pellam
