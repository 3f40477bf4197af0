// The project's Intel HEX and S-record files against an independent implementation, in both
// directions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "data/binary_file.h"
#include "data/data_file.h"
#include "record_lines.h"
#include "temp_folder.h"

namespace pellam {
namespace {

// The arguments pass through the shell, so paths in them need Quoted. std::system gives 0 when the
// command ran and succeeded, which is what the callers check for.
int RunSrecCat(const std::string& arguments) {
    return std::system((std::string(PELLAM_SREC_CAT) + " " + arguments).c_str());
}

std::string Quoted(const std::string& path) {
    // Single quotes keep blanks and other shell characters in the path literal; a path that itself
    // holds a single quote would end them early.
    return "'" + path + "'";
}

TEST(SrecCatPeer, ReadsTheFilesWeWrite) {
    struct Format {
        const char* name;
        const char* peerOption;
    };
    // SaveDataFile is given no format, so the ending of the name has to select it; the peer is
    // told its format outright.
    const Format formats[] = {{"ours.hex", "-Intel"}, {"ours.s19", "-Motorola"}};
    TempFolder folder;
    for (const Format& format : formats) {
        // 65536 bytes are the most that 16-bit addresses reach, and 65537 puts a single byte
        // beyond them.
        for (const int size : {128, 1000, 65536, 65537, 131072}) {
            SCOPED_TRACE(std::string(format.name) + " " + std::to_string(size));
            const std::vector<std::uint8_t> image = RandomBytes(size, static_cast<unsigned>(size));
            ASSERT_TRUE(SaveDataFile(folder.Path(format.name), image.data(), size));
            ASSERT_EQ(RunSrecCat(Quoted(folder.Path(format.name)) + " " + format.peerOption +
                                 " -o " + Quoted(folder.Path("peer.bin")) + " -Binary"),
                      0);
            // Each run uses peer.bin again, but runs that follow each other differ in size, so a
            // file left from the run before could not match.
            const std::string peer = folder.ReadFile("peer.bin");
            EXPECT_EQ(peer, std::string(image.begin(), image.end()));
        }
    }
}

TEST(SrecCatPeer, FilesItWritesLoadToTheSameBytes) {
    struct Case {
        const char* what;
        int size;
        const char* output;
        // Appended after the output name, where they choose the format, address width and record
        // length the peer writes.
        const char* options;
    };
    // One byte to a record gives 131072 data records, more than the 65535 a four-digit S5 count
    // can hold. The cases held to 16-bit addresses stop at 65536 bytes.
    const Case cases[] = {
        {"linear address records, 32-byte records", 131072, "peer.hex", "-Intel"},
        {"segment address records", 131072, "peer.hex", "-Intel -address-length=3"},
        {"no address records, 16-byte records", 65536, "peer.hex",
         "-Intel -address-length=2 -Output_Block_Size 16"},
        {"64-byte records", 131072, "peer.hex", "-Intel -Output_Block_Size 64"},
        {"255-byte records", 131072, "peer.hex", "-Intel -Output_Block_Size 255"},
        {"S19", 65536, "peer.s19", "-Motorola"},
        {"S28", 131072, "peer.s28", "-Motorola"},
        {"S37", 1000, "peer.s37", "-Motorola -address-length=4"},
        {"S28 of a small image, 250-byte records", 256, "peer.SREC",
         "-Motorola -address-length=3 -Output_Block_Size 250"},
        {"S19 with its end record", 4096, "peer.mot", "-Motorola -execution-start-address=0"},
        {"more records than 65535: an S6 count", 131072, "peer.s",
         "-Motorola -Output_Block_Size 1"},
        {"Intel HEX under another of its names", 4096, "peer.ihx", "-Intel"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> image = RandomBytes(c.size, 7);
        ASSERT_TRUE(WriteBinaryFile(folder.Path("image.bin"), image.data(), c.size));
        ASSERT_EQ(RunSrecCat(Quoted(folder.Path("image.bin")) + " -Binary -o " +
                             Quoted(folder.Path(c.output)) + " " + c.options),
                  0);
        std::vector<std::uint8_t> loaded(c.size, 0x00);
        EXPECT_EQ(Outcome(LoadDataFile(folder.Path(c.output), loaded.data(), c.size)), "loaded");
        EXPECT_EQ(loaded, image);
    }
}

// A download cut at a line boundary reads as a whole file but for its end, which the peer warns
// of: damaged, or FF would go onto the chip for the missing tail.
TEST(SrecCatPeer, AFileCutAtALineIsDamaged) {
    struct Case {
        const char* output;
        const char* options;
    };
    const Case cases[] = {{"peer.hex", "-Intel"}, {"peer.s19", "-Motorola"}};
    TempFolder folder;
    const std::vector<std::uint8_t> image = RandomBytes(4096, 9);
    ASSERT_TRUE(WriteBinaryFile(folder.Path("image.bin"), image.data(), 4096));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        ASSERT_EQ(RunSrecCat(Quoted(folder.Path("image.bin")) + " -Binary -o " +
                             Quoted(folder.Path(c.output)) + " " + c.options),
                  0);
        const std::string whole = folder.ReadFile(c.output);
        std::size_t cut = 0;
        for (int line = 0; line < 39; ++line) {
            cut = whole.find('\n', cut) + 1;
        }
        folder.WriteFile(c.output, whole.substr(0, cut));
        // 0x55 marks bytes that nothing was stored in; a refused file must leave them all, even
        // those its 39 whole lines give values for.
        std::vector<std::uint8_t> loaded(4096, 0x55);
        EXPECT_EQ(Outcome(LoadDataFile(folder.Path(c.output), loaded.data(), 4096)),
                  "damaged: line 40: no end record; the file may be cut short");
        EXPECT_EQ(loaded, std::vector<std::uint8_t>(4096, 0x55));
    }
}

// objcopy writes S-records with an end record and no count, and Intel HEX without address
// records below 64 KiB.
TEST(ObjcopyPeer, FilesItWritesLoadToTheSameBytes) {
    TempFolder folder;
    const std::vector<std::uint8_t> image = RandomBytes(131072, 13);
    ASSERT_TRUE(WriteBinaryFile(folder.Path("image.bin"), image.data(), 131072));
    for (const char* output : {"peer.srec", "peer.ihex"}) {
        SCOPED_TRACE(output);
        // The -O option takes a format name and not a file ending, so the name is worked out from
        // the output here.
        const std::string target = std::string(output) == "peer.srec" ? "srec" : "ihex";
        ASSERT_EQ(std::system(("objcopy -I binary -O " + target + " " +
                               Quoted(folder.Path("image.bin")) + " " + Quoted(folder.Path(output)))
                                  .c_str()),
                  0);
        std::vector<std::uint8_t> loaded(131072, 0x00);
        // At 131072 bytes the upper half needs addresses above 16 bits, so the ways objcopy writes
        // those are read as well.
        EXPECT_EQ(Outcome(LoadDataFile(folder.Path(output), loaded.data(), 131072)), "loaded");
        EXPECT_EQ(loaded, image);
    }
}

}  // namespace
}  // namespace pellam
