/*
 * Loads and saves image files in a temporary folder and checks both the result and every trace
 * left behind. Most loads go into a buffer prefilled with 0x55, so a byte that still holds 0x55
 * was not written. A binary load fills the rest of the active range with 0xFF, a record load sets
 * only the addresses its records name, and a failed load must change nothing. Outcome turns a
 * load's result into text for comparison. The save tests read the file back and list the folder,
 * so a leftover temporary file shows up too.
 */
#include "data/data_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "data/binary_file.h"
#include "data/intel_hex.h"
#include "data/srecord.h"
#include "record_lines.h"
#include "temp_folder.h"

namespace pellam {
namespace {

namespace fs = std::filesystem;

TEST(BinaryFiles, ShorterAndLongerFilesFillTheActiveRange) {
    struct Case {
        int fileSize;
        int size;
        std::string outcome;
    };
    // 257 and 256 lie on either side of the limit: one byte too many is reported, though the load
    // still goes through, and an exact fit is not.
    const Case cases[] = {{100, 256, "loaded"},
                          {300, 256, "excess left out"},
                          {257, 256, "excess left out"},
                          {256, 256, "loaded"}};
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileSize);
        const std::vector<std::uint8_t> file = RandomBytes(c.fileSize, 3);
        folder.WriteFile("image.bin", std::string(file.begin(), file.end()));
        // Twice the active range, so a copy or fill that runs past c.size spoils the 0x55 bytes
        // behind it.
        std::vector<std::uint8_t> buffer(512, 0x55);
        EXPECT_EQ(Outcome(ReadBinaryFile(folder.Path("image.bin"), buffer.data(), c.size)),
                  c.outcome);
        // The 100-byte file gives 100 copied bytes and 0xFF from 100 to 255; the 300-byte file
        // gives 256 copied bytes and no fill.
        const int copied = std::min(c.fileSize, c.size);
        EXPECT_TRUE(std::equal(file.begin(), file.begin() + copied, buffer.begin()));
        EXPECT_TRUE(std::all_of(buffer.begin() + copied, buffer.begin() + c.size,
                                [](std::uint8_t byte) { return byte == 0xFF; }));
        EXPECT_TRUE(std::all_of(buffer.begin() + c.size, buffer.end(),
                                [](std::uint8_t byte) { return byte == 0x55; }));
    }
}

TEST(BinaryFiles, SaveReplacesALongerFileWhole) {
    TempFolder folder;
    // Longer than the new image on purpose: overwriting in place without cutting the file would
    // leave 872 old bytes after the 128 new ones.
    folder.WriteFile("image.bin", std::string(1000, 'x'));
    const std::vector<std::uint8_t> image = RandomBytes(128, 5);
    ASSERT_TRUE(WriteBinaryFile(folder.Path("image.bin"), image.data(), 128));
    EXPECT_EQ(folder.ReadFile("image.bin"), std::string(image.begin(), image.end()));
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"image.bin"});
}

