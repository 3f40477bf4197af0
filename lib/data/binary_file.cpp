/*
 * Moves raw bytes between a file and the chip buffer. ReadBinaryFile chains ReadBinaryContents and
 * BinaryImage, so the buffer is touched only once the file has been read. Negative sizes count as
 * 0 throughout.
 */
#include "data/binary_file.h"

#include <algorithm>
#include <utility>

#include "data/data_buffer.h"
#include "data/file_io.h"

namespace pellam {

LoadResult BinaryImage(std::string_view contents, std::uint8_t* buffer, int size) {
    const std::size_t activeSize = static_cast<std::size_t>(std::max(size, 0));
    if (contents.empty()) {
        return LoadFailed(LoadFailure::NoData, TextId::FileHoldsNoData);  // would only erase
    }
    const std::size_t used = std::min(contents.size(), activeSize);
    // The whole range is erased first, then overwritten, so no old bytes survive behind a short
    // file: two bytes 12 34 into size 4 give 12 34 FF FF. The contents must therefore not lie in
    // the buffer itself.
    std::fill(buffer, buffer + activeSize, kErasedByte);
    std::copy_n(contents.begin(), used, buffer);
    return contents.size() > activeSize ? LoadedImage::ExcessLeftOut : LoadedImage::Whole;
}

Result<std::string, LoadError> ReadBinaryContents(const std::string& name, int size) {
    // One byte more than fits tells a longer file from one of exactly the chip's size.
    Result<std::string> contents =
        ReadFileContents(name, static_cast<std::size_t>(std::max(size, 0)) + 1);
    if (!contents) {
        return LoadFailed(LoadFailure::Unreadable, TextId::FileCannotBeRead,
                          {contents.error().reason});
    }
    return std::move(contents).value();
}

LoadResult ReadBinaryFile(const std::string& name, std::uint8_t* buffer, int size) {
    const Result<std::string, LoadError> contents = ReadBinaryContents(name, size);
    if (!contents) {
        return Failure{contents.error()};
    }
    // The extra byte ReadBinaryContents may deliver makes BinaryImage report ExcessLeftOut; it is
    // not copied.
    return BinaryImage(*contents, buffer, size);
}

Result<void> WriteBinaryFile(const std::string& name, const std::uint8_t* buffer, int size) {
    const std::size_t activeSize = static_cast<std::size_t>(std::max(size, 0));
    // Trailing 0xFF bytes are written too, so the file has exactly the active size.
    return WriteFileAtomically(name,
                               std::string_view(reinterpret_cast<const char*>(buffer), activeSize));
}

}  // namespace pellam
