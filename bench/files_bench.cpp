// Image files of the largest chip: saving and loading Intel HEX, and the checksum shown after.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "data/data_buffer.h"
#include "data/intel_hex.h"

namespace pellam {
namespace {

// The fixed seed gives the same bytes in every run, so results can be compared and saving and
// loading work on the same image.
DataBuffer RandomImage() {
    DataBuffer image{};
    std::mt19937 generator(1);
    for (std::uint8_t& byte : image) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return image;
}

// Saving and loading share this one path; each removes the file when its loop is over.
std::string BenchFilePath() {
    return (std::filesystem::temp_directory_path() / "pellam-bench-image.hex").string();
}

void SaveIntelHex(benchmark::State& state) {
    const DataBuffer image = RandomImage();
    const std::string path = BenchFilePath();
    for (auto _ : state) {
        if (!WriteIntelHex(path, image.data(), kDataBufferSize)) {
            state.SkipWithError("save failed");
            break;
        }
    }
    // Counts the bytes of the image, not the longer HEX text in the file.
    state.SetBytesProcessed(state.iterations() * kDataBufferSize);
    std::filesystem::remove(path);
}
BENCHMARK(SaveIntelHex)->Unit(benchmark::kMillisecond);

void LoadIntelHex(benchmark::State& state) {
    const DataBuffer image = RandomImage();
    const std::string path = BenchFilePath();
    // Written once, before the loop, so that only loading is timed.
    if (!WriteIntelHex(path, image.data(), kDataBufferSize)) {
        state.SkipWithError("cannot write the bench file");
        return;
    }
    DataBuffer loaded{};
    for (auto _ : state) {
        // The comparison with the source image is part of the measured time; a load that succeeds
        // with wrong bytes counts as failed.
        if (!ReadIntelHex(path, loaded.data(), kDataBufferSize) || loaded != image) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(state.iterations() * kDataBufferSize);
    std::filesystem::remove(path);
}
BENCHMARK(LoadIntelHex)->Unit(benchmark::kMillisecond);

void Checksum(benchmark::State& state) {
    const DataBuffer image = RandomImage();
    for (auto _ : state) {
        // Uses the result, so the compiler cannot drop the call.
        benchmark::DoNotOptimize(BufferChecksum(image.data(), kDataBufferSize));
    }
    state.SetBytesProcessed(state.iterations() * kDataBufferSize);
}
BENCHMARK(Checksum)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pellam
