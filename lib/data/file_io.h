// Whole-file reads and replace-or-nothing writes, shared by the image files and the settings.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pellam {

// The file's first maxBytes bytes (all of it by default); a failure when it is not a regular
// file, cannot be opened or read, or is too large to hold.
Result<std::string> ReadFileContents(
    const std::string& name, std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// True when something other than a regular file (a folder, a pipe, a device) has the name: a
// pipe or a device can make an open wait for ever. A missing name is no such thing.
bool ExistsButIsNotARegularFile(const std::string& name);

// Replaces the file's contents as a whole: writes a temporary file beside it, checks every write
// and the close, then renames it over the target. On any failure the temporary file is removed,
// an existing target is left as it was and the result says why.
Result<void> WriteFileAtomically(const std::string& name, std::string_view contents);

// The same, with the new file's bytes and its name on the disk before the call returns (the file
// and, on POSIX, its folder flushed; on Windows the rename written through): for a file whose
// older contents must never come back after a power cut, such as the next serial number.
Result<void> WriteFileDurably(const std::string& name, std::string_view contents);

}  // namespace pellam
