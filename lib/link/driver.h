// The programmer driver as the core sees it: device paths, control requests, byte streams.
// Implemented by the Win32 driver on real hardware, by the simulated bench elsewhere, and
// wrapped by the tracing driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace pellam {

using DeviceHandle = std::intptr_t;
inline constexpr DeviceHandle kInvalidHandle = -1;

enum IoctlCode : std::uint32_t {
    IOCTL_SET_LINES = 0x222000,
    IOCTL_SET_MODE = 0x222008,
    IOCTL_GET_LINES = 0x22200C,
    IOCTL_SET_PARAM_1 = 0x222010,
    IOCTL_SET_PARAM_2 = 0x222014,
    IOCTL_SET_READ_LENGTH = 0x222018,
    IOCTL_SET_VOLTAGE = 0x222054,
    IOCTL_SET_ENABLE = 0x222058,
    IOCTL_SET_PARAM_3 = 0x22205C,
    IOCTL_SET_LINES_20 = 0x222060,
    IOCTL_SET_PARAM_4 = 0x222068,
    IOCTL_SET_MODE_20 = 0x222070,
    IOCTL_GET_NAME = 0x22207C,
};

inline constexpr int kMaxReadLength = 4096;
inline constexpr int kUnitNameLength = 8;
inline constexpr int kMaxDeviceNumber = 9;

// "\\.\TolvUsbDrvDevice%d" and "\\.\TolvUsb2Device%d".
std::string Brask10Path(int deviceNumber);
std::string Brask20Path(int deviceNumber);

class ProgrammerDriver {
public:
    virtual ~ProgrammerDriver() = default;

    // Read/write access, shared read, existing devices only; kInvalidHandle when nothing is there.
    virtual DeviceHandle Open(const std::string& path) = 0;
    virtual void Close(DeviceHandle handle) = 0;
    // An "in" request sends a 2-byte little-endian word and expects no output; an "out" request
    // sends nothing and fills `out` (2 bytes; for IOCTL_GET_NAME 8, zeros after a shorter name).
    virtual bool Control(DeviceHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
                         std::span<std::uint8_t> out) = 0;
    // Shifts the bytes out, first byte first; returns the count written, -1 on failure.
    virtual int Write(DeviceHandle handle, std::span<const std::uint8_t> bytes) = 0;
    // Shifts bytes in (after IOCTL_SET_READ_LENGTH); returns the count received, -1 on failure.
    virtual int Read(DeviceHandle handle, std::span<std::uint8_t> bytes) = 0;
};

}  // namespace pellam