// Only regular files are read: a pipe could wait for a writer for ever and a device could never
// end. The pipe here already holds more than a chip, so reading it would not hang this test.
TEST(DataFiles, UnreadableFilesAndNonRegularFilesFailAndLeaveTheBuffer) {
    TempFolder folder;
    fs::create_directory(folder.Path("folder.hex"));
    fs::create_directory(folder.Path("folder.bin"));
    // The link is followed, so it is the kind of its target that counts.
    fs::create_symlink("/dev/null", folder.Path("device.bin"));
    ASSERT_EQ(mkfifo(folder.Path("pipe.bin").c_str(), 0600), 0);
    // Open for both reading and writing, this descriptor counts as the pipe's writer, so opening
    // the pipe elsewhere for reading does not block. O_NONBLOCK keeps the write below from
    // waiting.
    const int pipeEnd = open(folder.Path("pipe.bin").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(pipeEnd, 0);
    const std::string pending(300, 'x');
    ASSERT_EQ(write(pipeEnd, pending.data(), pending.size()), 300);

    struct Case {
        const char* name;
        const char* outcome;
    };
    const Case cases[] = {
        {"missing.hex", "unreadable: cannot be read: No such file or directory"},
        {"missing.bin", "unreadable: cannot be read: No such file or directory"},
        {"folder.hex", "unreadable: cannot be read: Is a directory"},
        {"folder.bin", "unreadable: cannot be read: Is a directory"},
        {"device.bin", "unreadable: cannot be read: not a regular file"},
        {"pipe.bin", "unreadable: cannot be read: not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> buffer(256, 0x55);
        EXPECT_EQ(Outcome(LoadDataFile(folder.Path(c.name), buffer.data(), 256)), c.outcome);
        // A caller may load straight into its current image, which has to survive a failure.
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(256, 0x55));
    }
    // Closed only after the loads, because the pending bytes are lost once no end of the pipe is
    // open.
    close(pipeEnd);
}

TEST(DataFiles, ExtensionChoosesTheReader) {
    // The values index contents and refused below, so all three must keep the same order.
    enum Reader { kBinary, kIntelHex, kSRecord };
    struct Case {
        const char* name;
        Reader reader;
    };
    // Letter case is ignored, and only the last extension of the last path component counts:
    // image.hex.bin and dir.hex/image are binary. A bare ".hex" counts as an extension here,
    // although std::filesystem would report none for it.
    const Case cases[] = {
        {"image.hex", kIntelHex},   {"image.HEX", kIntelHex},   {"image.Hex", kIntelHex},
        {".hex", kIntelHex},        {"image.ihx", kIntelHex},   {"image.IHEX", kIntelHex},
        {"image.h86", kIntelHex},   {"image.mcs", kIntelHex},   {"image.a43", kIntelHex},
        {"image.hex.bin", kBinary}, {"image.hexa", kBinary},    {"image", kBinary},
        {"image.", kBinary},        {"dir.hex/image", kBinary}, {"image.s19", kSRecord},
        {"image.S28", kSRecord},    {"image.s37", kSRecord},    {"image.Srec", kSRecord},
        {"image.MOT", kSRecord},    {"image.s", kSRecord},      {"image.SX", kSRecord},
        {"image.s1", kSRecord},     {"image.s2", kSRecord},     {"image.s3", kSRecord},
        {"image.mhx", kSRecord},    {"image.exo", kSRecord},    {"image.s19.bin", kBinary},
        {"image.s4", kBinary},      {"dir.s19/image", kBinary},
    };
    // All three hold two bytes for address 0: 12 34 as binary, AB CD in both record formats. The
    // first byte thus tells which kind of reader ran.
    const char* const contents[] = {"\x12\x34", ":02000000ABCD86\r\n:00000001FF\r\n",
                                    "S1050000ABCD82\r\nS9030000FC\r\n"};
    // Looked up by the format written, and only when a binary name holds record text, so the
    // kBinary entry is never used.
    const char* const refused[] = {
        "", "record text: the file looks like Intel HEX; to read it as such, give --format hex",
        "record text: the file looks like Motorola S-record; to read it as such, give --format "
        "srec"};
    TempFolder folder;
    // The cases with a folder in their name need these to exist before their file can be written.
    fs::create_directory(folder.Path("dir.hex"));
    fs::create_directory(folder.Path("dir.s19"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file is read as the format its name gives, and as that one only; record text is
        // never read as binary.
        for (const Reader written : {kBinary, kIntelHex, kSRecord}) {
            folder.WriteFile(c.name, contents[written]);
            std::vector<std::uint8_t> buffer(256, 0x55);
            const std::string outcome =
                Outcome(LoadDataFile(folder.Path(c.name), buffer.data(), 256));
            if (c.reader == written) {
                EXPECT_EQ(outcome, "loaded");
                EXPECT_EQ(buffer[0], c.reader == kBinary ? 0x12 : 0xAB);
                // The last byte tells the readers apart as well: the binary one fills up to the
                // end with 0xFF, the record ones leave what their two bytes do not reach.
                EXPECT_EQ(buffer[255], c.reader == kBinary ? 0xFF : 0x55);
            } else {
                // A record reader gives the same error for binary content and for the other record
                // format. Only the binary reader recognises the format and says how to ask for it.
                EXPECT_EQ(outcome, c.reader == kBinary ? refused[written]
                                                       : "damaged: line 1: not a valid record");
                EXPECT_EQ(buffer, std::vector<std::uint8_t>(256, 0x55));
            }
        }
    }
}

// Record text under a name that reads as binary would go onto the chip as text: refused, however
// long the file, unless the format is named, which reads any name as what it is.
TEST(DataFiles, RecordTextUnderABinaryNameIsReadOnlyAsTheFormatNamed) {
    const std::vector<std::uint8_t> image = RandomBytes(131072, 21);
    struct Case {
        const char* name;
        std::string contents;
        const char* format;  // as --format names it, or none
        std::string outcome;
    };
    const Case cases[] = {
        {"image.txt", FormatIntelHex(image.data(), 256), nullptr,
         "record text: the file looks like Intel HEX; to read it as such, give --format hex"},
        {"image.txt", FormatIntelHex(image.data(), 256), "hex", "loaded"},
        {"image.bin", FormatSRecord(image.data(), 256), nullptr,
         "record text: the file looks like Motorola S-record; to read it as such, give --format "
         "srec"},
        {"image.dat", FormatSRecord(image.data(), 256), "SREC", "loaded"},
        // Only the start of a longer file is looked at, and its last line may be cut anywhere.
        {"large", FormatIntelHex(image.data(), 131072), nullptr,
         "record text: the file looks like Intel HEX; to read it as such, give --format hex"},
        {"cut.bin", FormatIntelHex(image.data(), 256).substr(0, 100), "hex",
         "damaged: line 3: 10 characters where its byte count needs 43"},
        {"image.txt", FormatIntelHex(image.data(), 256), "bin", "excess left out"},
        // Text that is not all records, or records of both kinds, is binary.
        {"notes.txt", ":10000000 is how a record starts\r\n", nullptr, "loaded"},
        {"mixed.bin", ":02000000ABCD86\r\nS1050000ABCD82\r\n", nullptr, "loaded"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + (c.format ? c.format : "its name gives"));
        folder.WriteFile(c.name, c.contents);
        std::vector<std::uint8_t> buffer(256, 0x55);
        // A null format leaves the choice to the file's name; a named one overrides the name and
        // lifts the refusal of record text.
        const LoadResult result = LoadDataFile(folder.Path(c.name), buffer.data(), 256,
                                               c.format ? FormatNamed(c.format) : nullptr);
        EXPECT_EQ(Outcome(result), c.outcome);
        // Only a load by a named record format gives the image back. The cases loaded without a
        // format are text, and their own characters end up in the buffer.
        if (c.outcome == "loaded" && c.format != nullptr) {
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), image.begin()));
        }
    }
    // The window cannot name a format, so it says what name reads the file as such.
    folder.WriteFile("image.txt", FormatSRecord(image.data(), 256));
    std::vector<std::uint8_t> buffer(256, 0x55);
    const LoadResult refused = LoadDataFile(folder.Path("image.txt"), buffer.data(), 256);
    ASSERT_FALSE(refused);
    // The same error can be worded with either advice: the table above expects --format, while
    // Extension names a file extension instead.
    EXPECT_EQ(LoadReasonText(refused.error(), MessageTexts(false), ReadAsAdvice::Extension),
              "the file looks like Motorola S-record; to read it as such, give it the extension "
              ".s19");
}

