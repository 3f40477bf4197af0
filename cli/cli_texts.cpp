/*
 * Holds the one set of message texts for the run, which UseJapanese replaces and the other
 * functions read without a lock, and measures text for terminal columns by decoding its UTF-8.
 */
#include "cli_texts.h"

namespace pellam {
namespace {

MessageTexts gTexts(false);

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

void UseJapanese(bool japanese) {
    gTexts = MessageTexts(japanese);
}

const MessageTexts& CliTexts() {
    return gTexts;
}

std::string Say(TextId id, std::initializer_list<std::string> arguments) {
    return gTexts.Text(id, arguments);
}

std::size_t TerminalWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 1;
        // The mask keeps the lead byte's payload bits. E3 81 82 has length 3, so E3 & 0F gives 3,
        // and the next bytes make it C1, then 3042: wide, two columns. A stray continuation byte
        // counts as one column.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        width += IsWide(c) ? 2 : 1;
        i += length;
    }
    return width;
}

}  // namespace pellam
