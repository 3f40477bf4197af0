#include "data/data_file.h"

#include <algorithm>
#include <cctype>

#include "data/file_names.h"
#include "data/intel_hex.h"

namespace pellam {

bool IsIntelHexName(const std::string& name) {
    const std::string_view extension = FileExtension(name);
    constexpr std::string_view kHex = ".hex";
    return extension.size() == kHex.size() &&
           std::equal(extension.begin(), extension.end(), kHex.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

LoadResult LoadDataFile(const std::string& name, std::uint8_t* buffer, int size) {
    if (IsIntelHexName(name)) {
        return ReadIntelHex(name, buffer, size);
    }
    return ReadBinaryFile(name, buffer, size);
}

Result<void> SaveDataFile(const std::string& name, const std::uint8_t* buffer, int size) {
    return IsIntelHexName(name) ? WriteIntelHex(name, buffer, size)
                                : WriteBinaryFile(name, buffer, size);
}

}  // namespace pellam
