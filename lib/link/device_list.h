// The attached programmers, found by probing every device path of both models.
#pragma once

#include <array>
#include <string>

#include "link/driver.h"

namespace pellam {

// Fixed to int so that a value of no known model (-1 for no entry) can be held and refused.
enum ProgrammerModel : int { kBrask10 = 0, kBrask20 = 1 };

class clDevName {
public:
    static constexpr int kCapacity = 20;  // ten device numbers of each model

    clDevName() { Clear(); }

    void Clear();
    // BRASK-10 units by device number, then BRASK-20 units; returns Count.
    int Enumerate(ProgrammerDriver& driver);

    std::string NameAt(int index) const;  // UTF-8
    std::string PathAt(int index) const;
    int ModelAt(int index) const;  // -1 when out of range

    int Count = 0;

private:
    bool IsValidIndex(int index) const { return index >= 0 && index < Count; }
    void Add(std::string name, std::string path, ProgrammerModel model);

    std::array<std::string, kCapacity> DisplayNames;
    std::array<int, kCapacity> Models{};
    std::array<std::string, kCapacity> DevicePaths;
};

}  // namespace pellam
