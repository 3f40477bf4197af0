// Addresses typed in hexadecimal and the checks a range must pass before the chip is touched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellam {

// Reads text the way a "%X" scan into a signed 32-bit integer does: leading blanks skipped, hex
// digits up to the first other character. Nothing when there is no digit.
std::optional<std::int32_t> ParseHexNumber(std::string_view text);

// Hex digits of the chip's highest byte address, and that address written zero-padded to them
// (a negative value is written as its unsigned 32-bit form).
int AddressDigits(int chipSize);
std::string AddressFormat(std::int64_t value, int chipSize);

enum class RangeVerdict { Usable, OutOfRange, Misaligned };

// The message to show for a refused range: MessageText 11 or 12.
int MessageFor(RangeVerdict verdict);

// Odd values are refused in "16Bit" mode, and always for the 16-bit chip types, whose words would
// otherwise land one byte off.
RangeVerdict CheckRange(std::int64_t start, std::int64_t length, int chipRow, bool sixteenBitMode);

}  // namespace pellam
