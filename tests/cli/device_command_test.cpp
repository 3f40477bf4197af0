// read, write, verify and program as a user runs them, over benches written per test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli_process.h"
#include "data/intel_hex.h"
#include "data/srecord.h"

namespace pellam {
namespace {

using testing::HasSubstr;

constexpr int kChipSize = 256;  // the 25C020 of these benches

// Each test gets a fresh fixture and so a folder of its own. The bench has to be written before
// Run, and since each Run is a separate process, what one command wrote reaches the next only
// through the image files.
class CliDeviceTest : public testing::Test {
protected:
    // Benches keep each chip in an image file, so the test sees what the chip holds.
    void WriteBench(const std::string& text) { folder.WriteFile("bench.ini", text); }
    void WriteChip(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        folder.WriteFile(name, Bytes(bytes));
    }
    std::string Chip(const std::string& name) { return folder.ReadFile(name); }

    // The simulator option goes in front of the command. The plain name bench.ini is enough,
    // because RunCli makes the folder the working directory.
    CliRun Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--sim", "bench.ini"});
        return RunCli(folder, arguments);
    }

    TempFolder folder;
};

// The unit most tests use. Its chip contents live in chip.bin, so a test that cares about them
// writes that file first and reads it afterwards.
constexpr const char* kOneUnit =
    "[unit BRASK-10 0]\n"
    "chip = 25C020\n"
    "image = chip.bin\n";

// Builds the line verify is expected to print for one byte: address 0x10 with 5A in the file and
// 00 on the chip gives "Address:00010h,buffer:5Ah,data:00h". The buffer is the file's side, data
// the chip's.
std::string MismatchLine(int address, int bufferByte, int chipByte) {
    char line[64];
    std::snprintf(line, sizeof line, "Address:%05Xh,buffer:%02Xh,data:%02Xh\n", address, bufferByte,
                  chipByte);
    return line;
}

TEST_F(CliDeviceTest, ReadSavesTheChipInEitherFormat) {
    WriteBench(kOneUnit);
    const std::vector<std::uint8_t> contents = RandomBytes(kChipSize, 1);
    WriteChip("chip.bin", contents);

    CliRun binary = Run({"read", "out.bin"});
    EXPECT_EQ(binary.exitCode, 0) << binary.err;
    EXPECT_EQ(folder.ReadFile("out.bin"), Bytes(contents));

    // The hex file is parsed back rather than compared as text, so the test does not depend on how
    // the records are split.
    CliRun hex = Run({"read", "out.hex"});
    EXPECT_EQ(hex.exitCode, 0) << hex.err;
    std::vector<std::uint8_t> parsed(kChipSize, 0);
    ASSERT_TRUE(ParseIntelHex(folder.ReadFile("out.hex"), parsed.data(), kChipSize).ok());
    EXPECT_EQ(parsed, contents);
}

TEST_F(CliDeviceTest, ReadOfARangeKeepsTheAddresses) {
    WriteBench(kOneUnit);
    const std::vector<std::uint8_t> contents = RandomBytes(kChipSize, 2);
    WriteChip("chip.bin", contents);

    // The length is hexadecimal even without a prefix: 0x10 + 0x20 ends the range at 0x30, not at
    // 0x24.
    CliRun run = Run({"read", "--start", "0x10", "--length", "20", "out.bin"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The saved file covers the whole chip, with FF outside the range, so a byte's offset in the
    // file equals its address on the chip.
    std::string expected(kChipSize, '\xFF');
    for (int a = 0x10; a < 0x30; ++a) {
        expected[a] = static_cast<char>(contents[a]);
    }
    EXPECT_EQ(folder.ReadFile("out.bin"), expected);
}

TEST_F(CliDeviceTest, WriteThenVerifyPasses) {
    WriteBench(kOneUnit);
    // The chip starts with contents other than the new image, so a write that did nothing would
    // show in the comparison.
    WriteChip("chip.bin", RandomBytes(kChipSize, 3));
    const std::vector<std::uint8_t> image = RandomBytes(kChipSize, 4);
    WriteChip("new.bin", image);

    CliRun write = Run({"write", "new.bin"});
    EXPECT_EQ(write.exitCode, 0) << write.err;
    EXPECT_EQ(Chip("chip.bin"), Bytes(image));

    CliRun verify = Run({"verify", "new.bin"});
    EXPECT_EQ(verify.exitCode, 0) << verify.err;
    // The verdict goes to standard error; standard output is kept for difference lines, and here
    // there are none.
    EXPECT_EQ(verify.out, "");
    EXPECT_THAT(verify.err, HasSubstr("No error found."));
}

TEST_F(CliDeviceTest, VerifyListsTheDifferences) {
    WriteBench(kOneUnit);
    std::vector<std::uint8_t> image = RandomBytes(kChipSize, 5);
    WriteChip("chip.bin", image);
    // chip.bin already holds the unchanged bytes, so from here on image is what the file has. The
    // second change sits at FF, the last address, to show that the compare reaches the end.
    image[0x10] ^= 0x5A;
    image[0xFF] ^= 0x01;
    WriteChip("changed.bin", image);
    // Applying the same XOR again gives back the chip's byte: 21 ^ 5A is 7B in the file, and 7B ^
    // 5A is 21 on the chip.
    const std::string first = MismatchLine(0x10, image[0x10], image[0x10] ^ 0x5A);
    const std::string last = MismatchLine(0xFF, image[0xFF], image[0xFF] ^ 0x01);

    CliRun all = Run({"verify", "changed.bin"});
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_EQ(all.out, first + last);
    EXPECT_THAT(all.err, HasSubstr("Data compare error."));

    // The limit shortens the list, not the compare: one line is printed, yet both differences are
    // counted and the exit code stays 1.
    CliRun one = Run({"verify", "--max-diff", "1", "changed.bin"});
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_EQ(one.out, first);
    EXPECT_THAT(one.err, HasSubstr("2 difference(s)"));

    CliRun japanese = Run({"--lang", "ja", "verify", "--max-diff", "1", "changed.bin"});
    EXPECT_EQ(japanese.exitCode, 1);
    EXPECT_THAT(japanese.out, HasSubstr("アドレス:00010h,バッファ:"));
}

TEST_F(CliDeviceTest, MissingProgrammerExitsThree) {
    struct Case {
        const char* bench;
        const char* programmer;
        const char* message;
    };
    // A bench without units, then an index and a name that the single unit does not answer to. The
    // first has its own message, while the other two repeat what the user asked for.
    const Case cases[] = {
        {"# no units\n", "0", "TOLV-USB not found."},
        {kOneUnit, "5", "programmer 5 is not attached"},
        {kOneUnit, "LINE-A", "programmer LINE-A is not attached"},
    };
    for (const Case& c : cases) {
        WriteBench(c.bench);
        CliRun run = Run({"read", "-p", c.programmer, "out.bin"});
        EXPECT_EQ(run.exitCode, 3) << c.programmer;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        // Nothing may have been saved under the output name when no programmer was found.
        EXPECT_EQ(folder.ReadFile("out.bin"), "");
    }
}

// Bad image files are refused before the programmer is touched.
TEST_F(CliDeviceTest, UnusableImageExitsFourAndLeavesTheChipAlone) {
    struct Case {
        const char* file;
        std::optional<std::string> contents;  // none: no such file
        const char* message;
    };
    // The first record announces 0x10 data bytes: a colon, 8 header digits, 32 data digits and 2
    // for the checksum make 43 characters, and it has 17. In bad-sum.hex the bytes add up to 13,
    // which calls for checksum ED, not EC. beyond.hex has a correct checksum but puts its byte at
    // 0x100, the first address past the chip, and large.bin is one byte too long.
    const Case cases[] = {
        {"broken.hex", ":10000000FFFFFFFF\r\n:00000001FF\r\n",
         "File read error. broken.hex\nline 1: 17 characters where its byte count needs 43\n"},
        {"bad-sum.hex", ":0100000012EC\r\n:00000001FF\r\n", "File read error."},
        {"beyond.hex", ":01010000AA54\r\n:00000001FF\r\n", "beyond the 256 bytes"},
        {"large.bin", std::string(kChipSize + 1, '\0'), "beyond the 256 bytes"},
        {"missing.bin", std::nullopt,
         "File read error. missing.bin\ncannot be read: No such file or directory\n"},
        // Without data there is no image: writing it would erase the chip and report success.
        {"empty.bin", "", "File read error. empty.bin\nno data\n"},
        {"end-only.hex", ":00000001FF\r\n", "File read error. end-only.hex\nno data\n"},
        {"binary.hex", std::string(kChipSize, '\x5A'), "File read error. binary.hex\n"},
        // Record text would go onto the chip as it stands.
        {"image.txt", FormatIntelHex(RandomBytes(kChipSize, 7).data(), kChipSize),
         "File read error. image.txt\nthe file looks like Intel HEX; to read it as such, give "
         "--format hex\n"},
    };
    WriteBench(kOneUnit);
    const std::string before = Bytes(RandomBytes(kChipSize, 6));
    folder.WriteFile("chip.bin", before);
    for (const Case& c : cases) {
        if (c.contents) {
            folder.WriteFile(c.file, *c.contents);
        }
        // Both commands have to refuse the file. Since the chip must come out unchanged each time,
        // one set of starting contents serves all the cases.
        for (const char* command : {"write", "program"}) {
            CliRun run = Run({"--trace", "trace.txt", command, c.file});
            EXPECT_EQ(run.exitCode, 4) << command << " " << c.file;
            EXPECT_THAT(run.err, HasSubstr(c.message));
            EXPECT_EQ(Chip("chip.bin"), before);
            // An empty trace shows that the refusal came before any driver call, which an
            // unchanged chip alone would not prove.
            EXPECT_EQ(folder.ReadFile("trace.txt"), "") << "the driver was used";
        }
    }
}

// --format names the format of a file read whose name reads as binary, so any name reads as
// what it holds.
TEST_F(CliDeviceTest, FormatOptionReadsTheFileAsItSays) {
    WriteBench(kOneUnit);
    folder.WriteFile("chip.bin", Bytes(RandomBytes(kChipSize, 8)));
    const std::vector<std::uint8_t> image = RandomBytes(kChipSize, 9);
    folder.WriteFile("image.txt", FormatSRecord(image.data(), kChipSize));
    // The same kind of name without the option is refused when it holds record text, as the
    // image.txt case above shows. Comparing the chip with the decoded bytes proves that the
    // records were parsed, not copied.
    CliRun run = Run({"program", "--format", "srec", "image.txt"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Chip("chip.bin"), Bytes(image));
}

TEST_F(CliDeviceTest, NeverReadyChipExitsFive) {
    // The unit has no image file, so the test judges by exit code and messages alone.
    WriteBench(
        "[unit BRASK-20 2]\n"
        "chip = 25C020\n"
        "never_ready = 1\n");
    WriteChip("new.bin", RandomBytes(kChipSize, 7));
    for (const char* command : {"write", "program"}) {
        CliRun run = Run({"--quiet", command, "new.bin"});
        EXPECT_EQ(run.exitCode, 5) << command;
        EXPECT_THAT(run.err, HasSubstr("Data write error.")) << "--quiet keeps failures";
        // A compare would print difference lines here, so empty output shows that program stops at
        // the failed write.
        EXPECT_EQ(run.out, "") << "no compare after a failed write";
    }
}

TEST_F(CliDeviceTest, FailedReadLeavesNoFileBehind) {
    // The read breaks off after 100 of the 256 bytes, when part of the data has already arrived.
    WriteBench(
        "[unit BRASK-10 0]\n"
        "chip = 25C020\n"
        "stop_after_bytes = 100\n");
    CliRun fresh = Run({"read", "out.bin"});
    EXPECT_EQ(fresh.exitCode, 5);
    EXPECT_THAT(fresh.err, HasSubstr("Data read error."));
    // The whole folder is listed, so a partial file under a temporary name would be noticed as
    // well. This relies on the captured output being kept outside the folder.
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"bench.ini"});

    folder.WriteFile("kept.hex", "old contents");
    CliRun over = Run({"read", "kept.hex"});
    EXPECT_EQ(over.exitCode, 5);
    // A file that was there before the failed read has to keep its old contents.
    EXPECT_EQ(folder.ReadFile("kept.hex"), "old contents");
}

// Four units, counted 0 to 3 across both models. Unit 1 can never finish a write and has no image;
// units 2 and 3 share a name. The gang tests rely on this order, both for the expected labels and
// for the exit codes.
constexpr const char* kGang =
    "[unit BRASK-10 0]\n"
    "chip = 25C020\n"
    "image = a.bin\n"
    "[unit BRASK-10 1]\n"
    "chip = 25C020\n"
    "never_ready = 1\n"
    "[unit BRASK-20 0]\n"
    "name = LINE\n"
    "chip = 25C020\n"
    "image = b.bin\n"
    "[unit BRASK-20 1]\n"
    "name = LINE\n"
    "chip = 25C020\n"
    "image = c.bin\n";

// A BRASK-20 reports its name in code page 932: listed in UTF-8, and chosen by it.
// No unit at all is an error, not an empty success.
TEST_F(CliDeviceTest, ListDecodesUnitNamesAndSaysWhenThereIsNone) {
    // Device numbers 0, 3 and 4 leave a gap on purpose: the first column counts the units found,
    // while the path keeps the device number. A unit without a name is listed by model and number,
    // and one without a chip is still listed.
    WriteBench(
        "[unit BRASK-10 0]\n"
        "[unit BRASK-20 3]\n"
        "name = <D7 B2 DD 2D 41>\n"
        "chip = 25C020\n"
        "image = chip.bin\n"
        "[unit BRASK-20 4]\n");
    CliRun list = Run({"list"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.out,
              "0\tBRASK-10-0\tBRASK-10\t\\\\.\\TolvUsbDrvDevice0\n"
              "1\tﾗｲﾝ-A\tBRASK-20\t\\\\.\\TolvUsb2Device3\n"
              "2\tBRASK-20-4\tBRASK-20\t\\\\.\\TolvUsb2Device4\n");

    const std::vector<std::uint8_t> contents = RandomBytes(kChipSize, 12);
    WriteChip("chip.bin", contents);
    // The name goes back in exactly as list printed it. Only this unit has chip.bin behind it, so
    // matching contents prove that the right one was chosen.
    CliRun read = Run({"read", "-p", "ﾗｲﾝ-A", "out.bin"});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(Chip("out.bin"), Bytes(contents));

    // A bench file that is valid but has no unit section stands for a machine with nothing
    // attached.
    WriteBench("[timing]\n");
    CliRun none = Run({"list"});
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "TOLV-USB not found.\n");
}

TEST_F(CliDeviceTest, GangProgramsEveryUnitAndReturnsTheWorstCode) {
    WriteBench(kGang);
    const std::vector<std::uint8_t> image = RandomBytes(kChipSize, 8);
    WriteChip("new.bin", image);

    CliRun run = Run({"program", "-p", "all", "new.bin"});
    // One failed unit decides the exit code, though the other three succeed.
    EXPECT_EQ(run.exitCode, 5);
    for (const char* line : {"BRASK-10-0: ok\n", "BRASK-10-1: chip operation failed\n"}) {
        EXPECT_THAT(run.out, HasSubstr(line));
    }
    // One line for each of the four units. The table is cut off first, since its rows would be
    // counted too.
    EXPECT_EQ(std::ranges::count(UnitLines(run.out), '\n'), 4) << run.out;
    // The number after # is the unit's index among all units, not within its model: the first
    // BRASK-20 is unit 2.
    for (const char* line : {"LINE#2: ok\n", "LINE#3: ok\n"}) {
        EXPECT_THAT(run.out, HasSubstr(line)) << "units sharing a name are told apart";
    }
    // The table after the units' lines: a failed unit has no pages written and its own time.
    EXPECT_THAT(run.out,
                testing::ContainsRegex("\nunit +result +serial +pages_written +wire_ms\n"));
    // 64 pages over 256 bytes comes to 4 bytes a page. The time is matched only as a number, so
    // the test does not depend on its value.
    EXPECT_THAT(run.out, testing::ContainsRegex("\nBRASK-10-0 +ok +- +64 +[0-9.]+\n"));
    EXPECT_THAT(run.out,
                testing::ContainsRegex("\nBRASK-10-1 +chip operation failed +- +- +[0-9.]+\n"));
    // The failure of unit 1 must not stop the others or cut their writes short.
    for (const char* chip : {"a.bin", "b.bin", "c.bin"}) {
        EXPECT_EQ(Chip(chip), Bytes(image)) << chip;
    }
}

TEST_F(CliDeviceTest, GangReadGivesEachUnitItsOwnFile) {
    WriteBench(kGang);
    WriteChip("a.bin", RandomBytes(kChipSize, 9));
    WriteChip("b.bin", RandomBytes(kChipSize, 10));
    WriteChip("c.bin", RandomBytes(kChipSize, 11));

    // Exit code 0 although unit 1 is never ready after a write: reading does not run into that
    // setting. The unit's label goes between the name and the extension, so out.bin becomes
    // out-BRASK-10-0.bin.
    CliRun run = Run({"read", "-p", "all", "out.bin"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Two units share the name LINE: their index keeps their files apart.
    EXPECT_EQ(folder.ReadFile("out-BRASK-10-0.bin"), Chip("a.bin"));
    EXPECT_EQ(folder.ReadFile("out-LINE-2.bin"), Chip("b.bin"));
    EXPECT_EQ(folder.ReadFile("out-LINE-3.bin"), Chip("c.bin"));
    // Unit 1 has no image file and reads as blank, FF throughout, but still gets its file.
    EXPECT_EQ(folder.ReadFile("out-BRASK-10-1.bin"), std::string(kChipSize, '\xFF'));
}

// Every voltage the CLI accepts is the one the unit is asked for; 3.3 V when none is given.
TEST_F(CliDeviceTest, VoltageGivenIsTheOneSupplied) {
    WriteBench("[unit BRASK-20 0]\nchip = 25C020\nimage = chip.bin\n");
    struct Case {
        std::vector<std::string> voltage;
        const char* sent;
    };
    // Each voltage has its own code in the traced call, 1 to 4 in rising order. The case without
    // an option expects code 3, between those for 2.5 and 5.0, and 2.5V shows that the unit letter
    // may be given.
    const Case cases[] = {
        {{"--voltage", "1.8"}, "ioctl 222054 in=0001 ok"},
        {{"--voltage", "2.5V"}, "ioctl 222054 in=0002 ok"},
        {{}, "ioctl 222054 in=0003 ok"},
        {{"--voltage", "5.0"}, "ioctl 222054 in=0004 ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        // --trace goes before the command and the voltage after it, with the file name last.
        std::vector<std::string> arguments{"--trace", "trace.txt", "read"};
        arguments.insert(arguments.end(), c.voltage.begin(), c.voltage.end());
        arguments.push_back("out.bin");
        CliRun run = Run(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_THAT(folder.ReadFile("trace.txt"), HasSubstr(c.sent));
    }
}

TEST_F(CliDeviceTest, TraceShowsDiscoveryThenTheReadFrames) {
    WriteBench(kOneUnit);
    const std::vector<std::uint8_t> contents = RandomBytes(kChipSize, 12);
    WriteChip("chip.bin", contents);

    CliRun run = Run({"--trace", "trace.txt", "read", "out.bin"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string trace = folder.ReadFile("trace.txt");
    // rfind with position 0 matches only at the start of the text, so discovery has to come first.
    // It opens device 0, closes it and tries device 1, which fails because the bench has one unit.
    EXPECT_EQ(trace.rfind("open \\\\.\\TolvUsbDrvDevice0 ok\nclose\n"
                          "open \\\\.\\TolvUsbDrvDevice1 fail\n",
                          0),
              0u)
        << trace;
    // The trace shows the first 16 bytes of a transfer as spaced hex pairs, followed by dots. This
    // builds the same text from the chip's contents.
    std::string firstBytes;
    for (int i = 0; i < 16; ++i) {
        // Room for a space, two digits and the terminating zero.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%s%02X", i ? " " : "", contents[i]);
        firstBytes += hex;
    }
    // The read instruction with its 8-bit address, the read length, then the data.
    EXPECT_THAT(trace, HasSubstr("write 1 -> 1 : 03\n"
                                 "write 1 -> 1 : 00\n"
                                 "ioctl 222018 in=0100 ok\n"
                                 "read 256 -> 256 : " +
                                 firstBytes + " ...\n"));
}

TEST_F(CliDeviceTest, RefusedRangesAndBadArgumentsExitTwo) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // Numbers are read as hexadecimal: 100 is 256, the first address past the chip, and F0 with
    // length 12 ends at 0x102, or 258. Taken as decimal, that 12 would end at 252 and fit. The
    // alignment cases name 16-bit chips with -c, where an odd start or length is refused, so the
    // bench's own chip does not matter for them.
    const Case cases[] = {
        {{"read", "-c", "AK6440", "--start", "1", "out.bin"}, "Address align error."},
        {{"read", "-c", "BR9016", "--length", "3", "out.bin"}, "Address align error."},
        {{"--lang", "ja", "read", "-c", "AK6416", "--start", "3", "out.bin"},
         "16ビットモードで奇数アドレスが指定されました。"},
        {{"read", "--start", "100", "out.bin"}, "Address range error."},
        {{"read", "--start", "F0", "--length", "12", "out.bin"}, "Address range error."},
        {{"read", "--start", "10G", "out.bin"}, "hexadecimal numbers"},
        {{"read", "-c", "NOCHIP", "out.bin"}, "unknown chip type NOCHIP"},
        {{"read", "--voltage", "7", "out.bin"}, "unknown voltage 7 (choose 1.8, 2.5, 3.3, 5.0)"},
        {{"read", "--format", "s19", "out.bin"}, "s19"},
        // The extension alone tells the format when the file is read again.
        {{"read", "--format", "bin", "out.hex"}, "--format bin does not match out.hex"},
        {{"read", "--format", "hex", "out.img"}, "--format hex does not match out.img"},
        {{"write", "--format", "hex", "in.s19"}, "--format hex does not match in.s19"},
        {{"verify", "--max-diff", "-1", "out.bin"}, "max-diff"},
        {{"read"}, "FILE is required"},
        {{"frobnicate", "out.bin"},
         "unknown command frobnicate; the commands are: list, chips, read"},
        {{"-c", "25C256", "frobnicate"}, "unknown command frobnicate"},
        {{}, "a command is required; the commands are: list, chips, read"},
    };
    WriteBench(kOneUnit);
    for (const Case& c : cases) {
        // Run still adds the simulator option, so the case with no arguments tests a missing
        // command, not an empty command line.
        CliRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        // No case may leave an output file, not even an empty one, so the bench file must stay
        // alone in the folder from the first case to the last.
        EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"bench.ini"});
    }
}

}  // namespace
}  // namespace pellam
