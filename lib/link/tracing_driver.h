// Records every driver call on one line, for tests and for users' --trace files:
//   open <path> ok|fail
//   close
//   ioctl <code> in=<word> ok|fail          (code: 6 hex digits, word: 4)
//   ioctl <code> out=<word or 8 bytes> ok|fail
//   write <n> -> <written>|fail : <bytes>
//   read <n> -> <received>|fail : <bytes>   (no " : <bytes>" when nothing arrived)
// Bytes are two hex digits separated by blanks; past the first 16 they are cut and marked "...".
#pragma once

#include <mutex>
#include <ostream>

#include "link/driver.h"

namespace pellam {

class TracingDriver final : public ProgrammerDriver {
public:
    TracingDriver(ProgrammerDriver& inner, std::ostream& out) : inner_(inner), out_(out) {}

    DeviceHandle Open(const std::string& path) override;
    void Close(DeviceHandle handle) override;
    bool Control(DeviceHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
                 std::span<std::uint8_t> out) override;
    int Write(DeviceHandle handle, std::span<const std::uint8_t> bytes) override;
    int Read(DeviceHandle handle, std::span<std::uint8_t> bytes) override;

private:
    void Line(const std::string& text);

    ProgrammerDriver& inner_;
    std::ostream& out_;
    std::mutex mutex_;  // gang programming traces several units into one file
};

}  // namespace pellam
