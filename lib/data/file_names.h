// File names as the program handles them: UTF-8 text, split by this system's separators.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pellam {

// Characters that end a folder name in a path on this system.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "\\:";
inline constexpr char kPreferredSeparator = '\\';
#else
inline constexpr std::string_view kPathSeparators = "/";
inline constexpr char kPreferredSeparator = '/';
#endif

// The extension from the last "." after the last separator, dot included; empty if none.
std::string_view FileExtension(std::string_view name);

// A UTF-8 name as a path the file streams accept, so non-ASCII names open on Windows too.
std::filesystem::path Utf8Path(const std::string& name);
// And back: a path's name as UTF-8 text (a path's string() would convert it, or throw, on Windows).
std::string Utf8Name(const std::filesystem::path& path);

}  // namespace pellam
