// Motorola S-record image files: S0, S1 or S2, S5 and S9 or S8 written; S0 to S3 and S5 to S9
// read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "data/load_result.h"

namespace pellam {

// The first size bytes of buffer as S-record text: an S0 header, data records of 32 bytes (S1
// with 16-bit addresses while the image fits in 64 KiB, S2 with 24-bit ones beyond), an S5 record
// with their number and the end record of the same address length (S9 or S8); upper case, CR LF
// line ends.
std::string FormatSRecord(const std::uint8_t* buffer, int size);

// Stores the data records of text into buffer[0, size), leaving bytes no record names as they
// were, and only when the whole text reads as an image. Every line up to the end record (S7, S8
// or S9) must be one record, perhaps between blanks, or blank, and only blank lines may follow
// it; a text may also end with a count record (S5 or S6) instead. A UTF-8 byte order mark at the
// start and a Ctrl-Z at the end are set aside. S0 is a header and not looked into; an S5 or S6
// count must equal the number of data records before it, in the field's 16 or 24 bits. Damaged
// when a line is anything else, a record is damaged (wrong checksum, wrong length, not
// hexadecimal, S4, a count that disagrees) or gives a byte two different values, or the text
// ends with neither an end nor a count record (it may be cut short); BeyondRange when data lies
// at or beyond size, NoData when there is no data byte at all. The reason names the line.
LoadResult ParseSRecord(std::string_view text, std::uint8_t* buffer, int size);

// File forms of the two above. Reading fails also when the file cannot be read; writing replaces
// the file as a whole or not at all.
LoadResult ReadSRecord(const std::string& name, std::uint8_t* buffer, int size);
Result<void> WriteSRecord(const std::string& name, const std::uint8_t* buffer, int size);

}  // namespace pellam
