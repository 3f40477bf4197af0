#include "link/device_list.h"

#include <cstring>

#include "data/code_page_932.h"

namespace pellam {
namespace {

// The unit's own name in UTF-8 (it reports code page 932), or "" when the request fails or the
// name is empty.
std::string QueryUnitName(ProgrammerDriver& driver, DeviceHandle handle) {
    std::array<std::uint8_t, kUnitNameLength + 1> name{};  // the extra byte terminates
    if (!driver.Control(handle, IOCTL_GET_NAME, {}, std::span(name.data(), kUnitNameLength))) {
        return {};
    }
    return Cp932ToUtf8(reinterpret_cast<const char*>(name.data()));
}

}  // namespace

void clDevName::Clear() {
    DisplayNames.fill({});
    Models.fill(0);
    DevicePaths.fill({});
    Count = 0;
}

void clDevName::Add(std::string name, std::string path, ProgrammerModel model) {
    DisplayNames[static_cast<std::size_t>(Count)] = std::move(name);
    DevicePaths[static_cast<std::size_t>(Count)] = std::move(path);
    Models[static_cast<std::size_t>(Count)] = model;
    ++Count;
}

int clDevName::Enumerate(ProgrammerDriver& driver) {
    Clear();
    for (int n = 0; n <= kMaxDeviceNumber; ++n) {
        std::string path = Brask10Path(n);
        DeviceHandle handle = driver.Open(path);
        if (handle != kInvalidHandle) {
            driver.Close(handle);
            Add("BRASK-10-" + std::to_string(n), path, kBrask10);
        }
    }
    for (int n = 0; n <= kMaxDeviceNumber; ++n) {
        std::string path = Brask20Path(n);
        DeviceHandle handle = driver.Open(path);
        if (handle != kInvalidHandle) {
            std::string name = QueryUnitName(driver, handle);
            driver.Close(handle);
            Add(name.empty() ? "BRASK-20-" + std::to_string(n) : name, path, kBrask20);
        }
    }
    return Count;
}

std::string clDevName::NameAt(int index) const {
    return IsValidIndex(index) ? DisplayNames[static_cast<std::size_t>(index)] : std::string();
}

std::string clDevName::PathAt(int index) const {
    return IsValidIndex(index) ? DevicePaths[static_cast<std::size_t>(index)] : std::string();
}

int clDevName::ModelAt(int index) const {
    return IsValidIndex(index) ? Models[static_cast<std::size_t>(index)] : -1;
}

}  // namespace pellam
