// Intel HEX image files: records 00, 01 and 02 written; 00, 01, 02 and 04 honoured on reading,
// 03 and 05 (a program's start) passed over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "data/load_result.h"

namespace pellam {

// The first size bytes of buffer as Intel HEX text: upper case, CR LF line ends, 16 bytes per
// data record, no record crossing 64 KiB, a segment record before each further 64 KiB, and the
// end record.
std::string FormatIntelHex(const std::uint8_t* buffer, int size);

// Stores the data records of text into buffer[0, size), leaving bytes no record names as they
// were, and only when the whole text reads as an image. Every line up to the end record must be
// one record, perhaps between blanks, or blank, and only blank lines may follow it; a UTF-8 byte
// order mark at the start and a Ctrl-Z at the end are set aside. Damaged when a line is anything
// else, a record is damaged (wrong checksum, wrong length, not hexadecimal, a type beyond 05, data
// running past the end of its segment) or gives a byte two different values, or the end record
// is missing (the file may be cut short); BeyondRange when data lies at or beyond size, NoData
// when there is no data byte at all. The reason names the line.
LoadResult ParseIntelHex(std::string_view text, std::uint8_t* buffer, int size);

// File forms of the two above. Reading fails also when the file cannot be read; writing replaces
// the file as a whole or not at all.
LoadResult ReadIntelHex(const std::string& name, std::uint8_t* buffer, int size);
Result<void> WriteIntelHex(const std::string& name, const std::uint8_t* buffer, int size);

}  // namespace pellam
