// Reads the same settings files with the Windows profile functions and with the program's own
// reader, and fails on any difference the table does not name as intended; then saves the
// program's keys into files as Windows programs write them and checks that the profile functions
// still read every key. Run it with a Japanese locale (under wine: LC_ALL=ja_JP.UTF-8), so that
// the ANSI code page is 932 as on a Japanese Windows.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ini_file.h"
#include "app/settings.h"
#include "data/file_io.h"
#include "utf16_bytes.h"

namespace {

using pellam::Utf16;

// Two tables of file contents drive two passes, and each case gets its own numbered file in the
// current directory. In the read pass both readers' answers are brought to optional UTF-8 strings,
// so one comparison serves text and integers alike. In the write pass the file is saved over once
// and then read back through Windows alone. A failed case is printed and remembered while the rest
// still run, and the exit code is 0 when both passes succeed. The code page is checked before any
// file is written, because the expected values depend on it.
constexpr char kSection[] = "Default";

// One UTF-16 unit per input byte is enough room, since UTF-8 needs at least one byte for each
// unit: a three-byte kana becomes one unit, a four-byte character two. The second resize cuts the
// buffer to the count really written; empty text gives a count of 0 and so an empty string.
std::wstring Wide(std::string_view text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    wide.data(), static_cast<int>(wide.size())));
    return wide;
}

// Three bytes per unit is the most UTF-8 can need: a unit outside a surrogate pair takes up to
// three, and a pair takes four for its two units. The length is passed explicitly, so no
// terminator is counted in the result.
std::string Utf8(std::wstring_view wide) {
    std::string text(wide.size() * 3, '\0');
    text.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                    text.data(), static_cast<int>(text.size()), nullptr, nullptr));
    return text;
}

// A value as ASCII, so that it reads the same on any console.
std::string Shown(const std::optional<std::string>& value) {
    // Printed without quotes, so that a missing key cannot be taken for an empty value, which
    // prints as a pair of quotes.
    if (!value) {
        return "(missing)";
    }
    std::string shown = "\"";
    for (const char c : *value) {
        // Where char is signed, a byte such as 0x83 would be negative, fail the range test below
        // for the wrong reason and print as FFFFFF83.
        const auto byte = static_cast<unsigned char>(c);
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        shown += byte >= 0x20 && byte < 0x7F ? std::string(1, c) : std::string(escaped);
    }
    return shown + "\"";
}

std::optional<std::string> WindowsString(const std::string& path, const char* section,
                                         const char* key) {
    // The profile function returns this default when the key is absent. The leading control
    // character keeps it apart from the values in the tables, and an empty value still comes back
    // as empty rather than missing.
    constexpr wchar_t kMissing[] = L"\x1Fmissing";
    std::wstring value(2048, L'\0');
    const DWORD length =
        GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), kMissing, value.data(),
                                 static_cast<DWORD>(value.size()), Wide(path).c_str());
    // Cut before comparing: the buffer is 2048 characters of mostly zeros, and the comparison
    // below counts them all. A longer value would arrive truncated.
    value.resize(length);
    if (value == kMissing) {
        return std::nullopt;
    }
    return Utf8(value);
}

// The default handed to Windows for an absent integer. A file that really held -7777 would read as
// missing, so no case may use it.
constexpr int kNoInteger = -7777;

// The API returns an unsigned number; the cast brings back negative values, so that -1 in a file
// is -1 here and the marker compares equal to itself.
std::optional<int> WindowsInteger(const std::string& path, const char* key) {
    const auto value = static_cast<int>(GetPrivateProfileIntW(
        Wide(kSection).c_str(), Wide(key).c_str(), kNoInteger, Wide(path).c_str()));
    return value == kNoInteger ? std::nullopt : std::optional<int>(value);
}

std::optional<std::string> AsText(const std::optional<int>& value) {
    return value ? std::optional<std::string>(std::to_string(*value)) : std::nullopt;
}

