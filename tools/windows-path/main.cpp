// pellam-path add|remove user|system: puts the folder this program is in on the user's or the
// system's PATH, or takes it off, through the registry: the Path value is read whole at any
// length, exactly one entry is added or removed, its type (REG_EXPAND_SZ or REG_SZ) is kept, and
// Windows is told that the environment changed. A value that cannot be read whole, or written
// exactly, is left as it was.
// Exit codes: 0 changed, 1 nothing to change (already on it, or not on it), 2 wrong arguments,
// 3 the Path value cannot be read, 4 it cannot be written, 5 the new PATH would be too long.
#include "path_list.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int changed = 0;
constexpr int unchanged = 1;
constexpr int bad_arguments = 2;
constexpr int cannot_read = 3;
constexpr int cannot_write = 4;
constexpr int too_long = 5;
// The most an environment variable holds, without its terminating NUL.
constexpr std::size_t longest_path = 32766;

struct Value {
    bool exists = false;
    DWORD type = REG_EXPAND_SZ;
    std::wstring text;
};

// The Path value whole, or nothing when it is not text or holds a NUL before its end (what
// follows one would be lost).
std::optional<Value> read_path(HKEY key) {
    Value value;
    std::vector<BYTE> data(4096);
    for (;;) {
        DWORD size = static_cast<DWORD>(data.size());
        const LSTATUS status = RegQueryValueExW(key, L"Path", nullptr, &value.type, data.data(), &size);
        if (status == ERROR_FILE_NOT_FOUND) {
            value.type = REG_EXPAND_SZ;
            return value;
        }
        if (status == ERROR_MORE_DATA) {
            data.resize(size + 2);
            continue;
        }
        if (status != ERROR_SUCCESS || (value.type != REG_SZ && value.type != REG_EXPAND_SZ) || size % 2 != 0)
            return std::nullopt;
        value.exists = true;
        value.text.assign(reinterpret_cast<const wchar_t*>(data.data()), size / 2);
        while (!value.text.empty() && value.text.back() == L'\0')
            value.text.pop_back();
        if (value.text.find(L'\0') != std::wstring::npos)
            return std::nullopt;
        return value;
    }
}

bool write_path(HKEY key, DWORD type, const std::wstring& text) {
    return RegSetValueExW(key, L"Path", 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// The folder of this program, as it was started.
std::wstring own_folder() {
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return {};
        if (length < name.size()) {
            std::wstring path(name.data(), length);
            const std::size_t slash = path.find_last_of(L"\\/");
            return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
        }
        name.resize(name.size() * 2);
    }
}

int edit(HKEY root, const wchar_t* subkey, bool add, const std::wstring& folder) {
    HKEY key = nullptr;
    const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY;
    const LSTATUS opened = add ? RegCreateKeyExW(root, subkey, 0, nullptr, 0, access, nullptr, &key, nullptr)
                               : RegOpenKeyExW(root, subkey, 0, access, &key);
    if (!add && opened == ERROR_FILE_NOT_FOUND)
        return unchanged;
    if (opened != ERROR_SUCCESS)
        return add ? cannot_write : cannot_read;
    int result = unchanged;
    const std::optional<Value> before = read_path(key);
    if (!before) {
        result = cannot_read;
    } else {
        const std::optional<std::wstring> after = add ? pellam::windows_path::with_entry(before->text, folder)
                                                      : pellam::windows_path::without_entry(before->text, folder);
        if (after && add && after->size() > longest_path) {
            result = too_long;
        } else if (after) {
            result = changed;
            // What was written must read back as it was meant, or the old value goes back.
            const std::optional<Value> written =
                write_path(key, before->type, *after) ? read_path(key) : std::nullopt;
            if (!written || written->text != *after || written->type != before->type) {
                if (before->exists)
                    write_path(key, before->type, before->text);
                else
                    RegDeleteValueW(key, L"Path");
                result = cannot_write;
            }
        }
    }
    RegCloseKey(key);
    if (result == changed)
        SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                            SMTO_ABORTIFHUNG, 5000, nullptr);
    return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return bad_arguments;
    const std::wstring_view action = argv[1];
    const std::wstring_view scope = argv[2];
    if ((action != L"add" && action != L"remove") || (scope != L"user" && scope != L"system"))
        return bad_arguments;
    const std::wstring folder = own_folder();
    if (folder.empty())
        return bad_arguments;
    if (scope == L"user")
        return edit(HKEY_CURRENT_USER, L"Environment", action == L"add", folder);
    return edit(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                action == L"add", folder);
}
