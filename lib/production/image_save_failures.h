// The chip images the simulated bench could not save while a round ran. The bench says so on the
// thread whose connection closed, and each unit of a round runs on its own thread, so every
// failure is told as its own unit's.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pellam {

class ImageSaveFailures {
public:
    // On the thread whose connection closed: the reason the system gave.
    void Add(const std::string& error);
    // The failures on the calling thread so far, taken out.
    std::vector<std::string> TakeOwn();

private:
    std::mutex mutex_;
    std::map<std::thread::id, std::vector<std::string>> errors_;
};

}  // namespace pellam
