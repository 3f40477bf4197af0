// Raw binary image files: the bytes of the active range in address order, nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "data/load_result.h"

namespace pellam {

// Fills buffer[0, size) with the first bytes of contents and 0xFF after a shorter one's end;
// bytes beyond size are left out (ExcessLeftOut). NoData, with the buffer untouched, when contents
// is empty.
LoadResult BinaryImage(std::string_view contents, std::uint8_t* buffer, int size);

// The same from a file, which may be one byte longer than size is read of it. Unreadable, with
// the buffer untouched, when it cannot be read.
LoadResult ReadBinaryFile(const std::string& name, std::uint8_t* buffer, int size);

// The file's first size + 1 bytes, enough to tell a longer file from one that fits; the reason
// when it cannot be read.
Result<std::string, LoadError> ReadBinaryContents(const std::string& name, int size);

// Replaces the file as a whole with buffer[0, size), or leaves it as it was and returns false.
Result<void> WriteBinaryFile(const std::string& name, const std::uint8_t* buffer, int size);

}  // namespace pellam
