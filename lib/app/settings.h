// The user's choices kept from one run to the next in the INI file beside the executable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "catalogue/catalogue.h"

namespace pellam {

struct SettingsValues {
    int chipRow = kDefaultChipRow;
    bool applyChipRow = false;  // DevIndex, or its default, names a chip row to apply
    int bitLenMode = 1;         // 0 "8Bit", 1 "16Bit"
    int voltageRow = -1;        // -1: no supply voltage chosen
    bool editLock = false;
    std::string startupFileName;  // only ever read from the file
    // The programmer chosen, by its name in the list; empty when none was. Files without the
    // key leave it empty, and an empty name is not written, so an unplugged unit is kept.
    std::string programmerName;
    // Where the window was left, its frame's top left corner and its height (its width is the
    // design's): Left, Top and Height, kept only when all three are there.
    struct WindowPlace {
        int left;
        int top;
        int height;
    };
    std::optional<WindowPlace> windowPlace;
};

// The executable's path with its extension replaced by ".ini" (appended when it has none).
std::string SettingsPathForExecutable(const std::string& executablePath);

// The values to apply, in the order of the fields, each by its key's rules. `current` holds
// what the controls show now and supplies what a key leaves unchanged (a DevIndex outside the
// chip list, a BitLenMode other than 0 or 1, a missing Voltage). A FileName without a folder
// names a file in executableFolder. A file that cannot be read counts as empty.
SettingsValues LoadSettings(const std::string& iniPath, const std::string& executableFolder,
                            const SettingsValues& current);

// Writes DevIndex, BitLenMode, Voltage, EditLock, Programmer, Left, Top and Height, in this order,
// leaving every other line of the file alone. When the file cannot be read or replaced it is left
// unchanged and the result says why, in the system's words.
Result<void> SaveSettings(const std::string& iniPath, const SettingsValues& values);

// The language of the window and its messages.
enum class Language { Japanese, English };

// "ja" or "en", in any letter case; nothing for any other name.
std::optional<Language> LanguageNamed(std::string_view name);

// The Language key: only ever read, like FileName, so that a line written by hand stays and a
// language chosen for one run on the command line is not kept. Nothing when the key is missing,
// names no language, or the file cannot be read.
std::optional<Language> LoadLanguageSetting(const std::string& iniPath);

// The command line's choice, else the settings', else the system's: Japanese for a "ja" locale
// ("ja", "ja_JP", "ja_JP.UTF-8"), English for any other.
Language ChooseLanguage(std::optional<Language> commandLine, std::optional<Language> setting,
                        std::string_view systemLocaleName);

}  // namespace pellam
