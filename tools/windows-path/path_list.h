// Edits of a Windows PATH value, a list of folders separated by ';': one entry added or removed,
// every other character of the list kept as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pellam::windows_path {

// Whether two entries name the same folder as Windows reads them: letters in either case, with or
// without trailing backslashes, with or without surrounding double quotes.
bool same_folder(std::wstring_view a, std::wstring_view b);

// The list with `folder` as its last entry; nothing when an entry names it already.
std::optional<std::wstring> with_entry(std::wstring_view list, std::wstring_view folder);

// The list without the last entry that names `folder` and one separator beside it; nothing when
// no entry names it.
std::optional<std::wstring> without_entry(std::wstring_view list, std::wstring_view folder);

}  // namespace pellam::windows_path
