// Recording a change of the image for undo: the time to find what changed and the memory the
// step keeps, for a clear of the whole buffer over an edited image, a whole-chip read of a
// 25C1024 over an erased one, and one typed cell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "data/data_buffer.h"
#include "data/edit_history.h"

namespace pellam {
namespace {

void Patterned(DataBuffer& image) {
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
}

// Records `change` made to the image `prepare` leaves; counts the step's memory.
void RecordChange(benchmark::State& state, const std::function<void(DataBuffer&)>& prepare,
                  const std::function<void(DataBuffer&)>& change) {
    auto image = std::make_unique<DataBuffer>();
    std::size_t stepBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(*image);
        ChangeRecorder recorder(*image);
        state.ResumeTiming();
        change(*image);
        std::optional<BufferChange> step = recorder.Take(*image);
        benchmark::DoNotOptimize(step);
        state.PauseTiming();
        stepBytes = step ? step->Cost() : 0;
        state.ResumeTiming();
    }
    state.counters["step_bytes"] = static_cast<double>(stepBytes);
}

void ClearOfAnEditedImage(benchmark::State& state) {
    RecordChange(state, Patterned, [](DataBuffer& image) { image.fill(kErasedByte); });
}
BENCHMARK(ClearOfAnEditedImage)->Unit(benchmark::kMicrosecond);

void WholeChipReadOf25C1024(benchmark::State& state) {
    RecordChange(
        state, [](DataBuffer& image) { image.fill(kErasedByte); }, Patterned);
}
BENCHMARK(WholeChipReadOf25C1024)->Unit(benchmark::kMicrosecond);

void TypedCell(benchmark::State& state) {
    RecordChange(state, Patterned, [](DataBuffer& image) { image[0x1234] ^= 0x5A; });
}
BENCHMARK(TypedCell)->Unit(benchmark::kMicrosecond);

void UndoAndRedoOfAClear(benchmark::State& state) {
    auto image = std::make_unique<DataBuffer>();
    Patterned(*image);
    ChangeRecorder recorder(*image);
    image->fill(kErasedByte);
    BufferChange step = *recorder.Take(*image);
    for (auto _ : state) {
        recorder.Exchange(step, *image);
        recorder.Exchange(step, *image);
    }
}
BENCHMARK(UndoAndRedoOfAClear)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pellam
