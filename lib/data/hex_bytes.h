// Bytes as the user types, copies and pastes them: hex pairs, with or without blanks between.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam {

// "A5 5A", "A55A" or lines of "01 02 03": blanks and line ends separate, every other character
// must be a hex digit of either case, and each group an even number of them. Nothing for text
// that is not such, or holds no byte.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text);

// "01 02 03": upper-case pairs separated by blanks.
std::string HexBytesText(const std::uint8_t* data, int length);

}  // namespace pellam
