/*
 * Splits extensions off names and converts between UTF-8 text and paths.
 */
#include "data/file_names.h"

namespace pellam {

// A dot in a folder name does not count: "v1.2/image" has no extension, while ".bin" is all
// extension.
std::string_view FileExtension(std::string_view name) {
    const std::size_t lastSeparator = name.find_last_of(kPathSeparators);
    const std::size_t fileStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < fileStart) {
        return {};
    }
    return name.substr(dot);
}

// The char8_t string makes the path constructor read the bytes as UTF-8.
std::filesystem::path Utf8Path(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8Name(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace pellam
