// A fresh folder per test for the files it reads and writes; removed with everything in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pellam {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& contents) const;
    std::string ReadFile(const std::string& name) const;
    // Names of the files in the folder, to show that nothing was left behind.
    std::vector<std::string> FileNames() const;

private:
    std::filesystem::path folder_;
};

std::vector<std::uint8_t> RandomBytes(int count, unsigned seed);

}  // namespace pellam
