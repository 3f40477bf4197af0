// The Intel HEX reader over any text, with the checks of every record-text reader.
#include <array>

#include "data/data_buffer.h"
#include "data/intel_hex.h"
#include "record_text_checks.h"

namespace {

// Mostly small sizes, which keep each run fast, and now and then the sizes around the 64 KiB
// boundary and the largest chip.
constexpr std::array<int, 16> kSizes = {
    0,   1,   2,    16,   128,   256,   512,   1024,
    128, 256, 4096, 8192, 65535, 65536, 65552, pellam::kDataBufferSize};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
    return CheckRecordText(data, length, kSizes, pellam::ParseIntelHex, pellam::FormatIntelHex);
}
