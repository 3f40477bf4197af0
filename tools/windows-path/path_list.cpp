#include "path_list.h"

#include <cstddef>
#include <vector>

namespace pellam::windows_path {

namespace {

std::wstring_view folder_part(std::wstring_view entry) {
    if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
        entry = entry.substr(1, entry.size() - 2);
    while (!entry.empty() && (entry.back() == L'\\' || entry.back() == L'/'))
        entry.remove_suffix(1);
    return entry;
}

wchar_t folded(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

struct Entry {
    std::size_t begin;
    std::size_t end;
};

std::vector<Entry> entries(std::wstring_view list) {
    std::vector<Entry> result;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = list.find(L';', begin);
        if (end == std::wstring_view::npos) {
            result.push_back({begin, list.size()});
            return result;
        }
        result.push_back({begin, end});
        begin = end + 1;
    }
}

}  // namespace

bool same_folder(std::wstring_view a, std::wstring_view b) {
    a = folder_part(a);
    b = folder_part(b);
    if (a.empty() || a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (folded(a[i]) != folded(b[i]))
            return false;
    return true;
}

std::optional<std::wstring> with_entry(std::wstring_view list, std::wstring_view folder) {
    for (const Entry& entry : entries(list))
        if (same_folder(list.substr(entry.begin, entry.end - entry.begin), folder))
            return std::nullopt;
    std::wstring result(list);
    if (result.empty())
        result = folder;
    else if (result.back() == L';')
        // A list that ends with a separator keeps ending with one, and removing the entry again
        // gives back the same text.
        result.append(folder).push_back(L';');
    else
        result.append(L";").append(folder);
    return result;
}

std::optional<std::wstring> without_entry(std::wstring_view list, std::wstring_view folder) {
    const std::vector<Entry> all = entries(list);
    // The last one: the one an install appended, when the user has a copy of it too.
    for (std::size_t i = all.size(); i-- > 0;) {
        const Entry entry = all[i];
        if (!same_folder(list.substr(entry.begin, entry.end - entry.begin), folder))
            continue;
        std::size_t begin = entry.begin;
        std::size_t end = entry.end;
        if (i > 0)
            --begin;  // the separator before it
        else if (end < list.size())
            ++end;  // the first entry: the separator after it
        std::wstring result(list.substr(0, begin));
        result.append(list.substr(end));
        return result;
    }
    return std::nullopt;
}

}  // namespace pellam::windows_path
