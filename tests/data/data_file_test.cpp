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
#include "temp_folder.h"

namespace pellam {
namespace {

namespace fs = std::filesystem;

TEST(BinaryFiles, ShorterAndLongerFilesFillTheActiveRange) {
    struct Case {
        int fileSize;
        int size;
        LoadResult result;
    };
    const Case cases[] = {{100, 256, LoadResult::Loaded},
                          {300, 256, LoadResult::ExcessLeftOut},
                          {257, 256, LoadResult::ExcessLeftOut},
                          {256, 256, LoadResult::Loaded}};
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileSize);
        const std::vector<std::uint8_t> file = RandomBytes(c.fileSize, 3);
        folder.WriteFile("image.bin", std::string(file.begin(), file.end()));
        std::vector<std::uint8_t> buffer(512, 0x55);
        EXPECT_EQ(ReadBinaryFile(folder.Path("image.bin"), buffer.data(), c.size), c.result);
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
    fs::create_symlink("/dev/null", folder.Path("device.bin"));
    ASSERT_EQ(mkfifo(folder.Path("pipe.bin").c_str(), 0600), 0);
    const int pipeEnd = open(folder.Path("pipe.bin").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(pipeEnd, 0);
    const std::string pending(300, 'x');
    ASSERT_EQ(write(pipeEnd, pending.data(), pending.size()), 300);

    for (const char* name :
         {"missing.hex", "missing.bin", "folder.hex", "folder.bin", "device.bin", "pipe.bin"}) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> buffer(256, 0x55);
        EXPECT_EQ(LoadDataFile(folder.Path(name), buffer.data(), 256), LoadResult::Failed);
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(256, 0x55));
    }
    close(pipeEnd);
}

TEST(DataFiles, ExtensionChoosesTheReader) {
    enum Reader { kBinary, kIntelHex, kSRecord };
    struct Case {
        const char* name;
        Reader reader;
    };
    const Case cases[] = {
        {"image.hex", kIntelHex}, {"image.HEX", kIntelHex},   {"image.Hex", kIntelHex},
        {".hex", kIntelHex},      {"image.hex.bin", kBinary}, {"image.hexa", kBinary},
        {"image", kBinary},       {"image.", kBinary},        {"dir.hex/image", kBinary},
        {"image.s19", kSRecord},  {"image.S28", kSRecord},    {"image.s37", kSRecord},
        {"image.Srec", kSRecord}, {"image.MOT", kSRecord},    {"image.s19.bin", kBinary},
        {"image.s1", kBinary},    {"dir.s19/image", kBinary},
    };
    const char* const contents[] = {"", ":02000000ABCD86\r\n:00000001FF\r\n",
                                    "S1050000ABCD82\r\nS9030000FC\r\n"};
    TempFolder folder;
    fs::create_directory(folder.Path("dir.hex"));
    fs::create_directory(folder.Path("dir.s19"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file is read as the format its name gives, and as that one only.
        for (const Reader written : {kIntelHex, kSRecord}) {
            folder.WriteFile(c.name, contents[written]);
            std::vector<std::uint8_t> buffer(256, 0x55);
            EXPECT_EQ(LoadDataFile(folder.Path(c.name), buffer.data(), 256),
                      c.reader == kBinary || c.reader == written ? LoadResult::Loaded
                                                                 : LoadResult::Failed);
            if (c.reader == kBinary) {
                EXPECT_EQ(buffer[0], contents[written][0]);
                EXPECT_EQ(buffer[255], 0xFF);
            } else if (c.reader == written) {
                EXPECT_EQ(buffer[0], 0xAB);
                EXPECT_EQ(buffer[255], 0x55);
            }
        }
    }
}

// The name tells the format on saving as on loading, so what is saved reads back as it was, and
// a file never holds one format under the other's name.
TEST(DataFiles, ExtensionChoosesTheWriterSoEveryFileReadsBack) {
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
        EXPECT_EQ(folder.ReadFile(c.name), written[c.writer]);
        std::vector<std::uint8_t> loaded(256, 0x55);
        EXPECT_EQ(LoadDataFile(folder.Path(c.name), loaded.data(), 256), LoadResult::Loaded);
        EXPECT_EQ(loaded, image);
    }
}

// An image file without a single data byte is no image: writing it would only erase the chip.
// A binary file's content under a ".hex" name is no Intel HEX either.
TEST(DataFiles, FilesWithoutDataOrInTheOtherFormatLoadNothing) {
    struct Case {
        const char* name;
        std::string contents;
        LoadResult result;
    };
    const Case cases[] = {
        {"empty.bin", "", LoadResult::NoData},
        {"empty.hex", "", LoadResult::NoData},
        {"end-only.hex", ":00000001FF\r\n", LoadResult::NoData},
        {"binary.hex", std::string(256, '\xFF'), LoadResult::Failed},
        {"zeros.hex", std::string(256, '\x00'), LoadResult::Failed},
        {"end-only.s19", "S0030000FC\r\nS9030000FC\r\n", LoadResult::NoData},
        {"binary.s19", std::string(256, '\xFF'), LoadResult::Failed},
        {"intel.srec", ":02000000ABCD86\r\n", LoadResult::Failed},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteFile(c.name, c.contents);
        std::vector<std::uint8_t> buffer(256, 0x55);
        EXPECT_EQ(LoadDataFile(folder.Path(c.name), buffer.data(), 256), c.result);
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(256, 0x55));
    }
}

TEST(DataFiles, NonAsciiNamesRoundTrip) {
    TempFolder folder;
    const std::string name = folder.Path("画像 データ.hex");
    const std::vector<std::uint8_t> image = RandomBytes(2048, 11);
    ASSERT_TRUE(SaveDataFile(name, image.data(), 2048));
    std::vector<std::uint8_t> loaded(2048, 0xFF);
    EXPECT_EQ(LoadDataFile(name, loaded.data(), 2048), LoadResult::Loaded);
    EXPECT_EQ(loaded, image);
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"画像 データ.hex"});
}

TEST(DataFiles, SaveThroughALinkReplacesTheFileItNames) {
    TempFolder folder;
    folder.WriteFile("real.bin", "old image");
    fs::create_symlink(folder.Path("real.bin"), folder.Path("link.bin"));
    const std::vector<std::uint8_t> image = RandomBytes(128, 15);
    ASSERT_TRUE(WriteBinaryFile(folder.Path("link.bin"), image.data(), 128));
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

    for (const char* name :
         {"plain.txt/image.hex", "plain.txt/image.bin", "folder", "folder.hex"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SaveDataFile(folder.Path(name), image.data(), 131072));
    }
    EXPECT_FALSE(SaveDataFile("", image.data(), 131072));
    EXPECT_TRUE(fs::is_empty(folder.Path("folder")));
    EXPECT_TRUE(fs::is_empty(folder.Path("folder.hex")));

    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    rlimit small = original;
    small.rlim_cur = 4096;
    const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool hexSaved = WriteIntelHex(folder.Path("image.hex"), image.data(), 131072).ok();
    const bool binarySaved = WriteBinaryFile(folder.Path("image.bin"), image.data(), 131072).ok();
    setrlimit(RLIMIT_FSIZE, &original);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(hexSaved);
    EXPECT_FALSE(binarySaved);

    EXPECT_EQ(folder.ReadFile("plain.txt"), "old");
    EXPECT_EQ(folder.ReadFile("image.hex"), "old image");
    EXPECT_EQ(folder.ReadFile("image.bin"), "old image");
    EXPECT_EQ(folder.FileNames(), before);
}

}  // namespace
}  // namespace pellam
