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

// The fields of the area access dialog for a chip: the whole chip. Any number of digits may be
// typed; a value beyond the chip is refused by the range check, never cut to the address width.
struct AreaFields {
    std::string start;
    std::string end;
    std::string length;
};
AreaFields AreaFieldsFor(int chipSize);

// The field that follows the one just left: the length when the start or the end was left, the
// end when the length was. Empty when a field it needs holds no number, so the dialog never shows
// a range the user did not give.
std::string LengthFollowingEnd(std::string_view start, std::string_view end, int chipSize);
std::string EndFollowingLength(std::string_view start, std::string_view length, int chipSize);

// A character typed into an address field, upper-cased; nothing when it is dropped. Hex digits
// pass, and so do the control codes and the space (codes 0 to 32).
std::optional<char32_t> AddressKey(char32_t typed);

// The range the dialog's commands use, taken from its start and length fields. A field without a
// number makes the range out of range.
struct AreaRange {
    std::int64_t start = 0;
    std::int64_t length = 0;
    RangeVerdict verdict = RangeVerdict::OutOfRange;
};
AreaRange AreaRangeFrom(std::string_view start, std::string_view length, int chipRow,
                        bool sixteenBitMode);

}  // namespace pellam
