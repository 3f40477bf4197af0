// The maker's kernel driver on Windows.
#pragma once

#include "link/driver.h"

namespace pellam {

struct Win32Api;  // link/win32_api.h

// The system's own functions, the default.
const Win32Api& SystemWin32Api();

class Win32Driver final : public ProgrammerDriver {
public:
    // Every Windows call goes through `api`, which must outlive the driver.
    explicit Win32Driver(const Win32Api& api = SystemWin32Api()) : api_(api) {}

    DeviceHandle Open(const std::string& path) override;
    void Close(DeviceHandle handle) override;
    bool Control(DeviceHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
                 std::span<std::uint8_t> out) override;
    int Write(DeviceHandle handle, std::span<const std::uint8_t> bytes) override;
    int Read(DeviceHandle handle, std::span<std::uint8_t> bytes) override;

private:
    const Win32Api& api_;
};

}  // namespace pellam
