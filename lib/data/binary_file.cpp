#include "data/binary_file.h"

#include <algorithm>
#include <optional>

#include "data/data_buffer.h"
#include "data/file_io.h"

namespace pellam {

LoadResult ReadBinaryFile(const std::string& name, std::uint8_t* buffer, int size) {
    const std::size_t activeSize = static_cast<std::size_t>(std::max(size, 0));
    // One byte more than fits tells a longer file from one of exactly the chip's size.
    const Result<std::string> contents = ReadFileContents(name, activeSize + 1);
    if (!contents) {
        return LoadResult::Failed;
    }
    if (contents->empty()) {
        return LoadResult::NoData;  // writing it would only erase the chip
    }
    const std::size_t used = std::min(contents->size(), activeSize);
    std::fill(buffer, buffer + activeSize, kErasedByte);
    std::copy_n(contents->begin(), used, buffer);
    return contents->size() > activeSize ? LoadResult::ExcessLeftOut : LoadResult::Loaded;
}

Result<void> WriteBinaryFile(const std::string& name, const std::uint8_t* buffer, int size) {
    const std::size_t activeSize = static_cast<std::size_t>(std::max(size, 0));
    return WriteFileAtomically(name,
                               std::string_view(reinterpret_cast<const char*>(buffer), activeSize));
}

}  // namespace pellam
