/*
 * Works on a chip area typed as hexadecimal text: parses the fields, derives a length from an end
 * or an end from a length, and checks start and length against the chip. Field text comes in
 * through ParseHexNumber and goes out through AddressFormat, padded to suit the chip size.
 * CheckRange gives the verdict that MessageFor turns into a message number.
 */
#include "dialogs/address_range.h"

#include <cctype>
#include <cstdio>

#include "catalogue/catalogue.h"
#include "data/hex_bytes.h"
#include "ui/messages.h"

namespace pellam {

// Parsing stops at the first character that is no digit and ignores the rest; nothing is returned
// only when no digit was read.
std::optional<std::int32_t> ParseHexNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    std::uint64_t value = 0;
    bool anyDigit = false;
    for (int digit; i < text.size() && (digit = HexDigitValue(text[i])) >= 0; ++i) {
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu) {
            value = 0xFFFFFFFFu;  // saturates like the C library's scan
        }
        anyDigit = true;
    }
    if (!anyDigit) {
        return std::nullopt;
    }
    // Values from 80000000 up come out negative, and a saturated one as -1, which CheckRange
    // rejects as a start or a length.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

int AddressDigits(int chipSize) {
    int digits = 1;
    // The highest address sets the width: a size of 0x100 gives 2 digits for FF, 0x101 gives 3 for
    // 100.
    for (unsigned highest = static_cast<unsigned>(chipSize - 1) >> 4; highest != 0; highest >>= 4) {
        ++digits;
    }
    return digits;
}

std::string AddressFormat(std::int64_t value, int chipSize) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", AddressDigits(chipSize),
                  static_cast<std::uint32_t>(value));
    return text;
}

int MessageFor(RangeVerdict verdict) {
    return verdict == RangeVerdict::Misaligned ? kAddressAlignError : kAddressRangeError;
}

RangeVerdict CheckRange(std::int64_t start, std::int64_t length, int chipRow, bool sixteenBitMode) {
    const std::int64_t size = ChipAt(chipRow).size;
    if (start < 0 || length < 1 || start >= size || start + length > size) {
        return RangeVerdict::OutOfRange;
    }
    bool wordChip = ChipFamilyOf(chipRow).threeWire;
    // Tested after the range, so an odd area beyond the chip is OutOfRange.
    if ((sixteenBitMode || wordChip) && (start % 2 != 0 || length % 2 != 0)) {
        return RangeVerdict::Misaligned;
    }
    return RangeVerdict::Usable;
}

AreaFields AreaFieldsFor(int chipSize) {
    return {AddressFormat(0, chipSize), AddressFormat(chipSize - 1, chipSize),
            AddressFormat(chipSize, chipSize)};
}

std::string LengthFollowingEnd(std::string_view start, std::string_view end, int chipSize) {
    std::optional<std::int32_t> first = ParseHexNumber(start);
    std::optional<std::int32_t> last = ParseHexNumber(end);
    if (!first || !last) {
        return {};
    }
    // The end is inclusive: 10 to 1F gives a length of 10, all in hexadecimal. Subtracting in 64
    // bits keeps 32-bit extremes from overflowing.
    return AddressFormat(std::int64_t{*last} - *first + 1, chipSize);
}

std::string EndFollowingLength(std::string_view start, std::string_view length, int chipSize) {
    std::optional<std::int32_t> first = ParseHexNumber(start);
    std::optional<std::int32_t> count = ParseHexNumber(length);
    if (!first || !count) {
        return {};
    }
    return AddressFormat(std::int64_t{*first} + *count - 1, chipSize);
}

std::optional<char32_t> AddressKey(char32_t typed) {
    if (typed >= U'a' && typed <= U'f') {
        return typed - U'a' + U'A';
    }
    // Codes up to 32 pass unchanged, so control characters such as backspace are not refused.
    if (typed <= 32 || (typed >= U'0' && typed <= U'9') || (typed >= U'A' && typed <= U'F')) {
        return typed;
    }
    return std::nullopt;
}

AreaRange AreaRangeFrom(std::string_view start, std::string_view length, int chipRow,
                        bool sixteenBitMode) {
    std::optional<std::int32_t> first = ParseHexNumber(start);
    std::optional<std::int32_t> count = ParseHexNumber(length);
    if (!first || !count) {
        return {};
    }
    return {*first, *count, CheckRange(*first, *count, chipRow, sixteenBitMode)};
}

}  // namespace pellam
