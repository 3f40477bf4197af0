/*
 * Carries out the driver interface through a table of Windows functions and turns their results
 * into kInvalidHandle, false or -1 on failure. The driver keeps no record of open handles: the
 * caller holds each one and must give it to Close. Calls block until they are done, as the device
 * is not opened for overlapped use.
 */
#include "link/win32_driver.h"

#include <algorithm>

#include "link/win32_api.h"

namespace pellam {
namespace {

HANDLE ToWin32(DeviceHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

const Win32Api& SystemWin32Api() {
    static const Win32Api api{&::CreateFileA, &::CloseHandle, &::DeviceIoControl, &::ReadFile,
                              &::WriteFile};
    return api;
}

DeviceHandle Win32Driver::Open(const std::string& path) {
    // Sharing only reads makes a second open with write access fail while this handle is open.
    HANDLE handle = api_.CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return kInvalidHandle;
    }
    return reinterpret_cast<DeviceHandle>(handle);
}

void Win32Driver::Close(DeviceHandle handle) {
    if (handle != kInvalidHandle) {
        api_.CloseHandle(ToWin32(handle));
    }
}

bool Win32Driver::Control(DeviceHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
                          std::span<std::uint8_t> out) {
    if (handle == kInvalidHandle) {
        return false;
    }
    DWORD returned = 0;
    // Without an OVERLAPPED, DeviceIoControl needs `returned` to point somewhere even when no
    // output is expected. The const_cast is there because its input parameter is not const.
    const bool done =
        api_.DeviceIoControl(ToWin32(handle), code,
                             in.empty() ? nullptr : const_cast<std::uint8_t*>(in.data()),
                             static_cast<DWORD>(in.size()), out.empty() ? nullptr : out.data(),
                             static_cast<DWORD>(out.size()), &returned, nullptr) != FALSE;
    // A count beyond the buffer would put the start of the fill below past its end.
    if (!done || returned > out.size()) {
        return false;
    }
    // A buffered request may return only the name's own bytes: the name ends there.
    if (code == IOCTL_GET_NAME) {
        // With an 8-byte buffer and 5 bytes returned, bytes 5 to 7 become zero.
        std::fill(out.begin() + returned, out.end(), std::uint8_t{0});
        return true;
    }
    // An answer that fills only part of a word leaves the rest as it was, not as the unit said.
    return returned == out.size();
}

int Win32Driver::Write(DeviceHandle handle, std::span<const std::uint8_t> bytes) {
    DWORD written = 0;
    if (handle == kInvalidHandle ||
        !api_.WriteFile(ToWin32(handle), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                        nullptr)) {
        return -1;
    }
    // A short write is not a failure here; the caller has to compare the count.
    return static_cast<int>(written);
}

int Win32Driver::Read(DeviceHandle handle, std::span<std::uint8_t> bytes) {
    DWORD received = 0;
    if (handle == kInvalidHandle ||
        !api_.ReadFile(ToWin32(handle), bytes.data(), static_cast<DWORD>(bytes.size()), &received,
                       nullptr)) {
        return -1;
    }
    return static_cast<int>(received);
}

}  // namespace pellam
