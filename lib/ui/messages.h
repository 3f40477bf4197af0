// Message box, status and progress texts in Japanese or English, chosen once per run: one table
// (texts.cpp) looked up by TextId; the numbered messages and status texts are views of it.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

#include "ui/text_ids.h"

namespace pellam {

enum MessageId {
    kFileReadError = 0,
    kFileWriteError = 1,
    kPortOpenError = 2,
    kProgrammerNotFound = 3,
    kAborted = 4,
    kDataReadError = 5,
    kDataWriteError = 6,
    kDataCompareError = 7,
    kDataCompareOk = 8,
    kNoErrorFound = 9,
    kPowerControlError = 10,
    kAddressRangeError = 11,
    kAddressAlignError = 12,
    kPortNotOpened = 13,
};

enum StatusId {
    kStatusReading = 0,
    kStatusWriting = 1,
    kStatusChecking = 2,
};

class MessageTexts {
public:
    explicit MessageTexts(bool japanese = true) : japanese_(japanese) {}

    bool japaneseText() const { return japanese_; }

    std::string MessageText(int index) const;
    std::string StatusText(int index) const;
    // The line of the compare-error dialog for one differing byte.
    std::string MismatchText(int address, int bufferByte, int chipByte) const;
    // The status line after a file longer than the chip was loaded: what was kept.
    std::string ExcessLeftOutText(int loadedBytes) const;
    // Text `id` with %1, %2 ... replaced by `arguments` in their order.
    std::string Text(TextId id, std::initializer_list<std::string> arguments = {}) const;
    std::string Text(TextId id, std::span<const std::string> arguments) const;

private:
    bool japanese_;
};

}  // namespace pellam
