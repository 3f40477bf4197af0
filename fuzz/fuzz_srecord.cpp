// The S-record reader over any text, with the checks of every record-text reader.
#include <array>

#include "data/data_buffer.h"
#include "data/srecord.h"
#include "record_text_checks.h"

namespace {

// Mostly small sizes, which keep each run fast, and now and then the sizes around the 64 KiB
// boundary, where S1 records give way to S2, and the largest chip.
constexpr std::array<int, 16> kSizes = {
    0,   1,   2,    31,   32,  33,    256,   1024,
    128, 256, 4096, 8192, 512, 65536, 65537, pellam::kDataBufferSize};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
    return CheckRecordText(data, length, kSizes, pellam::ParseSRecord, pellam::FormatSRecord);
}
