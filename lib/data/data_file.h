// Choosing the file format: by extension when loading, by the save dialog's file type when saving.
#pragma once

#include <cstdint>
#include <string>

#include "data/binary_file.h"

namespace pellam {

// The save dialog's file types (its filter index).
inline constexpr int kIntelHexFileType = 1;
inline constexpr int kBinaryFileType = 2;

// ".hex" in any letter case reads Intel HEX; any other extension, or none, reads binary. Only a
// regular file is read: a pipe or a device fails before any read, since reading one could wait
// for ever or never end.
LoadResult LoadDataFile(const std::string& name, std::uint8_t* buffer, int size);

// kBinaryFileType writes binary; any other type Intel HEX, whatever the name's extension.
bool SaveDataFile(const std::string& name, int fileType, const std::uint8_t* buffer, int size);

}  // namespace pellam
