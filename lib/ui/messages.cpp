/*
 * Turns message numbers, status numbers and byte values into text of the chosen language. The
 * numbered lookups share Numbered, which maps an index to a TextId through one of two arrays; the
 * other methods format their values and pass them to MessageTexts::Text as arguments.
 */
#include "ui/messages.h"

#include <array>
#include <cstdio>

namespace pellam {
namespace {

// The position is the MessageId value, so the order must follow that enum; the assertion below
// compares only the length.
constexpr std::array kMessageIds{
    TextId::FileReadError,      TextId::FileWriteError,    TextId::PortOpenError,
    TextId::ProgrammerNotFound, TextId::Aborted,           TextId::DataReadError,
    TextId::DataWriteError,     TextId::DataCompareError,  TextId::DataCompareOk,
    TextId::NoErrorFound,       TextId::PowerControlError, TextId::AddressRangeError,
    TextId::AddressAlignError,  TextId::PortNotOpened,
};
static_assert(kMessageIds.size() == kPortNotOpened + 1);

constexpr std::array kStatusIds{TextId::StatusReading, TextId::StatusWriting,
                                TextId::StatusChecking};
static_assert(kStatusIds.size() == kStatusChecking + 1);

template <std::size_t N>
std::string Numbered(const MessageTexts& texts, const std::array<TextId, N>& ids, int index) {
    // An index outside the array, negative ones included, gives an empty string.
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        return {};
    }
    return texts.Text(ids[static_cast<std::size_t>(index)]);
}

// Pads with zeros but never cuts: 0x1F at five digits gives 0001F.
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

}  // namespace

std::string MessageTexts::MessageText(int index) const {
    return Numbered(*this, kMessageIds, index);
}

std::string MessageTexts::StatusText(int index) const {
    return Numbered(*this, kStatusIds, index);
}

std::string MessageTexts::MismatchText(int address, int bufferByte, int chipByte) const {
    return Text(TextId::Mismatch,
                {Hex(static_cast<unsigned>(address), 5), Hex(static_cast<unsigned>(bufferByte), 2),
                 Hex(static_cast<unsigned>(chipByte), 2)});
}

std::string MessageTexts::ExcessLeftOutText(int loadedBytes) const {
    return Text(TextId::ExcessLeftOut, {std::to_string(loadedBytes)});
}

}  // namespace pellam
