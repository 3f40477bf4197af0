// Raw binary image files: the bytes of the active range in address order, nothing else.
#pragma once

#include <cstdint>
#include <string>

namespace pellam {

// What loading an image file gave.
enum class LoadResult {
    Failed,         // the buffer holds what it held, or what a damaged file's readable part gave
    Loaded,         // the whole file
    ExcessLeftOut,  // the file held more than the active range: its first bytes were loaded
};

// Fills buffer[0, size) with the file's first bytes and 0xFF after a shorter file's end; bytes
// beyond size are left out. Failed, with the buffer untouched, when the file cannot be read.
LoadResult ReadBinaryFile(const std::string& name, std::uint8_t* buffer, int size);

// Replaces the file as a whole with buffer[0, size), or leaves it as it was and returns false.
bool WriteBinaryFile(const std::string& name, const std::uint8_t* buffer, int size);

}  // namespace pellam
