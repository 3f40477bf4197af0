// What the readers of the text formats share: one record on each line, and an image that is taken
// only when every line has read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/load_result.h"
#include "ui/text_ids.h"

namespace pellam {

// Why one line is damaged: a text of the table and its arguments after the line number.
struct LineFault {
    TextId text;
    std::vector<std::string> arguments;
};

// The image the records of one text give, built beside the buffer it may replace.
class RecordImage {
public:
    RecordImage(const std::uint8_t* buffer, int size);

    // The line the next records come from, for the reasons.
    void setLine(int line) { line_ = line; }

    // Stores count bytes from address on. Fails when one of them already had another value:
    // records that overlap may repeat a byte, never change it, since which one was meant? Bytes
    // at or beyond the size are noted, not stored.
    Result<void, LineFault> store(std::int64_t address, const std::uint8_t* data, int count);

    // BeyondRange when a byte lay at or beyond the size, NoData when no record gave a byte, else
    // the image copied into buffer[0, size).
    LoadResult Finish(std::uint8_t* buffer) const;

private:
    std::vector<std::uint8_t> image_;
    std::vector<std::uint8_t> named_;  // 1 for the bytes a record has given a value
    bool anyData_ = false;
    int line_ = 0;
    int beyondLine_ = 0;  // the first line with a byte beyond the size, 0 for none
    std::int64_t beyondAddress_ = 0;
};

enum class LineRead {
    Next,    // more records must follow
    MayEnd,  // the text may end after this record (an S-record count)
    End,     // the end record: only blank lines may follow
};
using LineResult = Result<LineRead, LineFault>;

// Reads text into buffer[0, size) line by line: readLine gets every line that is not blank, with
// the blanks around it trimmed, until it says End or fails. A UTF-8 byte order mark at the start
// and a Ctrl-Z at the end, which editors on other systems add, are set aside. Lines end in LF,
// CR LF or CR. Damaged when a line is, when anything but blank lines follows the end record, or
// when the text ends where it may not (cut short); NoData when there is no record at all; else
// what the image's finish says. The buffer is untouched unless the image loaded.
LoadResult ReadRecordLines(
    std::string_view text, std::uint8_t* buffer, int size,
    const std::function<LineResult(std::string_view line, RecordImage& image)>& readLine);

// The record's checksum byte against the one its other bytes need: a fault when they differ.
Result<void, LineFault> CheckSum(unsigned found, unsigned expected);

// The length of a line against the one its byte count needs: a fault when they differ.
Result<void, LineFault> CheckLength(std::size_t found, std::size_t needed);

// The value in upper-case hexadecimal digits, at least minDigits of them: HexText(0x100, 4) is
// "0100".
std::string HexText(std::uint64_t value, int minDigits);

// The hexadecimal digit pairs of digits (either letter case) as bytes; false when their number is
// odd, they are more than bytes holds, or a character is no hexadecimal digit.
bool HexPairsToBytes(std::string_view digits, std::uint8_t* bytes, std::size_t capacity);

// Appends value as two upper-case hexadecimal digits.
void AppendHexByte(std::string& text, unsigned value);

}  // namespace pellam
