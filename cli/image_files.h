// The image files pellam-cli reads and writes, in the format their extension names.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "cli_options.h"
#include "data/data_buffer.h"

namespace pellam {

class MessageTexts;

// Fails, with the line to print, when --format names another format than the extension of a
// file written (the output of convert and read) or of a file read whose name gives a record
// format.
Result<void> FormatAgrees(const CliOptions& options);

// Replaces the file as a whole with the chip's bytes of image, or leaves it as it was.
Result<void> SaveImage(const std::string& name, int chipRow, const DataBuffer& image);

// The output file of each unit of a gang read: "out.bin" becomes "out-LINE-A.bin". Characters
// that do not belong in a file name are replaced, and units that share a name get their index
// as well, so no unit's file overwrites another's.
std::vector<std::string> GangOutputNames(const std::string& name,
                                         const std::vector<std::string>& unitNames,
                                         const std::vector<int>& unitIndexes);

}  // namespace pellam
