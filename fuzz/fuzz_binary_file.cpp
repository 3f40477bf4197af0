// The binary loader's size checks: for any file and any active size, the first bytes are loaded,
// the rest of the range is erased, nothing beyond the range is touched, a file longer than the
// range is told apart from one that fits, and an empty file loads nothing.
#include <algorithm>
#include <string>
#include <vector>

#include "data/binary_file.h"
#include "data/data_buffer.h"
#include "data/data_file.h"
#include "fuzz_support.h"

namespace {

constexpr int kGuard = 64;
constexpr std::uint8_t kUntouched = 0x5A;

const ScratchFile kFile(".bin");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
    if (length < 2) {
        return 0;
    }
    // The first two bytes give the active size, up to a little over the largest chip, negative
    // sizes included; the rest is the file.
    const int wanted = static_cast<std::int16_t>(data[0] | data[1] << 8) * 5;
    const int size = std::min(wanted, pellam::kDataBufferSize);
    const std::size_t activeSize = static_cast<std::size_t>(std::max(size, 0));
    const std::uint8_t* file = data + 2;
    const std::size_t fileSize = length - 2;
    const std::string& path = kFile.Write(file, fileSize);

    std::vector<std::uint8_t> buffer(activeSize + kGuard, kUntouched);
    const pellam::LoadResult result = pellam::LoadDataFile(path, buffer.data(), size);
    // No data is no image, and record text is no binary image: nothing loaded, not an erased
    // range.
    if (fileSize == 0 || (!result && result.error().failure == pellam::LoadFailure::RecordText)) {
        FUZZ_CHECK(!result);
        FUZZ_CHECK(fileSize > 0 || result.error().failure == pellam::LoadFailure::NoData);
        FUZZ_CHECK(std::all_of(buffer.begin(), buffer.end(),
                               [](std::uint8_t byte) { return byte == kUntouched; }));
        return 0;
    }
    FUZZ_CHECK(result.ok());
    FUZZ_CHECK(*result == (fileSize > activeSize ? pellam::LoadedImage::ExcessLeftOut
                                                 : pellam::LoadedImage::Whole));
    const std::size_t loaded = std::min(fileSize, activeSize);
    FUZZ_CHECK(std::equal(file, file + loaded, buffer.begin()));
    FUZZ_CHECK(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(loaded),
                           buffer.begin() + static_cast<std::ptrdiff_t>(activeSize),
                           [](std::uint8_t byte) { return byte == pellam::kErasedByte; }));
    FUZZ_CHECK(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(activeSize), buffer.end(),
                           [](std::uint8_t byte) { return byte == kUntouched; }));
    return 0;
}