// The name tells the format on saving as on loading, so what is saved reads back as it was, and
// a file never holds one format under the other's name.
TEST(DataFiles, ExtensionChoosesTheWriterSoEveryFileReadsBack) {
    // Indexes written below, so the order must match there.
    enum Writer { kBinary, kIntelHex, kSRecord };
    struct Case {
        const char* name;
        Writer writer;
    };
    const Case cases[] = {
        {"image.hex", kIntelHex}, {"image.HEX", kIntelHex}, {"image.bin", kBinary},
        {"image", kBinary},       {"image.dat", kBinary},   {"image.s19", kSRecord},
        {"image.S28", kSRecord},  {"image.s37", kSRecord},  {"image.srec", kSRecord},
        {"image.mot", kSRecord},
    };
    TempFolder folder;
    const std::vector<std::uint8_t> image = RandomBytes(256, 9);
    const std::string written[] = {std::string(image.begin(), image.end()),
                                   FormatIntelHex(image.data(), 256),
                                   FormatSRecord(image.data(), 256)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SaveDataFile(folder.Path(c.name), image.data(), 256));
        // Comparing the file itself catches a wrong writer that the read-back alone would miss if
        // the reader chose the same wrong format.
        EXPECT_EQ(folder.ReadFile(c.name), written[c.writer]);
        std::vector<std::uint8_t> loaded(256, 0x55);
        EXPECT_EQ(Outcome(LoadDataFile(folder.Path(c.name), loaded.data(), 256)), "loaded");
        EXPECT_EQ(loaded, image);
    }
}

// An image file without a single data byte is no image: writing it would only erase the chip.
// A binary file's content under a ".hex" name is no Intel HEX either.
TEST(DataFiles, FilesWithoutDataOrInTheOtherFormatLoadNothing) {
    struct Case {
        const char* name;
        std::string contents;
        std::string outcome;
    };
    // A header or end record is valid but carries no data, so such files count as empty, not
    // damaged. Without this rule empty.bin would load as 256 bytes of 0xFF, the fill for a short
    // file. Intel HEX under an S-record name is refused at its first line and not converted.
    const Case cases[] = {
        {"empty.bin", "", "no data: no data"},
        {"empty.hex", "", "no data: no data"},
        {"end-only.hex", ":00000001FF\r\n", "no data: no data"},
        {"binary.hex", std::string(256, '\xFF'), "damaged: line 1: not a valid record"},
        {"zeros.hex", std::string(256, '\x00'), "damaged: line 1: not a valid record"},
        {"end-only.s19", "S0030000FC\r\nS9030000FC\r\n", "no data: no data"},
        {"binary.s19", std::string(256, '\xFF'), "damaged: line 1: not a valid record"},
        {"intel.srec", ":02000000ABCD86\r\n", "damaged: line 1: not a valid record"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteFile(c.name, c.contents);
        std::vector<std::uint8_t> buffer(256, 0x55);
        EXPECT_EQ(Outcome(LoadDataFile(folder.Path(c.name), buffer.data(), 256)), c.outcome);
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(256, 0x55));
    }
}

