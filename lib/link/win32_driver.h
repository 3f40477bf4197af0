// The maker's kernel driver on Windows.
#pragma once

#include "link/driver.h"

namespace pellam {

class Win32Driver final : public ProgrammerDriver {
public:
    DeviceHandle Open(const std::string& path) override;
    void Close(DeviceHandle handle) override;
    bool Control(DeviceHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
                 std::span<std::uint8_t> out) override;
    int Write(DeviceHandle handle, std::span<const std::uint8_t> bytes) override;
    int Read(DeviceHandle handle, std::span<std::uint8_t> bytes) override;
};

}  // namespace pellam
