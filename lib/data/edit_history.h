// The image's change recording, without a toolkit: a change is found by comparing the buffer with
// the image as last recorded, and keeps only the bytes that differ, as runs of addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "data/data_buffer.h"

namespace pellam {

// The bytes one command changed. Each run holds the bytes the buffer does not hold at the moment:
// the old ones after the change, the new ones after an undo. Exchanging them with the buffer
// undoes the change and exchanging again redoes it, so every changed byte is kept once.
class BufferChange {
public:
    struct Run {
        std::int32_t start;
        std::int32_t length;
    };

    // Undo, or redo after an undo.
    void Exchange(DataBuffer& buffer);

    const std::vector<Run>& Runs() const { return runs_; }
    // The memory the change holds, itself included.
    std::size_t Cost() const;

private:
    friend class ChangeRecorder;
    std::vector<Run> runs_;
    std::vector<std::uint8_t> bytes_;
};

// Unchanged bytes between two changed ones are kept in the run when that costs no more than a new
// run would; so a change never holds more than the buffer plus one run, whatever its pattern.
inline constexpr std::size_t kMaxChangeCost =
    sizeof(BufferChange) + kDataBufferSize + sizeof(BufferChange::Run);

// The history keeps this many steps; even steps of the largest cost stay within its memory bound.
inline constexpr int kHistorySteps = 400;
inline constexpr std::size_t kHistoryMemoryBound = 64u << 20;
static_assert(kHistorySteps * kMaxChangeCost <= kHistoryMemoryBound);

// Holds the image as last recorded and turns what has changed since into a BufferChange.
class ChangeRecorder {
public:
    explicit ChangeRecorder(const DataBuffer& buffer);

    // The bytes changed since the last call; nothing when none did. The buffer as it is becomes
    // the image last recorded.
    std::optional<BufferChange> Take(const DataBuffer& buffer);
    // Undoes or redoes `change` on the buffer, which stays the image last recorded.
    void Exchange(BufferChange& change, DataBuffer& buffer);

private:
    std::unique_ptr<DataBuffer> recorded_;
};

}  // namespace pellam
