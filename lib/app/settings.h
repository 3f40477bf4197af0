// The user's choices kept from one run to the next in the INI file beside the executable.
#pragma once

#include <string>

#include "catalogue/catalogue.h"

namespace pellam {

struct SettingsValues {
    int chipRow = kDefaultChipRow;
    bool applyChipRow = false;  // DevIndex, or its default, names a chip row to apply
    int bitLenMode = 1;         // 0 "8Bit", 1 "16Bit"
    int voltageRow = -1;        // -1: no supply voltage chosen
    bool editLock = false;
    std::string startupFileName;  // only ever read from the file
};

// The executable's path with its extension replaced by ".ini" (appended when it has none).
std::string SettingsPathForExecutable(const std::string& executablePath);

// The values to apply, in the order of the fields, each by its key's rules. `current` holds
// what the controls show now and supplies what a key leaves unchanged (a DevIndex outside the
// chip list, a BitLenMode other than 0 or 1, a missing Voltage). A FileName without a folder
// names a file in executableFolder. A file that cannot be read counts as empty.
SettingsValues LoadSettings(const std::string& iniPath, const std::string& executableFolder,
                            const SettingsValues& current);

// Writes DevIndex, BitLenMode, Voltage and EditLock, in this order, leaving every other line of
// the file alone. False when the file could not be read or replaced; it is then unchanged.
bool SaveSettings(const std::string& iniPath, const SettingsValues& values);

}  // namespace pellam
