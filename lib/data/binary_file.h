// Raw binary image files: the bytes of the active range in address order, nothing else.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"
#include "data/load_result.h"

namespace pellam {

// Fills buffer[0, size) with the file's first bytes and 0xFF after a shorter file's end; bytes
// beyond size are left out. Failed when the file cannot be read and NoData when it is empty,
// both with the buffer untouched.
LoadResult ReadBinaryFile(const std::string& name, std::uint8_t* buffer, int size);

// Replaces the file as a whole with buffer[0, size), or leaves it as it was and returns false.
Result<void> WriteBinaryFile(const std::string& name, const std::uint8_t* buffer, int size);

}  // namespace pellam
