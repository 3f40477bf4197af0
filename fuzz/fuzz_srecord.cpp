// The S-record reader over any text: it stores only inside the active range and only when the
// whole text reads, and an image it writes reads back whole and unchanged.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "data/data_buffer.h"
#include "data/srecord.h"
#include "fuzz_support.h"

namespace {

constexpr int kGuard = 64;
constexpr std::uint8_t kUntouched = 0x5A;
// The first input byte picks the active size: mostly small ones, which keep each run fast, and
// now and then the sizes around the 64 KiB boundary, where S1 records give way to S2, and the
// largest chip.
constexpr std::array<int, 16> kSizes = {
    0,   1,   2,    31,   32,  33,    256,   1024,
    128, 256, 4096, 8192, 512, 65536, 65537, pellam::kDataBufferSize};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
    if (length < 1) {
        return 0;
    }
    const int size = kSizes[data[0] % kSizes.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), length - 1);

    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size + kGuard), kUntouched);
    const pellam::LoadResult result = pellam::ParseSRecord(text, buffer.data(), size);
    FUZZ_CHECK(result != pellam::LoadResult::ExcessLeftOut);
    // Only a text that reads whole changes the buffer, and never beyond the active range.
    FUZZ_CHECK(result == pellam::LoadResult::Loaded ||
               std::all_of(buffer.begin(), buffer.end(),
                           [](std::uint8_t byte) { return byte == kUntouched; }));
    FUZZ_CHECK(std::all_of(buffer.begin() + size, buffer.end(),
                           [](std::uint8_t byte) { return byte == kUntouched; }));

    // Whatever was read, written out and read back into a different background, is the same.
    std::vector<std::uint8_t> readBack(static_cast<std::size_t>(size), 0x00);
    FUZZ_CHECK(
        pellam::ParseSRecord(pellam::FormatSRecord(buffer.data(), size), readBack.data(), size) ==
        (size > 0 ? pellam::LoadResult::Loaded : pellam::LoadResult::NoData));
    FUZZ_CHECK(std::equal(readBack.begin(), readBack.end(), buffer.begin()));
    return 0;
}
