/*
 * Tries each device path of each model, keeps an entry for every one that opens, and answers
 * lookups by position in that list.
 */
#include "link/device_list.h"

namespace pellam {

void DeviceList::Clear() {
    entries_.clear();
}

int DeviceList::Enumerate(ProgrammerDriver& driver) {
    Clear();
    for (const ProgrammerModel* model : ProgrammerModels()) {
        for (int n = 0; n <= kMaxDeviceNumber; ++n) {
            std::string path = model->DevicePath(n);
            DeviceHandle handle = driver.Open(path);
            if (handle != kInvalidHandle) {
                // UnitName gets the open handle, so a model can ask the unit itself; the handle is
                // closed straight afterwards and the entry keeps only the path for a later open.
                std::string name = model->UnitName(driver, handle, n);
                driver.Close(handle);
                entries_.push_back({std::move(name), std::move(path), model});
            }
        }
    }
    return count();
}

const DeviceList::Entry* DeviceList::EntryAt(int index) const {
    // An index of -1 or count() gives nullptr, which the lookups turn into an empty string or
    // nullptr.
    return index >= 0 && index < count() ? &entries_[static_cast<std::size_t>(index)] : nullptr;
}

std::string DeviceList::NameAt(int index) const {
    const Entry* entry = EntryAt(index);
    return entry ? entry->name : std::string();
}

std::string DeviceList::PathAt(int index) const {
    const Entry* entry = EntryAt(index);
    return entry ? entry->path : std::string();
}

const ProgrammerModel* DeviceList::ModelAt(int index) const {
    const Entry* entry = EntryAt(index);
    return entry ? entry->model : nullptr;
}

}  // namespace pellam
