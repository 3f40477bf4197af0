// Hexadecimal numbers given on the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pellam {

// The dialogs read "%X" and so does a scan, which also takes a "0x" in front; here the whole
// argument must be the number, or "100k" would pass as 0x100.
std::optional<std::int32_t> ParseHexArgument(std::string_view text);

}  // namespace pellam
