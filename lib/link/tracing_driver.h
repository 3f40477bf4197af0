// Records every driver call on one line, for tests and for users' --trace files:
//   open <path> ok|fail
//   close
//   ioctl <code> in=<word> ok|fail          (code: 6 hex digits, word: 4)
//   ioctl <code> out=<word or 8 bytes> ok|fail
//   write <n> -> <written>|fail : <bytes>
//   read <n> -> <received>|fail : <bytes>   (no " : <bytes>" when nothing arrived)
// Bytes are two hex digits separated by blanks; past the first 16 they are cut and marked "...".
// When units are named, the lines of a unit's handles begin with "<name>: ", so the trace of
// several units at once can be split by unit.
#pragma once

#include <map>
#include <mutex>
#include <ostream>
#include <string>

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

    // The name for each device path whose handles' lines are to carry it, from the next open on.
    void NameUnits(std::map<std::string, std::string> namesByPath);

private:
    void Line(DeviceHandle handle, const std::string& text);
    void Put(const std::string* name, const std::string& text);

    ProgrammerDriver& inner_;
    std::ostream& out_;
    std::mutex mutex_;  // gang programming traces several units into one file
    std::map<std::string, std::string> namesByPath_;
    std::map<DeviceHandle, std::string> namesByHandle_;  // open handles of named paths
};

}  // namespace pellam