TEST(DataFiles, NonAsciiNamesRoundTrip) {
    TempFolder folder;
    const std::string name = folder.Path("画像 データ.hex");
    const std::vector<std::uint8_t> image = RandomBytes(2048, 11);
    ASSERT_TRUE(SaveDataFile(name, image.data(), 2048));
    std::vector<std::uint8_t> loaded(2048, 0xFF);
    EXPECT_EQ(Outcome(LoadDataFile(name, loaded.data(), 2048)), "loaded");
    EXPECT_EQ(loaded, image);
    // The exact name must come back from the folder, so neither the Japanese characters nor the
    // blank may be altered on the way to the file system.
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"画像 データ.hex"});
}

TEST(DataFiles, SaveThroughALinkReplacesTheFileItNames) {
    TempFolder folder;
    folder.WriteFile("real.bin", "old image");
    fs::create_symlink(folder.Path("real.bin"), folder.Path("link.bin"));
    const std::vector<std::uint8_t> image = RandomBytes(128, 15);
    ASSERT_TRUE(WriteBinaryFile(folder.Path("link.bin"), image.data(), 128));
    // Renaming a new file onto the link's own path would replace the link and leave real.bin with
    // its old contents, so the save has to work on the link's target.
    EXPECT_TRUE(fs::is_symlink(folder.Path("link.bin")));
    EXPECT_EQ(folder.ReadFile("real.bin"), std::string(image.begin(), image.end()));
    EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"link.bin", "real.bin"}));
}

// Failed saves for root too: a temporary file that cannot be created, a target that is a
// folder, and writes stopped by the file size limit.
TEST(DataFiles, FailedSaveKeepsTheOldFileAndLeavesNothingBehind) {
    TempFolder folder;
    const std::vector<std::uint8_t> image = RandomBytes(131072, 13);
    folder.WriteFile("plain.txt", "old");
    folder.WriteFile("image.hex", "old image");
    folder.WriteFile("image.bin", "old image");
    fs::create_directory(folder.Path("folder"));
    fs::create_directory(folder.Path("folder.hex"));
    const std::vector<std::string> before = folder.FileNames();

    // The first two names use a regular file as a folder, where not even root can create anything.
    // The last two are folders themselves. Each pair covers both the Intel HEX and the binary
    // writer.
    for (const char* name :
         {"plain.txt/image.hex", "plain.txt/image.bin", "folder", "folder.hex"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SaveDataFile(folder.Path(name), image.data(), 131072));
    }
    EXPECT_FALSE(SaveDataFile("", image.data(), 131072));
    // A temporary file could also have been left inside the target folder, which the listing at
    // the end might not show.
    EXPECT_TRUE(fs::is_empty(folder.Path("folder")));
    EXPECT_TRUE(fs::is_empty(folder.Path("folder.hex")));

    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    rlimit small = original;
    // Far below the 131072 bytes to be written, so the saves break off part way. Only the soft
    // limit is lowered, as a process may raise that again without privileges.
    small.rlim_cur = 4096;
    // By default this signal ends the process when a write passes the limit; ignored, it lets the
    // write fail with an error that the save can report.
    const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool hexSaved = WriteIntelHex(folder.Path("image.hex"), image.data(), 131072).ok();
    const bool binarySaved = WriteBinaryFile(folder.Path("image.bin"), image.data(), 131072).ok();
    // Limit and handler are restored before anything is checked, because the limit holds for the
    // whole process and would also hit test output sent to a file.
    setrlimit(RLIMIT_FSIZE, &original);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(hexSaved);
    EXPECT_FALSE(binarySaved);

    // The targets still hold their old contents although writing had begun, so a save may replace
    // its target only once the new data is complete.
    EXPECT_EQ(folder.ReadFile("plain.txt"), "old");
    EXPECT_EQ(folder.ReadFile("image.hex"), "old image");
    EXPECT_EQ(folder.ReadFile("image.bin"), "old image");
    EXPECT_EQ(folder.FileNames(), before);
}

}  // namespace
}  // namespace pellam