// The profile functions look for a bare file name in the Windows folder, not in the current one,
// so they must be given a full path. The current folder has to fit in MAX_PATH.
std::string FolderPath(const char* name) {
    std::wstring folder(MAX_PATH, L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return Utf8(folder) + "\\" + name;
}

enum class Kind { String, Integer };

struct ReadCase {
    const char* name;
    // The raw bytes of the file. A std::string keeps its length, which matters because UTF-16 text
    // is full of zero bytes.
    std::string file;
    const char* key;
    Kind kind = Kind::String;
    // Where we read otherwise than Windows on purpose: why. The check then wants the difference.
    const char* difference = nullptr;
};

// Voltage stands only under [Other]. Asking for it in Default shows whether a reader stops at the
// next heading, for each kind of line end.
const std::string kCrLf =
    "[Default]\r\nDevIndex=12\r\nFileName=image.hex\r\n\r\n[Other]\r\nVoltage=3\r\n";
const std::string kLf = "[Default]\nDevIndex=12\nFileName=image.hex\n\n[Other]\nVoltage=3\n";
const std::string kCr = "[Default]\rDevIndex=12\rFileName=image.hex\r\r[Other]\rVoltage=3\r";

// Rows without a difference demand equal answers. In the row with 0x5C as second byte, that byte
// alone would be a backslash, so a reader has to take the pair as one character.
std::vector<ReadCase> ReadCases() {
    const std::u16string unicode = u"; 設定\r\n[Default]\r\nDevIndex=7\r\nFileName=データ.hex\r\n";
    const std::string bom = "\xEF\xBB\xBF";
    return {
        {"CR LF", kCrLf, "DevIndex"},
        {"CR LF", kCrLf, "FileName"},
        {"CR LF, key of another section", kCrLf, "Voltage"},
        {"LF", kLf, "DevIndex"},
        {"LF", kLf, "FileName"},
        {"LF, key of another section", kLf, "Voltage"},
        {"lone CR", kCr, "DevIndex"},
        {"lone CR", kCr, "FileName"},
        {"lone CR, key of another section", kCr, "Voltage"},
        {"lone CR amid LF", "[Default]\rDevIndex=5\n", "DevIndex"},
        {"UTF-16LE with BOM", Utf16(unicode), "DevIndex"},
        {"UTF-16LE with BOM", Utf16(unicode), "FileName"},
        {"UTF-16BE with BOM", Utf16(unicode, true), "DevIndex"},
        {"UTF-16BE with BOM", Utf16(unicode, true), "FileName"},
        {"UTF-8 with BOM", bom + "[Default]\r\nFileName=データ.hex\r\n", "FileName"},
        {"UTF-8 without BOM", "[Default]\r\nFileName=データ.hex\r\n", "FileName", Kind::String,
         "a value in UTF-8 is read as UTF-8; Windows reads a file without BOM in its ANSI code "
         "page"},
        {"code page 932", "[Default]\r\nFileName=\x83\x66\x81\x5B\x83\x5E.hex\r\n", "FileName"},
        {"code page 932, 0x5C second byte", "[Default]\r\nFileName=\x95\x5C\x8E\xA6.bin\r\n",
         "FileName"},
        {"code page 932, half-width katakana, quoted",
         "[Default]\r\nFileName=\"\xB2\xD2\xB0\xBC\xDE.bin\"\r\n", "FileName"},
        {"code page 932, undefined pair", "[Default]\r\nFileName=\x85\x40.bin\r\n", "FileName"},
        {"code page 932, undefined single bytes", "[Default]\r\nFileName=\x80\xA0\xFD.bin\r\n",
         "FileName", Kind::String,
         "they read as U+30FB as in the dump column; Windows makes them U+0080 and "
         "private-use characters"},
        {"blanks", "[Default]\r\n  DevIndex \t=  7  \r\nFileName = \"my image.hex\" \r\n",
         "DevIndex"},
        {"blanks", "[Default]\r\n  DevIndex \t=  7  \r\nFileName = \"my image.hex\" \r\n",
         "FileName"},
        {"letter case", "[dEFAULT]\r\ndevindex=3\r\nFILENAME=a.hex\r\n", "DevIndex"},
        {"letter case", "[dEFAULT]\r\ndevindex=3\r\nFILENAME=a.hex\r\n", "FileName"},
        {"empty value", "[Default]\r\nFileName=\r\n", "FileName"},
        {"integer, 0x", "[Default]\r\nDevIndex=0x0A\r\n", "DevIndex", Kind::Integer},
        {"integer, negative", "[Default]\r\nVoltage=-1\r\n", "Voltage", Kind::Integer},
        {"integer, $", "[Default]\r\nDevIndex=$1C\r\n", "DevIndex", Kind::Integer,
         "\"$\" marks a hexadecimal integer as the settings have always allowed; Windows reads 0"},
        {"integer, no number", "[Default]\r\nEditLock=yes\r\n", "EditLock", Kind::Integer,
         "a value that is no number counts as missing; Windows reads 0"},
    };
}

struct WriteCase {
    const char* name;
    std::string file;
    // Null when the key is absent, both before and after the save.
    const char* fileName;  // as Windows reads it before and after the save
    const char* otherKey;  // [Other] Key, likewise
};

std::vector<WriteCase> WriteCases() {
    const std::u16string notepad =
        u"; 設定\r\n[Default]\r\nFileName=データ.hex\r\nDevIndex=7\r\n\r\n[Other]\r\nKey=値\r\n";
    // There is no line break after the last value, so a section added at the end has to start on a
    // line of its own or it would spoil Key.
    const std::u16string noSection = u"[Other]\r\nKey=値";
    return {
        {"UTF-16LE with BOM", Utf16(notepad), "データ.hex", "値"},
        {"UTF-16LE with BOM, no section Default", Utf16(noSection), nullptr, "値"},
        {"UTF-16BE with BOM", Utf16(notepad, true), "データ.hex", "値"},
        {"lone CR", "[Default]\rFileName=a.hex\rDevIndex=7\r[Other]\rKey=b\r", "a.hex", "b"},
        {"code page 932",
         "[Default]\r\nFileName=\x83\x66\x81\x5B\x83\x5E.hex\r\n[Other]\r\nKey=\x92\x6C",
         "データ.hex", "値"},
    };
}

bool CheckReads() {
    bool passed = true;
    int number = 0;
    for (const ReadCase& c : ReadCases()) {
        const std::string path = FolderPath(("read-" + std::to_string(++number) + ".ini").c_str());
        if (!pellam::WriteFileAtomically(path, c.file)) {
            std::printf("FAIL %s: cannot write %s\n", c.name, path.c_str());
            passed = false;
            continue;
        }
        // A file that does not load counts as a missing key on our side, and so differs wherever
        // Windows finds a value.
        const pellam::Result<pellam::IniFile> file = pellam::IniFile::Load(path);
        std::optional<std::string> windows;
        std::optional<std::string> ours;
        if (c.kind == Kind::String) {
            windows = WindowsString(path, kSection, c.key);
            ours = file ? file->ReadString(kSection, c.key) : std::nullopt;
        } else {
            windows = AsText(WindowsInteger(path, c.key));
            ours = AsText(file ? file->ReadInteger(kSection, c.key) : std::nullopt);
        }
        const bool same = windows == ours;
        // Passes when equality is what the row asks for. For DevIndex=$1C Windows gives 0 and ours
        // 28: same is false, a difference is named, so the case is ok. Should the two ever agree
        // there, the row fails and its reason must go.
        const bool expected = same == (c.difference == nullptr);
        std::printf("%s %s, %s: Windows %s, ours %s%s%s\n", expected ? "ok  " : "FAIL", c.name,
                    c.key, Shown(windows).c_str(), Shown(ours).c_str(),
                    c.difference ? "; differs on purpose: " : "", c.difference ? c.difference : "");
        passed = passed && expected;
    }
    return passed;
}

bool CheckWrites() {
    // These differ from what the files hold, so a save that changes nothing is noticed: DevIndex
    // is 7 in several files and must become 12. The zero must be written out too, not left out as
    // a default. No file name is set, since FileName has to survive.
    pellam::SettingsValues values;
    values.chipRow = 12;
    values.bitLenMode = 0;
    values.voltageRow = 3;
    values.editLock = true;
    bool passed = true;
    int number = 0;
    for (const WriteCase& c : WriteCases()) {
        const std::string path = FolderPath(("write-" + std::to_string(++number) + ".ini").c_str());
        // The save is tried only once the original contents are on disk.
        if (!pellam::WriteFileAtomically(path, c.file) || !pellam::SaveSettings(path, values)) {
            std::printf("FAIL %s: the settings were not saved in %s\n", c.name, path.c_str());
            passed = false;
            continue;
        }
        struct Expected {
            const char* section;
            const char* key;
            std::optional<std::string> value;
        };
        // The first four keys come from the values saved, the last two must have outlived the save
        // in the file's own encoding. A null file name is turned into a missing value by hand,
        // because a std::string may not be built from null.
        const Expected keys[] = {
            {kSection, "DevIndex", "12"},
            {kSection, "BitLenMode", "0"},
            {kSection, "Voltage", "3"},
            {kSection, "EditLock", "1"},
            {kSection, "FileName",
             c.fileName ? std::optional<std::string>(c.fileName) : std::nullopt},
            {"Other", "Key", c.otherKey},
        };
        for (const Expected& key : keys) {
            const std::optional<std::string> windows = WindowsString(path, key.section, key.key);
            const bool same = windows == key.value;
            std::printf("%s %s, saved, then %s read by Windows: %s, wanted %s\n",
                        same ? "ok  " : "FAIL", c.name, key.key, Shown(windows).c_str(),
                        Shown(key.value).c_str());
            passed = passed && same;
        }
    }
    return passed;
}

}  // namespace

int main() {
    if (GetACP() != 932) {
        std::printf("FAIL the ANSI code page is %u, not 932: run with a Japanese locale\n",
                    GetACP());
        return 1;
    }
    // Both results are taken before they are combined; joined directly with &&, a failed read pass
    // would skip the write pass.
    const bool reads = CheckReads();
    const bool writes = CheckWrites();
    std::printf("%s\n", reads && writes ? "profile check passed" : "profile check FAILED");
    return reads && writes ? 0 : 1;
}
