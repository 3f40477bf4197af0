// The attached programmers, found by probing every device path of every model.
#pragma once

#include <string>
#include <vector>

#include "link/driver.h"
#include "link/programmer_model.h"

namespace pellam {

class DeviceList {
public:
    void Clear();
    // The units of each model by device number, models in their listed order; returns count().
    int Enumerate(ProgrammerDriver& driver);

    std::string NameAt(int index) const;  // UTF-8
    std::string PathAt(int index) const;
    const ProgrammerModel* ModelAt(int index) const;  // nullptr when out of range

    int count() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        std::string name;
        std::string path;
        const ProgrammerModel* model;
    };

    const Entry* EntryAt(int index) const;

    std::vector<Entry> entries_;
};

}  // namespace pellam
