/*
 * Reads record text one line at a time into a separate copy of the image and hands that copy over
 * only when the whole text has read. ReadRecordLines splits and numbers the lines and passes each
 * one to the format's readLine, which calls back into RecordImage::store for its data bytes. A
 * line fault ends the reading at once as Damaged, while data outside the image is only remembered
 * and reported by Finish after the last line. The hexadecimal and check helpers at the end serve
 * the format readers and writers.
 */
#include "data/record_text.h"

#include <algorithm>
#include <array>

namespace pellam {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Every character's value as a hexadecimal digit of either case, -1 for any other: a file of
// 128 KiB is some 300,000 digits.
constexpr std::array<std::int8_t, 256> MakeHexValueTable() {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int digit = 0; digit < 16; ++digit) {
        table[static_cast<unsigned char>(kHexDigits[digit])] = static_cast<std::int8_t>(digit);
        // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61); '0' to '9' already have it, so they
        // write the same entry twice.
        table[static_cast<unsigned char>(kHexDigits[digit] | 0x20)] =
            static_cast<std::int8_t>(digit);
    }
    return table;
}

constexpr std::array<std::int8_t, 256> kHexValue = MakeHexValueTable();
constexpr char kEndOfFileMark = '\x1A';  // Ctrl-Z

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view line) {
    while (!line.empty() && IsBlank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && IsBlank(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

// Starting from the buffer's own bytes is what keeps those no record names. The size of named_
// comes from image_, which must therefore stay declared before it.
RecordImage::RecordImage(const std::uint8_t* buffer, int size)
    : image_(buffer, buffer + std::max(size, 0)), named_(image_.size()) {}

Result<void, LineFault> RecordImage::store(std::int64_t address, const std::uint8_t* data,
                                           int count) {
    for (int i = 0; i < count; ++i, ++address) {
        // Set per byte and before the range check: a record of zero bytes does not count as data,
        // one wholly beyond the size does.
        anyData_ = true;
        if (address < 0 || address >= static_cast<std::int64_t>(image_.size())) {
            if (beyondLine_ == 0) {
                beyondLine_ = line_;
                beyondAddress_ = address;
            }
            // Reading goes on, so a damaged line further down is reported in preference to the
            // range.
            continue;
        }
        const auto at = static_cast<std::size_t>(address);
        if (named_[at] && image_[at] != data[i]) {
            return Failure{LineFault{TextId::RecordSecondValue,
                                     {HexText(static_cast<std::uint64_t>(address), 4)}}};
        }
        image_[at] = data[i];
        named_[at] = 1;
    }
    return {};
}

LoadResult RecordImage::Finish(std::uint8_t* buffer) const {
    if (beyondLine_ != 0) {
        return LoadFailed(
            LoadFailure::BeyondRange, TextId::RecordBeyondChip,
            {std::to_string(beyondLine_), HexText(static_cast<std::uint64_t>(beyondAddress_), 1),
             HexText(image_.size(), 1)});
    }
    if (!anyData_) {
        return LoadFailed(LoadFailure::NoData, TextId::FileHoldsNoData);
    }
    std::copy(image_.begin(), image_.end(), buffer);
    return LoadedImage::Whole;
}

LoadResult ReadRecordLines(
    std::string_view text, std::uint8_t* buffer, int size,
    const std::function<LineResult(std::string_view line, RecordImage& image)>& readLine) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    if (!text.empty() && text.back() == kEndOfFileMark) {
        text.remove_suffix(1);
    }
    RecordImage image(buffer, size);
    int lineNumber = 0;
    int lastRecordLine = 0;
    bool ended = false;
    bool mayEnd = false;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = lineStart;
        while (lineEnd < text.size() && text[lineEnd] != '\n' && text[lineEnd] != '\r') {
            ++lineEnd;
        }
        const std::string_view line = TrimBlanks(text.substr(lineStart, lineEnd - lineStart));
        // Without a line end after the last line this lands one past the text's size, which ends
        // the loop.
        lineStart = lineEnd + 1;
        if (lineEnd + 1 < text.size() && text[lineEnd] == '\r' && text[lineEnd + 1] == '\n') {
            ++lineStart;  // CR LF ends one line
        }
        // Blank lines count too, so the number in a reason is the line's place in the whole text.
        ++lineNumber;
        if (line.empty()) {
            continue;
        }
        const auto at = [lineNumber](const LineFault& fault) {
            std::vector<std::string> arguments{std::to_string(lineNumber)};
            arguments.insert(arguments.end(), fault.arguments.begin(), fault.arguments.end());
            return LoadFailed(LoadFailure::Damaged, fault.text, std::move(arguments));
        };
        // Whatever follows the end was meant to be read by someone: do not guess what.
        if (ended) {
            return at(LineFault{TextId::RecordTextAfterEnd, {}});
        }
        // Must come before readLine, since store notes this number for a byte beyond the size.
        image.setLine(lineNumber);
        const LineResult read = readLine(line, image);
        if (!read) {
            return at(read.error());
        }
        lastRecordLine = lineNumber;
        ended = *read == LineRead::End;
        // Overwritten by every record, so only the last one decides: data after a count record
        // takes the permission back.
        mayEnd = *read == LineRead::MayEnd;
    }
    if (lastRecordLine == 0) {
        return LoadFailed(LoadFailure::NoData, TextId::FileHoldsNoData);
    }
    // A download cut at a line boundary reads as a whole file but for its end.
    if (!ended && !mayEnd) {
        return LoadFailed(LoadFailure::Damaged, TextId::RecordNoEnd,
                          {std::to_string(lastRecordLine + 1)});
    }
    return image.Finish(buffer);
}

Result<void, LineFault> CheckSum(unsigned found, unsigned expected) {
    // Masking both sides lets callers pass unreduced values: a sum of 0 gives an expected 0x100,
    // which matches a found 00.
    if ((found & 0xFF) == (expected & 0xFF)) {
        return {};
    }
    return Failure{
        LineFault{TextId::RecordChecksum, {HexText(found & 0xFF, 2), HexText(expected & 0xFF, 2)}}};
}

Result<void, LineFault> CheckLength(std::size_t found, std::size_t needed) {
    if (found == needed) {
        return {};
    }
    return Failure{
        LineFault{TextId::RecordLength, {std::to_string(found), std::to_string(needed)}}};
}

std::string HexText(std::uint64_t value, int minDigits) {
    std::string digits;
    do {
        digits.insert(digits.begin(), kHexDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(digits.size()) < minDigits) {
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    }
    return digits;
}

bool HexPairsToBytes(std::string_view digits, std::uint8_t* bytes, std::size_t capacity) {
    if (digits.size() % 2 != 0 || digits.size() / 2 > capacity) {
        return false;
    }
    // A bad digit stops the loop with the pairs before it already written, so bytes may be partly
    // filled after false.
    for (std::size_t i = 0; i < digits.size() / 2; ++i) {
        const int high = kHexValue[static_cast<unsigned char>(digits[2 * i])];
        const int low = kHexValue[static_cast<unsigned char>(digits[2 * i + 1])];
        if (high < 0 || low < 0) {
            return false;
        }
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

void AppendHexByte(std::string& text, unsigned value) {
    text.push_back(kHexDigits[(value >> 4) & 0xF]);
    text.push_back(kHexDigits[value & 0xF]);
}

}  // namespace pellam
