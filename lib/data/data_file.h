// Choosing the file format: by the name's extension, when loading and saving alike, so that a
// file's name always tells how to read it.
#pragma once

#include <cstdint>
#include <string>

#include "data/binary_file.h"

namespace pellam {

// ".hex" in any letter case names Intel HEX; any other extension, or none, binary.
bool IsIntelHexName(const std::string& name);

// Reads the file in the format its name gives into buffer[0, size), which changes only when the
// result is Loaded or ExcessLeftOut. Only a regular file is read: a pipe or a device fails before
// any read, since reading one could wait for ever or never end.
LoadResult LoadDataFile(const std::string& name, std::uint8_t* buffer, int size);

// Writes buffer[0, size) in the format the name gives.
Result<void> SaveDataFile(const std::string& name, const std::uint8_t* buffer, int size);

}  // namespace pellam
