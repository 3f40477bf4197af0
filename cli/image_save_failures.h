// The chip images the simulated bench could not save while a command ran. The bench says so on
// the thread whose connection closed, and each unit of a gang runs on its own thread, so every
// failure is told as its own unit's.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host_driver.h"

namespace pellam {

class ImageSaveFailures {
public:
    explicit ImageSaveFailures(HostDriver& host);
    ~ImageSaveFailures();
    ImageSaveFailures(const ImageSaveFailures&) = delete;
    ImageSaveFailures& operator=(const ImageSaveFailures&) = delete;

    // The failures on the calling thread so far, taken out: the reasons the system gave.
    std::vector<std::string> TakeOwn();

private:
    HostDriver& host_;
    std::mutex mutex_;
    std::map<std::thread::id, std::vector<std::string>> errors_;
};

}  // namespace pellam
