// The change recording: each kind of change to the image becomes one step holding only what
// changed, undone and redone byte for byte, and no step outgrows the history's memory bound.
#include "data/edit_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace pellam {
namespace {

std::unique_ptr<DataBuffer> Patterned() {
    auto buffer = std::make_unique<DataBuffer>();
    for (int i = 0; i < kDataBufferSize; ++i) {
        (*buffer)[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return buffer;
}

struct ChangeCase {
    const char* name;
    std::function<void(DataBuffer&)> change;
    std::size_t runs;
    std::size_t changedBytes;                                      // bytes the step keeps
    std::function<void(DataBuffer&)> before = [](DataBuffer&) {};  // the image at the start
};

class ChangeKinds : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeKinds, OneStepKeepsOnlyWhatChangedAndUndoesAndRedoesIt) {
    const ChangeCase& kind = GetParam();
    auto buffer = Patterned();
    kind.before(*buffer);
    const DataBuffer before = *buffer;
    ChangeRecorder recorder(*buffer);

    kind.change(*buffer);
    const DataBuffer after = *buffer;
    std::optional<BufferChange> step = recorder.Take(*buffer);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->Runs().size(), kind.runs);
    std::size_t kept = 0;
    for (const BufferChange::Run& run : step->Runs()) {
        kept += static_cast<std::size_t>(run.length);
    }
    EXPECT_EQ(kept, kind.changedBytes);
    EXPECT_LE(step->Cost(), kMaxChangeCost);

    recorder.Exchange(*step, *buffer);
    EXPECT_TRUE(*buffer == before) << "undo";
    EXPECT_FALSE(recorder.Take(*buffer)) << "an undo is no new change";
    recorder.Exchange(*step, *buffer);
    EXPECT_TRUE(*buffer == after) << "redo";
    EXPECT_FALSE(recorder.Take(*buffer));
}

INSTANTIATE_TEST_SUITE_P(
    EditHistory, ChangeKinds,
    testing::Values(
        ChangeCase{"TypedCell", [](DataBuffer& b) { b[0x1234] ^= 0x5A; }, 1, 1},
        ChangeCase{"ClearOfAllBytes", [](DataBuffer& b) { b.fill(0xFF); }, 1, kDataBufferSize},
        // Bytes that already hold the new value cost nothing: a clear of a half-erased image.
        ChangeCase{"ClearOfAHalfErasedImage", [](DataBuffer& b) { b.fill(0xFF); }, 1,
                   0x20000 - 0x10000,
                   [](DataBuffer& b) { std::fill(b.begin(), b.begin() + 0x10000, 0xFF); }},
        ChangeCase{"FileLoadOfTwoRecords",
                   [](DataBuffer& b) {
                       std::fill_n(b.begin() + 0x100, 16, 0x00);
                       std::fill_n(b.begin() + 0x8000, 16, 0x00);
                   },
                   2, 32},
        ChangeCase{"ReadOfAWholeChip",
                   [](DataBuffer& b) {
                       for (int i = 0; i < kDataBufferSize; ++i) {
                           b[static_cast<std::size_t>(i)] ^= 0x01;
                       }
                   },
                   1, kDataBufferSize},
        // Unchanged bytes between changed ones are kept while that is cheaper than a new run.
        ChangeCase{"ModifyWordsCloseTogether",
                   [](DataBuffer& b) {
                       b[0x10] ^= 1;
                       b[0x11] ^= 1;
                       b[0x14] ^= 1;
                   },
                   1, 5},
        ChangeCase{"PasteAtTheEnd", [](DataBuffer& b) { std::fill(b.end() - 3, b.end(), 0xA5); }, 1,
                   3},
        ChangeCase{"FillOfARangeAndAFarByte",
                   [](DataBuffer& b) {
                       std::fill_n(b.begin() + 0x20, 0x40, 0x5A);
                       b[0x1000] ^= 0xFF;
                   },
                   2, 0x41}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(EditHistory, AnUnchangedBufferGivesNoStep) {
    auto buffer = Patterned();
    ChangeRecorder recorder(*buffer);
    (*buffer)[5] = (*buffer)[5];
    EXPECT_FALSE(recorder.Take(*buffer));
}

// Undo a step, then change the buffer anew: the new step starts from the undone image, and the
// step that was undone would bring back its own bytes only.
TEST(EditHistory, ANewChangeAfterAnUndoStartsFromTheUndoneImage) {
    auto buffer = Patterned();
    const DataBuffer original = *buffer;
    ChangeRecorder recorder(*buffer);
    buffer->fill(0xFF);
    BufferChange clear = *recorder.Take(*buffer);
    recorder.Exchange(clear, *buffer);
    (*buffer)[7] = 0x00;
    BufferChange typed = *recorder.Take(*buffer);
    EXPECT_EQ(typed.Runs().size(), 1u);
    EXPECT_EQ(typed.Runs()[0].start, 7);
    recorder.Exchange(typed, *buffer);
    EXPECT_TRUE(*buffer == original);
}

// The worst patterns for runs: changed bytes with gaps just short of and just past the longest
// gap a run bridges. None costs more than the bound the history's step count is chosen for.
TEST(EditHistory, NoPatternOutgrowsTheMemoryBound) {
    for (int period : {2, 3, 9, 10, 11, 64}) {
        SCOPED_TRACE(period);
        auto buffer = Patterned();
        ChangeRecorder recorder(*buffer);
        for (int i = 0; i < kDataBufferSize; i += period) {
            (*buffer)[static_cast<std::size_t>(i)] ^= 0xFF;
        }
        const DataBuffer after = *buffer;
        BufferChange step = *recorder.Take(*buffer);
        EXPECT_LE(step.Cost(), kMaxChangeCost);
        recorder.Exchange(step, *buffer);
        recorder.Exchange(step, *buffer);
        EXPECT_TRUE(*buffer == after);
    }
}

}  // namespace
}  // namespace pellam
