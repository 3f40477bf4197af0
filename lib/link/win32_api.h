// The Windows calls the Win32 driver makes, as one table: the system's own by default, so that
// tests can answer them from the simulated bench and run the driver's code under wine.
#pragma once

#include <windows.h>

namespace pellam {

struct Win32Api {
    decltype(&::CreateFileA) CreateFileA;
    decltype(&::CloseHandle) CloseHandle;
    decltype(&::DeviceIoControl) DeviceIoControl;
    decltype(&::ReadFile) ReadFile;
    decltype(&::WriteFile) WriteFile;
};

}  // namespace pellam
