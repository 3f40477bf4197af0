// Intel HEX image files: records 00, 01 and 02 written; 00, 01, 02 and 04 honoured on reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellam {

// The first n characters of text (n at most 7) as one hexadecimal number, either letter case,
// leading blanks skipped; nothing when text is shorter or they are not a hexadecimal number.
std::optional<int> ParseHexField(std::string_view text, int n);

// The first size bytes of buffer as Intel HEX text: upper case, CR LF line ends, 16 bytes per
// data record, no record crossing 64 KiB, a segment record before each further 64 KiB, and the
// end record.
std::string FormatIntelHex(const std::uint8_t* buffer, int size);

// Stores the data records of text into buffer[0, size), leaving bytes no record names as they
// were. False when a record is damaged (wrong checksum, too short, not hexadecimal) or names data
// at or beyond size; the bytes of every readable record are stored all the same.
bool ParseIntelHex(std::string_view text, std::uint8_t* buffer, int size);

// File forms of the two above. Reading fails also when the file cannot be read; writing replaces
// the file as a whole or not at all.
bool ReadIntelHex(const std::string& name, std::uint8_t* buffer, int size);
bool WriteIntelHex(const std::string& name, const std::uint8_t* buffer, int size);

}  // namespace pellam
