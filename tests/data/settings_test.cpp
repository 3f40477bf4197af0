/*
 * Runs the loading and saving of the ini file against real files in a temporary folder. A test
 * typically writes the file's bytes, loads them with LoadSettings and compares the values, then
 * saves and compares the bytes again. The third argument of LoadSettings holds the values in use
 * before the read, which are kept, for instance, when Voltage is missing or no number. Saved text
 * is compared byte for byte, because a save must keep the file's encoding, line ends and foreign
 * lines.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "temp_folder.h"
#include "utf16_bytes.h"

namespace pellam {
namespace {

TEST(Settings, FirstStartUsesDefaultsAndWritesTheFourKeys) {
    TempFolder folder;
    const std::string ini = folder.Path("pellam.ini");
    const SettingsValues values = LoadSettings(ini, "/opt/pellam/", SettingsValues{});
    EXPECT_EQ(values.chipRow, 1);
    EXPECT_EQ(values.bitLenMode, 1);
    EXPECT_EQ(values.voltageRow, -1);
    EXPECT_FALSE(values.editLock);
    EXPECT_EQ(values.startupFileName, "");

    ASSERT_TRUE(SaveSettings(ini, values));
    // With no window place set, the save writes just these four lines, and a new file gets CR LF
    // line ends.
    EXPECT_EQ(folder.ReadFile("pellam.ini"),
              "[Default]\r\nDevIndex=1\r\nBitLenMode=1\r\nVoltage=-1\r\nEditLock=0\r\n");
}

TEST(Settings, KeysReadByTheirRules) {
    struct Case {
        std::string lines;
        // Decimal, 0x and $ forms are read: 0x0A is 10 and $1C is 28. A number outside the list,
        // such as -1 or kChipTypeCount, leaves the row as it was.
        int chipRow;
        int bitLenMode;
        // A number out of range and text that is no number part ways here: 7 gives -1, while x
        // keeps the current row 2.
        int voltageRow;
        bool editLock;
        // A bare name is placed in the folder given to LoadSettings, with its quotes removed. A
        // name that holds a slash stays as written, so sub/image.hex is not joined to the folder.
        const char* startupFileName;
    };
    // The controls show chip row 1, 16Bit and voltage row 2 before the file is read.
    const Case cases[] = {
        {"DevIndex=-1", 1, 1, 2, false, ""},
        {"DevIndex=0x0A", 10, 1, 2, false, ""},
        {"DevIndex=$1C", 28, 1, 2, false, ""},
        {"DevIndex=" + std::to_string(kChipTypeCount), 1, 1, 2, false, ""},  // one past the list
        {"DevIndex = 5 ", 5, 1, 2, false, ""},
        {"DevIndex=five", 1, 1, 2, false, ""},
        {"DevIndex=0x", 1, 1, 2, false, ""},
        {"BitLenMode=2", 1, 1, 2, false, ""},
        {"BitLenMode=0", 1, 0, 2, false, ""},
        {"Voltage=7", 1, 1, -1, false, ""},
        {"Voltage=3", 1, 1, 3, false, ""},
        {"Voltage=-1", 1, 1, -1, false, ""},
        {"Voltage=x", 1, 1, 2, false, ""},
        {"EditLock=2", 1, 1, 2, true, ""},
        {"EditLock=yes", 1, 1, 2, false, ""},
        {"EditLock=0", 1, 1, 2, false, ""},
        {"FileName=image.hex", 1, 1, 2, false, "/opt/pellam/image.hex"},
        {"FileName=\"my image.hex\"", 1, 1, 2, false, "/opt/pellam/my image.hex"},
        {"FileName=sub/image.hex", 1, 1, 2, false, "sub/image.hex"},
        {"FileName=/data/image.bin", 1, 1, 2, false, "/data/image.bin"},
        {"FileName=", 1, 1, 2, false, ""},
        {"devindex=3\nEDITLOCK=1", 3, 1, 2, true, ""},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        folder.WriteFile("pellam.ini", std::string("[default]\n") + c.lines + "\n[Other]\n");
        SettingsValues current;
        // Row 2 differs from the default -1, so a kept value can be told from a reset one.
        current.voltageRow = 2;
        const SettingsValues values =
            LoadSettings(folder.Path("pellam.ini"), "/opt/pellam", current);
        EXPECT_EQ(values.chipRow, c.chipRow);
        EXPECT_EQ(values.bitLenMode, c.bitLenMode);
        EXPECT_EQ(values.voltageRow, c.voltageRow);
        EXPECT_EQ(values.editLock, c.editLock);
        EXPECT_EQ(values.startupFileName, c.startupFileName);
    }
}

TEST(Settings, KeysOutsideTheSectionAreNotRead) {
    TempFolder folder;
    // DevIndex=4 stands before any heading and DevIndex=5 in [Other]. The semicolon makes the
    // [Default] heading a comment, so Voltage=1 still belongs to [Other] and the defaults come
    // back.
    folder.WriteFile("pellam.ini", "DevIndex=4\n[Other]\nDevIndex=5\n;[Default]\nVoltage=1\n");
    const SettingsValues values = LoadSettings(folder.Path("pellam.ini"), "/opt", {});
    EXPECT_EQ(values.chipRow, 1);
    EXPECT_EQ(values.voltageRow, -1);
}

TEST(Settings, SavingChangesOnlyTheProgramsKeyLines) {
    TempFolder folder;
    folder.WriteFile("pellam.ini",
                     "; written by hand\n"
                     "[Other]\n"
                     "DevIndex=20\n"
                     "\n"
                     "[DEFAULT]\n"
                     "FileName=image.hex\n"
                     "  devindex = 7\n"
                     "Owner=lab 3\n"
                     "\n"
                     "[Last]\n"
                     "Key=value");
    SettingsValues values;
    values.chipRow = 12;
    values.bitLenMode = 0;
    values.voltageRow = 3;
    values.editLock = true;
    ASSERT_TRUE(SaveSettings(folder.Path("pellam.ini"), values));
    // The old DevIndex line is replaced where it stood, losing its indent and blanks. Keys the
    // section lacked go after its last filled line, before the blank line that parts it from
    // [Last]. DevIndex=20 in [Other], Owner and FileName are not touched, and LF stays the line
    // end.
    EXPECT_EQ(folder.ReadFile("pellam.ini"),
              "; written by hand\n"
              "[Other]\n"
              "DevIndex=20\n"
              "\n"
              "[DEFAULT]\n"
              "FileName=image.hex\n"
              "DevIndex=12\n"
              "Owner=lab 3\n"
              "BitLenMode=0\n"
              "Voltage=3\n"
              "EditLock=1\n"
              "\n"
              "[Last]\n"
              "Key=value");

    const SettingsValues reread = LoadSettings(folder.Path("pellam.ini"), "/opt", {});
    EXPECT_EQ(reread.chipRow, 12);
    EXPECT_EQ(reread.bitLenMode, 0);
    EXPECT_EQ(reread.voltageRow, 3);
    EXPECT_TRUE(reread.editLock);
    EXPECT_EQ(reread.startupFileName, "/opt/image.hex");
}

// The window's place is kept beside the design's keys, and taken only whole.
TEST(Settings, WindowPlaceIsKeptAndReadOnlyWhole) {
    TempFolder folder;
    const std::string ini = folder.Path("pellam.ini");
    SettingsValues values;
    values.windowPlace = SettingsValues::WindowPlace{-20, 35, 300};
    ASSERT_TRUE(SaveSettings(ini, values));
    EXPECT_EQ(folder.ReadFile("pellam.ini"),
              "[Default]\r\nDevIndex=1\r\nBitLenMode=1\r\nVoltage=-1\r\nEditLock=0\r\n"
              "Left=-20\r\nTop=35\r\nHeight=300\r\n");
    const SettingsValues reread = LoadSettings(ini, "/opt", {});
    ASSERT_TRUE(reread.windowPlace);
    EXPECT_EQ(reread.windowPlace->left, -20);
    EXPECT_EQ(reread.windowPlace->top, 35);
    EXPECT_EQ(reread.windowPlace->height, 300);

    // The first text lacks Height, the second has a Top that is no number; either is enough to
    // drop the whole place.
    for (const char* partial :
         {"[Default]\nLeft=1\nTop=2\n", "[Default]\nLeft=1\nTop=x\nHeight=3\n"}) {
        folder.WriteFile("pellam.ini", partial);
        // The values passed in carry a whole place of their own, and the result is still empty:
        // the place does not fall back to the current one, nor is it mixed with it.
        EXPECT_FALSE(LoadSettings(ini, "/opt", reread).windowPlace) << partial;
    }
}

TEST(Settings, SectionAddedAfterALastLineWithoutLineEnd) {
    TempFolder folder;
    // The byte order mark has to stay first, and Key=value needs a line end before the new
    // heading, or the heading would run into it.
    folder.WriteFile("pellam.ini", "\xEF\xBB\xBF[Other]\r\nKey=value");
    ASSERT_TRUE(SaveSettings(folder.Path("pellam.ini"), SettingsValues{}));
    EXPECT_EQ(folder.ReadFile("pellam.ini"),
              "\xEF\xBB\xBF[Other]\r\nKey=value\r\n"
              "[Default]\r\nDevIndex=1\r\nBitLenMode=1\r\nVoltage=-1\r\nEditLock=0\r\n");
}

// Bare carriage returns and unclosed headings, as hand editing leaves them: whatever the file
// held, the values saved are the values read at the next start, and FileName reads as before.
TEST(Settings, OddLineEndsStillTakeTheSavedValues) {
    const char* const files[] = {
        "[Default\r",
        "[Default",
        "[Default]\r",
        "[Default\rDevIndex=7\r",
        "\r",
        "[Default]\n\r",
        "[Default]\nFileName=\"a.hex\"\r",
    };
    // All four values differ from the defaults and from the DevIndex=7 above, so a key that was
    // not read back shows.
    SettingsValues saved;
    saved.chipRow = 12;
    saved.bitLenMode = 0;
    saved.voltageRow = 2;
    saved.editLock = true;
    TempFolder folder;
    for (const char* file : files) {
        SCOPED_TRACE(testing::PrintToString(std::string(file)));
        folder.WriteFile("pellam.ini", file);
        // Taken before the save: what an odd text gives for FileName is not laid down here, just
        // that saving does not change it.
        const SettingsValues atStart = LoadSettings(folder.Path("pellam.ini"), "/opt", {});
        ASSERT_TRUE(SaveSettings(folder.Path("pellam.ini"), saved));
        const SettingsValues read = LoadSettings(folder.Path("pellam.ini"), "/opt", {});
        EXPECT_EQ(read.startupFileName, atStart.startupFileName);
        EXPECT_EQ(read.chipRow, 12);
        EXPECT_EQ(read.bitLenMode, 0);
        EXPECT_EQ(read.voltageRow, 2);
        EXPECT_TRUE(read.editLock);
    }
}

// As Windows programs on a Japanese system write them: the name reads as it was meant.
TEST(Settings, FileNameNotInUtf8IsReadAsCodePage932) {
    struct Case {
        // Raw bytes as they stand in the file: 83 66 is a pair for one character, B2 a half-width
        // character by itself. The last case is valid UTF-8 and must not be mistaken for code page
        // 932.
        const char* value;
        const char* startupFileName;
    };
    const Case cases[] = {
        {"\x83\x66\x81\x5B\x83\x5E.hex", "/opt/データ.hex"},
        // 0x5C, the backslash, as the second byte of a pair: no folder in the name.
        {"\x95\x5C\x8E\xA6.bin", "/opt/表示.bin"},
        {"\"\xB2\xD2\xB0\xBC\xDE.bin\"", "/opt/ｲﾒｰｼﾞ.bin"},
        {"データ.hex", "/opt/データ.hex"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startupFileName);
        folder.WriteFile("pellam.ini", std::string("[Default]\r\nFileName=") + c.value + "\r\n");
        EXPECT_EQ(LoadSettings(folder.Path("pellam.ini"), "/opt", {}).startupFileName,
                  c.startupFileName);
    }
}

// Notepad's "Unicode" (and its big-endian kin): read, and written back in the same encoding.
TEST(Settings, Utf16FileIsReadAndSavedInUtf16) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        TempFolder folder;
        folder.WriteFile("pellam.ini", Utf16(u"; 設定\r\n[Default]\r\nDevIndex=12\r\n"
                                             u"FileName=データ.hex\r\nVoltage=2\r\n[Other]\r\n",
                                             bigEndian));
        const SettingsValues values = LoadSettings(folder.Path("pellam.ini"), "/opt", {});
        EXPECT_EQ(values.chipRow, 12);
        EXPECT_EQ(values.voltageRow, 2);
        EXPECT_EQ(values.startupFileName, "/opt/データ.hex");

        // Carries the joined name /opt/データ.hex, while the FileName line in the file must keep its
        // bare name.
        SettingsValues saved = values;
        saved.chipRow = 3;
        saved.editLock = true;
        ASSERT_TRUE(SaveSettings(folder.Path("pellam.ini"), saved));
        // DevIndex and Voltage stay in their places, and the two missing keys come at the end of
        // the section, ahead of [Other].
        EXPECT_EQ(folder.ReadFile("pellam.ini"),
                  Utf16(u"; 設定\r\n[Default]\r\nDevIndex=3\r\nFileName=データ.hex\r\n"
                        u"Voltage=2\r\nBitLenMode=1\r\nEditLock=1\r\n[Other]\r\n",
                        bigEndian));
    }
}

// Broken UTF-16 still loses nothing: a lone surrogate stays, an odd last byte gets a zero beside
// it, and the section added after them is UTF-16 too.
TEST(Settings, BrokenUtf16KeepsItsUnits) {
    TempFolder folder;
    // The x between the surrogates is no hex digit and so ends the first escape. The added A is a
    // single byte, half a unit, which makes the length odd.
    const std::string broken = Utf16(u"[Other]\r\nKey=\xD800x\xDC00") + "A";
    folder.WriteFile("pellam.ini", broken);
    ASSERT_TRUE(SaveSettings(folder.Path("pellam.ini"), SettingsValues{}));
    // The zero completes the A to a whole unit, and the CR LF then closes that line. The substr(2)
    // drops the byte order mark that Utf16 puts first, as this text follows on in the middle of
    // the file.
    EXPECT_EQ(folder.ReadFile("pellam.ini"),
              broken + std::string(1, '\0') +
                  Utf16(u"\r\n[Default]\r\nDevIndex=1\r\nBitLenMode=1\r\nVoltage=-1\r\n"
                        u"EditLock=0\r\n")
                      .substr(2));
}

// A carriage return alone ends a line, as the line ends of old Macs and some editors leave them.
TEST(Settings, LoneCarriageReturnEndsALine) {
    TempFolder folder;
    folder.WriteFile("pellam.ini", "[Default]\rDevIndex=5\rFileName=a.hex\rVoltage=2\r[Other]\r");
    const SettingsValues values = LoadSettings(folder.Path("pellam.ini"), "/opt", {});
    EXPECT_EQ(values.chipRow, 5);
    EXPECT_EQ(values.voltageRow, 2);
    EXPECT_EQ(values.startupFileName, "/opt/a.hex");

    ASSERT_TRUE(SaveSettings(folder.Path("pellam.ini"), values));
    // The two added keys take the file's own bare carriage return as their line end and go before
    // [Other].
    EXPECT_EQ(folder.ReadFile("pellam.ini"),
              "[Default]\rDevIndex=5\rFileName=a.hex\rVoltage=2\rBitLenMode=1\rEditLock=0\r"
              "[Other]\r");
}

TEST(Settings, GarbageFileGivesDefaultsAndKeepsItsBytes) {
    TempFolder folder;
    std::string garbage = "\x01\x02\xFF\xFE\x00[Default\x00=\x7F\n\x80\x81==\r\r\n";
    garbage.append(std::string("\0\0binary\0", 9));
    folder.WriteFile("pellam.ini", garbage);
    SettingsValues current;
    current.voltageRow = 1;
    const SettingsValues values = LoadSettings(folder.Path("pellam.ini"), "/opt", current);
    EXPECT_EQ(values.chipRow, 1);
    EXPECT_EQ(values.bitLenMode, 1);
    EXPECT_EQ(values.voltageRow, 1);
    EXPECT_FALSE(values.editLock);

    ASSERT_TRUE(SaveSettings(folder.Path("pellam.ini"), values));
    const std::string saved = folder.ReadFile("pellam.ini");
    EXPECT_EQ(saved.substr(0, garbage.size()), garbage);
    // Loaded over the defaults, where the row is -1, so the 1 can come from nowhere but the saved
    // file.
    EXPECT_EQ(LoadSettings(folder.Path("pellam.ini"), "/opt", {}).voltageRow, 1);
}

// The reason is the system's, for the window to tell when it closes.
TEST(Settings, FailedSaveLeavesTheFileAndSaysWhy) {
    TempFolder folder;
    folder.WriteFile("plain.txt", "old");
    // Three ways to fail: a path through a plain file, a folder that does not exist, and a folder
    // in the ini file's place. Each must give the reason of its own errno value, not a general
    // one.
    const Result<void> underFile = SaveSettings(folder.Path("plain.txt/pellam.ini"), {});
    ASSERT_FALSE(underFile);
    EXPECT_EQ(underFile.error().reason, SystemError(ENOTDIR).reason);
    const Result<void> gone = SaveSettings(folder.Path("gone/pellam.ini"), {});
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().reason, SystemError(ENOENT).reason);
    std::filesystem::create_directory(folder.Path("pellam.ini"));
    const Result<void> isFolder = SaveSettings(folder.Path("pellam.ini"), SettingsValues{});
    ASSERT_FALSE(isFolder);
    EXPECT_EQ(isFolder.error().reason, SystemError(EISDIR).reason);
    // A failed save leaves nothing behind, neither a temporary file nor the missing folder, and
    // the folder named pellam.ini stays empty.
    EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"pellam.ini", "plain.txt"}));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path("pellam.ini")));
}

// Just the last extension of the last path part is replaced. The dot in the folder v1.2 is not
// taken for one, and pellam.v2.bin keeps its .v2.
TEST(Settings, PathBesideTheExecutable) {
    EXPECT_EQ(SettingsPathForExecutable("/opt/pellam/pellam"), "/opt/pellam/pellam.ini");
    EXPECT_EQ(SettingsPathForExecutable("/opt/pellam/pellam.exe"), "/opt/pellam/pellam.ini");
    EXPECT_EQ(SettingsPathForExecutable("/opt/v1.2/pellam"), "/opt/v1.2/pellam.ini");
    EXPECT_EQ(SettingsPathForExecutable("/opt/pellam/pellam.v2.bin"), "/opt/pellam/pellam.v2.ini");
}

// Only read: a line written by hand stays through a save, and no save adds one.
TEST(Settings, LanguageIsReadAndKept) {
    struct Case {
        const char* lines;
        // An absent file or key, an empty value and an unknown language all give nullopt. Case and
        // the blanks around key and value do not matter.
        std::optional<Language> language;
    };
    const Case cases[] = {
        {"Voltage=-1", std::nullopt},
        {"Language=en", Language::English},
        {"language = JA ", Language::Japanese},
        {"Language=fr", std::nullopt},
        {"Language=", std::nullopt},
    };
    TempFolder folder;
    const std::string ini = folder.Path("pellam.ini");
    EXPECT_EQ(LoadLanguageSetting(ini), std::nullopt) << "no file";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string text = std::string("[Default]\r\n") + c.lines + "\r\n";
        folder.WriteFile("pellam.ini", text);
        EXPECT_EQ(LoadLanguageSetting(ini), c.language);
        ASSERT_TRUE(SaveSettings(ini, SettingsValues{}));
        // The text written by hand must lead the saved file as it was, with missing keys added
        // after it. The Voltage=-1 line fits this too, as the defaults save the same value.
        EXPECT_TRUE(folder.ReadFile("pellam.ini").starts_with(text));
    }
}

}  // namespace
}  // namespace pellam
