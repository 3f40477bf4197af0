// What must hold for a record-text reader (Intel HEX, S-record) over any text: it stores only
// inside the active range and only when the whole text reads, and an image its writer writes
// reads back whole and unchanged.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/load_result.h"
#include "fuzz_support.h"

using RecordParser = pellam::LoadResult (*)(std::string_view text, std::uint8_t* buffer, int size);
using RecordFormatter = std::string (*)(const std::uint8_t* buffer, int size);

// The first input byte picks the active size from `sizes`, the rest is the text.
inline int CheckRecordText(const std::uint8_t* data, std::size_t length, std::span<const int> sizes,
                           RecordParser parse, RecordFormatter format) {
    constexpr int kGuard = 64;
    constexpr std::uint8_t kUntouched = 0x5A;
    if (length < 1) {
        return 0;
    }
    const int size = sizes[data[0] % sizes.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), length - 1);

    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size + kGuard), kUntouched);
    const pellam::LoadResult result = parse(text, buffer.data(), size);
    FUZZ_CHECK(!result || *result == pellam::LoadedImage::Whole);
    // A failure always says why.
    FUZZ_CHECK(result || !result.error().arguments.empty() ||
               result.error().failure == pellam::LoadFailure::NoData);
    const auto untouched = [](std::uint8_t byte) { return byte == kUntouched; };
    // Only a text that reads whole changes the buffer, and never beyond the active range.
    FUZZ_CHECK(result.ok() || std::all_of(buffer.begin(), buffer.end(), untouched));
    FUZZ_CHECK(std::all_of(buffer.begin() + size, buffer.end(), untouched));

    // Whatever was read, written out and read back into a different background, is the same.
    std::vector<std::uint8_t> readBack(static_cast<std::size_t>(size), 0x00);
    const pellam::LoadResult again = parse(format(buffer.data(), size), readBack.data(), size);
    FUZZ_CHECK(size > 0 ? again.ok() : again.error().failure == pellam::LoadFailure::NoData);
    FUZZ_CHECK(std::equal(readBack.begin(), readBack.end(), buffer.begin()));
    return 0;
}
