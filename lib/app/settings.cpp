/*
 * Turns the INI file's "Default" section into the values the controls take, and writes them back.
 * Loading starts from the caller's current values and lays each key over them, so a missing or odd
 * key does not stop the others. Saving reads the file afresh, changes its lines in memory and
 * replaces the file once at the end. The language has its own path: LanguageNamed turns a name
 * into a language, and ChooseLanguage ranks the possible sources.
 */
#include "app/settings.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "app/ini_file.h"
#include "base/text.h"
#include "data/file_names.h"
#include "link/programmer_model.h"

namespace pellam {

namespace {

constexpr std::string_view kSection = "Default";

// A name without any folder part names a file beside the executable.
std::string StartupFileFromSetting(const std::string& fileName, const std::string& folder) {
    // An empty name has to stay empty: joined to the folder, it would name the folder itself.
    if (fileName.empty() || fileName.find_first_of(kPathSeparators) != std::string::npos ||
        folder.empty()) {
        return fileName;
    }
    // The test above has ruled out an empty folder, which back() could not take.
    const bool endsWithSeparator = kPathSeparators.find(folder.back()) != std::string_view::npos;
    return endsWithSeparator ? folder + fileName : folder + kPreferredSeparator + fileName;
}

}  // namespace

std::string SettingsPathForExecutable(const std::string& executablePath) {
    // The length has to count the dot, since ".ini" brings its own: 4 characters off "tool.exe"
    // leave "tool", giving "tool.ini".
    const std::size_t extensionLength = FileExtension(executablePath).size();
    return executablePath.substr(0, executablePath.size() - extensionLength) + ".ini";
}

SettingsValues LoadSettings(const std::string& iniPath, const std::string& executableFolder,
                            const SettingsValues& current) {
    const Result<IniFile> found = IniFile::Load(iniPath);
    // The read error is dropped here and the keys below take their missing-key rules; SaveSettings
    // instead refuses such a file.
    const IniFile file = found ? *found : IniFile();
    SettingsValues values = current;

    // A row above the list names no chip: ignored like a negative one.
    const int chipRow = file.ReadInteger(kSection, "DevIndex").value_or(kDefaultChipRow);
    // A missing DevIndex has already become the default row, so it is applied. A number outside
    // the list, such as 29, leaves both chipRow and applyChipRow as the caller passed them.
    if (IsValidChipRow(chipRow)) {
        values.chipRow = chipRow;
        values.applyChipRow = true;
    }
    // A missing value becomes 1, not the caller's mode; a number such as 2 keeps the caller's.
    const int bitLenMode = file.ReadInteger(kSection, "BitLenMode").value_or(1);
    if (bitLenMode == 0 || bitLenMode == 1) {
        values.bitLenMode = bitLenMode;
    }
    values.startupFileName = StartupFileFromSetting(
        file.ReadString(kSection, "FileName").value_or(""), executableFolder);
    const int voltageRow = file.ReadInteger(kSection, "Voltage").value_or(current.voltageRow);
    // The test covers the caller's row as well as the file's, so the result is a valid index into
    // kSupplyVoltages or -1.
    const bool knownVoltage =
        voltageRow >= 0 && voltageRow < static_cast<int>(kSupplyVoltages.size());
    values.voltageRow = knownVoltage ? voltageRow : -1;
    values.editLock = file.ReadInteger(kSection, "EditLock").value_or(0) != 0;
    values.programmerName = file.ReadString(kSection, "Programmer").value_or("");
    const std::optional<int> left = file.ReadInteger(kSection, "Left");
    const std::optional<int> top = file.ReadInteger(kSection, "Top");
    const std::optional<int> height = file.ReadInteger(kSection, "Height");
    // The copy of current may hold a place; uncleared, it would be returned for a file that has
    // only Left and Top.
    values.windowPlace.reset();
    if (left && top && height) {
        values.windowPlace = SettingsValues::WindowPlace{*left, *top, *height};
    }
    return values;
}

Result<void> SaveSettings(const std::string& iniPath, const SettingsValues& values) {
    Result<IniFile> found = IniFile::Load(iniPath);
    if (!found) {
        return Failure{found.error()};  // rewriting it would lose what it holds
    }
    IniFile& file = found.value();
    // Nothing reaches the disk before Save. A key the section lacks is added at its end, so the
    // order of these calls is the order of the lines in a new file.
    file.WriteInteger(kSection, "DevIndex", values.chipRow);
    file.WriteInteger(kSection, "BitLenMode", values.bitLenMode);
    file.WriteInteger(kSection, "Voltage", values.voltageRow);
    file.WriteInteger(kSection, "EditLock", values.editLock ? 1 : 0);
    if (!values.programmerName.empty()) {
        file.WriteString(kSection, "Programmer", values.programmerName);
    }
    // Without a place, lines left by an earlier run stay in the file.
    if (values.windowPlace) {
        file.WriteInteger(kSection, "Left", values.windowPlace->left);
        file.WriteInteger(kSection, "Top", values.windowPlace->top);
        file.WriteInteger(kSection, "Height", values.windowPlace->height);
    }
    return file.Save(iniPath);
}

std::optional<Language> LanguageNamed(std::string_view name) {
    const auto named = [name](std::string_view wanted) { return SameIgnoringCase(name, wanted); };
    if (named("ja")) {
        return Language::Japanese;
    }
    if (named("en")) {
        return Language::English;
    }
    return std::nullopt;
}

std::optional<Language> LoadLanguageSetting(const std::string& iniPath) {
    const Result<IniFile> file = IniFile::Load(iniPath);
    if (!file) {
        return std::nullopt;
    }
    const std::optional<std::string> name = file->ReadString(kSection, "Language");
    return name ? LanguageNamed(*name) : std::nullopt;
}

Language ChooseLanguage(std::optional<Language> commandLine, std::optional<Language> setting,
                        std::string_view systemLocaleName) {
    if (commandLine) {
        return *commandLine;
    }
    if (setting) {
        return *setting;
    }
    // The size is tested before the third character is read. That character must be a separator,
    // so "ja-JP" matches but a longer word such as "jam" does not.
    const bool japaneseLocale =
        systemLocaleName.starts_with("ja") &&
        (systemLocaleName.size() == 2 ||
         std::string_view("_-.@").find(systemLocaleName[2]) != std::string_view::npos);
    return japaneseLocale ? Language::Japanese : Language::English;
}

}  // namespace pellam
