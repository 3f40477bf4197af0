/*
 * Checks that the whole argument is hex digits before ParseHexNumber converts it.
 */
#include "production/hex_argument.h"

#include <algorithm>
#include <cctype>

#include "dialogs/address_range.h"

namespace pellam {

std::optional<std::int32_t> ParseHexArgument(std::string_view text) {
    // A bare "0x" is too short to lose its prefix, so its x fails the digit test.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(),
                                     [](unsigned char c) { return std::isxdigit(c) != 0; })) {
        return std::nullopt;
    }
    return ParseHexNumber(text);
}

}  // namespace pellam
