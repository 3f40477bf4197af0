// Rendering the rows of the hex grid that are in view: what every repaint costs, here the last
// 30 rows of the largest chip.
#include <benchmark/benchmark.h>

#include <string>

#include "data/data_buffer.h"
#include "data/grid_text.h"

namespace pellam {
namespace {

constexpr int kVisibleRows = 30;

void VisibleGridRows(benchmark::State& state) {
    DataBuffer image{};
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
    const int firstAddress = kDataBufferSize - kVisibleRows * kGridBytesPerRow;
    for (auto _ : state) {
        for (int address = firstAddress; address < kDataBufferSize; address += kGridBytesPerRow) {
            std::string text = GridAddressText(address);
            benchmark::DoNotOptimize(text);
            for (int k = 0; k < kGridBytesPerRow; ++k) {
                text = GridByteText(image[static_cast<std::size_t>(address + k)]);
                benchmark::DoNotOptimize(text);
            }
            text = GridDumpText(image.data() + address);
            benchmark::DoNotOptimize(text);
        }
    }
    state.counters["rows"] = kVisibleRows;
}
BENCHMARK(VisibleGridRows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pellam
