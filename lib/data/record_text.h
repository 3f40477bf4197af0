// What the readers of the text formats share: one record on each line, and an image that is taken
// only when every line has read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/load_result.h"

namespace pellam {

// The image the records of one text give, built beside the buffer it may replace.
class RecordImage {
public:
    RecordImage(const std::uint8_t* buffer, int size);

    // Stores count bytes from address on. False when one of them already had another value:
    // records that overlap may repeat a byte, never change it, since which one was meant? Bytes
    // at or beyond the size are noted, not stored.
    bool store(std::int64_t address, const std::uint8_t* data, int count);

    // BeyondRange when a byte lay at or beyond the size, NoData when no record gave a byte, else
    // Loaded with the image copied into buffer[0, size).
    LoadResult finish(std::uint8_t* buffer) const;

private:
    std::vector<std::uint8_t> image_;
    std::vector<std::uint8_t> named_;  // 1 for the bytes a record has given a value
    bool anyData_ = false;
    bool beyondRange_ = false;
};

enum class LineRead { Next, End, Damaged };

// Reads text into buffer[0, size) line by line: readLine gets every line that is not blank, with
// the blanks around it trimmed, until it says End or Damaged. A UTF-8 byte order mark at the start
// and a Ctrl-Z at the end, which editors on other systems add, are set aside. Lines end in LF,
// CR LF or CR. Failed when a line is damaged, else what the image's finish says; the buffer is
// untouched unless Loaded.
LoadResult ReadRecordLines(
    std::string_view text, std::uint8_t* buffer, int size,
    const std::function<LineRead(std::string_view line, RecordImage& image)>& readLine);

// The hexadecimal digit pairs of digits (either letter case) as bytes; false when their number is
// odd, they are more than bytes holds, or a character is no hexadecimal digit.
bool HexPairsToBytes(std::string_view digits, std::uint8_t* bytes, std::size_t capacity);

// Appends value as two upper-case hexadecimal digits.
void AppendHexByte(std::string& text, unsigned value);

}  // namespace pellam
