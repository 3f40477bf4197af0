#include "data/binary_file.h"

#include <algorithm>
#include <optional>

#include "data/data_buffer.h"
#include "data/file_io.h"

namespace pellam {

bool ReadBinaryFile(const std::string& name, std::uint8_t* buffer, int size) {
    const std::size_t activeSize = static_cast<std::size_t>(std::max(size, 0));
    const std::optional<std::string> contents = ReadFileContents(name, activeSize);
    if (!contents) {
        return false;
    }
    std::fill(buffer, buffer + activeSize, kErasedByte);
    std::copy(contents->begin(), contents->end(), buffer);
    return true;
}

bool WriteBinaryFile(const std::string& name, const std::uint8_t* buffer, int size) {
    const std::size_t activeSize = static_cast<std::size_t>(std::max(size, 0));
    return WriteFileAtomically(name,
                               std::string_view(reinterpret_cast<const char*>(buffer), activeSize));
}

}  // namespace pellam
