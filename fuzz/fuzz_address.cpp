// The address fields of the area access dialog over any text: a range is only ever usable when
// it lies inside the chip and, where words must stay whole, is even.
#include <string_view>

#include "catalogue/catalogue.h"
#include "dialogs/address_range.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
    if (length < 2) {
        return 0;
    }
    // First the chip row and the 8/16-bit mode, then the start and length fields split at the
    // first zero byte.
    const int chipRow = data[0] % pellam::kChipTypeCount;
    const bool sixteenBitMode = (data[1] & 1) != 0;
    const std::string_view fields(reinterpret_cast<const char*>(data + 2), length - 2);
    const std::size_t split = fields.find('\0');
    const std::string_view start = fields.substr(0, split);
    const std::string_view second =
        split == std::string_view::npos ? std::string_view() : fields.substr(split + 1);
    const int size = pellam::ChipAt(chipRow).size;

    const pellam::AreaRange range = pellam::AreaRangeFrom(start, second, chipRow, sixteenBitMode);
    if (range.verdict == pellam::RangeVerdict::Usable) {
        FUZZ_CHECK(range.start >= 0 && range.length >= 1 && range.start + range.length <= size);
        if (sixteenBitMode || pellam::ChipFamilyOf(chipRow).threeWire) {
            FUZZ_CHECK(range.start % 2 == 0 && range.length % 2 == 0);
        }
    }
    // The follow-up fields are shown to the user: never longer than any address can be written.
    FUZZ_CHECK(pellam::LengthFollowingEnd(start, second, size).size() <= 8);
    FUZZ_CHECK(pellam::EndFollowingLength(start, second, size).size() <= 8);
    return 0;
}
