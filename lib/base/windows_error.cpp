/*
 * Asks Windows for the message of an error code, trims it and converts it from UTF-16 to UTF-8,
 * falling back to the bare number when there is no text.
 */
#include "base/windows_error.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace pellam {

Error WindowsError(unsigned long code) {
    // Stays null if FormatMessageW fails, which the next steps allow for; on success the system
    // allocates the buffer and LocalFree must release it.
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = text ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) {
        wide.pop_back();
    }
    // Also keeps a zero length from WideCharToMultiByte, which treats it as an error.
    if (wide.empty()) {
        return Error{"Windows error " + std::to_string(code)};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string reason(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), reason.data(), size,
                        nullptr, nullptr);
    return Error{reason};
}

}  // namespace pellam
