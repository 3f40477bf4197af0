// convert and the help text, and the image files of every command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "cli_process.h"

namespace pellam {
namespace {

using testing::HasSubstr;

// 131072 is 0x20000, so the last byte sits at 0x1FFFF. The address field of an Intel HEX data
// record holds 16 bits and ends at 0xFFFF, so the upper half can only be reached through extended
// address records.
constexpr int kLargest = 131072;  // 25C1024: the image needs extended addressing

// srec_cat reads and writes Intel HEX independently of this project.
TEST(CliConvertTest, RoundTripsAgreeWithSrecCat) {
    TempFolder folder;
    const std::string original = Bytes(RandomBytes(kLargest, 21));
    folder.WriteFile("original.bin", original);

    CliRun toHex = RunCli(folder, {"convert", "original.bin", "ours.hex", "-c", "25C1024"});
    ASSERT_EQ(toHex.exitCode, 0) << toHex.err;
    // The comparison goes through srec_cat's binary output, not the HEX text, because two correct
    // writers may split the same data into different records. ASSERT stops here on failure, since
    // the next line needs the file this step creates.
    ASSERT_EQ(RunTool(folder, PELLAM_SREC_CAT,
                      {"ours.hex", "-intel", "-o", "theirs-from-ours.bin", "-binary"}),
              0);
    EXPECT_EQ(folder.ReadFile("theirs-from-ours.bin"), original);

    // The opposite direction: srec_cat writes the HEX and the command reads it. -obs=16 asks for
    // 16 data bytes per record.
    ASSERT_EQ(RunTool(folder, PELLAM_SREC_CAT,
                      {"original.bin", "-binary", "-o", "theirs.hex", "-intel", "-obs=16"}),
              0);
    CliRun toBinary = RunCli(folder, {"convert", "theirs.hex", "ours.bin", "-c", "25C1024"});
    ASSERT_EQ(toBinary.exitCode, 0) << toBinary.err;
    EXPECT_EQ(folder.ReadFile("ours.bin"), original);

    // Reads back the command's own output. It also uses the long option and a lower-case chip
    // name, so both spellings must select the same chip as -c 25C1024 above.
    CliRun back = RunCli(folder, {"convert", "ours.hex", "back.bin", "--chip", "25c1024"});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(folder.ReadFile("back.bin"), original);
}

// Our S-records read by srec_cat, and its S19, S28 and S37 read by us.
TEST(CliConvertTest, SRecordsAgreeWithSrecCat) {
    // One row drives both directions. The extension in ours selects S-record output for the
    // command, while theirOptions goes to srec_cat alone and shapes the file the command must then
    // read.
    struct Case {
        const char* chip;
        int size;
        const char* ours;
        const char* theirs;
        std::vector<std::string> theirOptions;
    };
    // The chip size decides the address width. 65536 bytes end at FFFF, which fits the 16-bit
    // addresses of S1 records; 131072 end at 1FFFF and need the 24 bits of S2. The third row makes
    // srec_cat use four address bytes, hence S3 records, although the data would fit in less. The
    // last row has an upper-case extension and asks srec_cat for a start address, which S-records
    // carry in their end record.
    const Case cases[] = {
        {"25C512", 65536, "ours.s19", "theirs.s19", {}},
        {"25C1024", kLargest, "ours.s28", "theirs.s28", {}},
        {"25C1024", kLargest, "ours.srec", "theirs.s37", {"-address-length=4"}},
        {"25C020", 256, "ours.MOT", "theirs.mot", {"-execution-start-address=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ours);
        // A new folder for each row, because from-ours.bin and from-theirs.bin have the same names
        // every time and a leftover from the row before could hide a missing file.
        TempFolder folder;
        const std::string original = Bytes(RandomBytes(c.size, 23));
        folder.WriteFile("original.bin", original);

        CliRun ours = RunCli(folder, {"convert", "original.bin", c.ours, "-c", c.chip});
        ASSERT_EQ(ours.exitCode, 0) << ours.err;
        ASSERT_EQ(RunTool(folder, PELLAM_SREC_CAT,
                          {c.ours, "-motorola", "-o", "from-ours.bin", "-binary"}),
                  0);
        EXPECT_EQ(folder.ReadFile("from-ours.bin"), original);

        std::vector<std::string> arguments = {"original.bin", "-binary", "-o", c.theirs,
                                              "-motorola"};
        // The row's options come last, after the output name and its format, because they describe
        // how that output is written.
        arguments.insert(arguments.end(), c.theirOptions.begin(), c.theirOptions.end());
        ASSERT_EQ(RunTool(folder, PELLAM_SREC_CAT, arguments), 0);
        CliRun theirs = RunCli(folder, {"convert", c.theirs, "from-theirs.bin", "-c", c.chip});
        ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
        EXPECT_EQ(folder.ReadFile("from-theirs.bin"), original);
    }
}

// --format may only say what the output's extension says: a file's name tells how it is read.
TEST(CliConvertTest, FormatOptionMustAgreeWithTheOutputName) {
    TempFolder folder;
    const std::string original = Bytes(RandomBytes(256, 22));
    folder.WriteFile("in.bin", original);
    // An unknown extension and no extension at all: neither says HEX, so --format hex is refused
    // instead of deciding the format by itself.
    for (const char* output : {"out.img", "out"}) {
        CliRun run = RunCli(folder, {"convert", "in.bin", output, "--format", "hex"});
        EXPECT_EQ(run.exitCode, 2) << output;
        EXPECT_THAT(run.err, HasSubstr(std::string("--format hex does not match ") + output));
    }
    // Here the extension is a known one but names another format. These runs are expected to print
    // the list of formats with their extensions, so the same S-record entry is looked for in each
    // row, whichever formats are in conflict.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"out.hex", "--format", "bin"},
          std::vector<std::string>{"out.bin", "--format", "srec"},
          std::vector<std::string>{"out.s19", "--format", "hex"}}) {
        std::vector<std::string> command = {"convert", "in.bin"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        CliRun run = RunCli(folder, command);
        EXPECT_EQ(run.exitCode, 2) << arguments[0];
        EXPECT_THAT(run.err,
                    HasSubstr("Motorola S-record format (*.S19,*.S28,*.S37,*.SREC,*.MOT,"));
    }
    // Five refused runs have gone by and the folder still holds just the input, so the refusal
    // comes without leaving an output file, not even an empty one.
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"in.bin"});
    // Upper case in both the extension and the format name must still count as a match.
    ASSERT_EQ(RunCli(folder, {"convert", "in.bin", "out.S19", "--format", "SREC"}).exitCode, 0);
    // The format named reads the input too, whatever its name.
    folder.WriteFile("records.txt", folder.ReadFile("out.S19"));
    ASSERT_EQ(RunCli(folder, {"convert", "records.txt", "out.srec", "--format", "srec"}).exitCode,
              0);
    // For the same data, .S19 and .srec must give identical text, and reading the records back in
    // must lose nothing on the way.
    EXPECT_EQ(folder.ReadFile("out.srec"), folder.ReadFile("out.S19"));
    // The two files agreeing shows only that the command is consistent with itself; srec_cat
    // decoding one of them ties the contents to the original bytes.
    ASSERT_EQ(RunTool(folder, PELLAM_SREC_CAT, {"out.S19", "-motorola", "-o", "s.bin", "-binary"}),
              0);
    EXPECT_EQ(folder.ReadFile("s.bin"), original);

    ASSERT_EQ(RunCli(folder, {"convert", "in.bin", "out.HEX", "--format", "hex"}).exitCode, 0);
    ASSERT_EQ(RunTool(folder, PELLAM_SREC_CAT, {"out.HEX", "-intel", "-o", "check.bin", "-binary"}),
              0);
    EXPECT_EQ(folder.ReadFile("check.bin"), original);
}

TEST(CliConvertTest, RefusedInputWritesNothing) {
    struct Case {
        const char* input;
        std::string contents;
        const char* message;
    };
    const Case cases[] = {
        {"big.bin", std::string(257, '\x11'), "big.bin holds data beyond the 256 bytes"},
        {"big.hex", ":01010000AA54\r\n:00000001FF\r\n",
         "big.hex holds data beyond the 256 bytes of the 25C020(2K); choose the chip type with "
         "--chip\nline 1: address 100 beyond the chip's 100 bytes\n"},
        {"bad.hex", ":0100000012EC\r\n:00000001FF\r\n",
         "File read error. bad.hex\nline 1: checksum EC, expected ED\n"},
        // Binary data under a .hex name, as once saved with the binary type and no extension.
        {"NAME.HEX", std::string(256, '\x12'),
         "File read error. NAME.HEX\nline 1: not a valid record\n"},
        {"two-on-a-line.hex", ":0100000012ED:0100010034CA\r\n",
         "File read error. two-on-a-line.hex\nline 1: 26 characters where its byte count needs "
         "13\n"},
        {"overlap.hex", ":0100000012ED\r\n:0100000034CB\r\n",
         "File read error. overlap.hex\nline 2 gives 0x0000 a second, different value\n"},
        {"cut.hex", ":0100000012ED\r\n:0100010034CA\r\n",
         "File read error. cut.hex\nline 3: no end record; the file may be cut short\n"},
        {"empty.bin", "", "File read error. empty.bin\nno data\n"},
        {"end-only.hex", ":00000001FF\r\n", "File read error. end-only.hex\nno data\n"},
        {"big.s19", "S1040100AA50\r\nS9030000FC\r\n", "big.s19 holds data beyond the 256 bytes"},
        {"bad.s19", "S1040000AA50\r\nS9030000FC\r\n",
         "File read error. bad.s19\nline 1: checksum 50, expected 51\n"},
        {"count.s19", "S1040000AA51\r\nS5030002FA\r\n",
         "File read error. count.s19\nline 2: the count record says 2 data records, 1 come "
         "before it\n"},
        {"end-only.mot", "S0030000FC\r\nS9030000FC\r\n",
         "File read error. end-only.mot\nno data\n"},
        {"records.txt", ":0100000012ED\r\n:00000001FF\r\n",
         "File read error. records.txt\nthe file looks like Intel HEX; to read it as such, give "
         "--format hex\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.WriteFile(c.input, c.contents);
        CliRun run = RunCli(folder, {"convert", c.input, "out.hex", "-c", "25C020"});
        // Exit code 4 is the file error, also for data too large for the chip; a usage error would
        // give 2.
        EXPECT_EQ(run.exitCode, 4) << c.input;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        // The input must be the sole file left, which rules out a partly written out.hex as well
        // as any other leftover.
        EXPECT_EQ(folder.FileNames(), std::vector<std::string>{c.input});
    }
}

// Every command that takes or gives an image does so in S-records as in the other formats.
TEST(CliSRecordTest, ReadWriteVerifyAndProgramTakeSRecordFiles) {
    TempFolder folder;
    // chip.bin is the memory of the simulated chip. The test sets the chip's contents by writing
    // this file before a run and sees what a command did by reading it afterwards, which is also
    // how contents pass from one run to the next.
    folder.WriteFile("bench.ini", "[unit BRASK-10 0]\nchip = 25C020\nimage = chip.bin\n");
    const auto run = [&folder](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--sim", "bench.ini"});
        return RunCli(folder, arguments);
    };
    const std::string first = Bytes(RandomBytes(256, 31));
    folder.WriteFile("chip.bin", first);

    CliRun read = run({"read", "first.s19"});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    ASSERT_EQ(
        RunTool(folder, PELLAM_SREC_CAT, {"first.s19", "-motorola", "-o", "check.bin", "-binary"}),
        0);
    EXPECT_EQ(folder.ReadFile("check.bin"), first);
    EXPECT_EQ(run({"verify", "first.s19"}).exitCode, 0);

    const std::string second = Bytes(RandomBytes(256, 32));
    // The S-records to write come from srec_cat, so the write command is tested on a file it did
    // not produce itself.
    folder.WriteFile("second.bin", second);
    ASSERT_EQ(RunTool(folder, PELLAM_SREC_CAT,
                      {"second.bin", "-binary", "-o", "second.srec", "-motorola"}),
              0);
    CliRun write = run({"write", "second.srec"});
    ASSERT_EQ(write.exitCode, 0) << write.err;
    EXPECT_EQ(folder.ReadFile("chip.bin"), second);
    EXPECT_EQ(run({"verify", "second.srec"}).exitCode, 0);
    // The chip now holds the second image, so the first must be reported as different. Without
    // this line a verify that accepts anything would pass the two checks above.
    EXPECT_EQ(run({"verify", "first.s19"}).exitCode, 1);

    CliRun program = run({"program", "first.s19"});
    ASSERT_EQ(program.exitCode, 0) << program.err;
    EXPECT_EQ(folder.ReadFile("chip.bin"), first);

    // A damaged file stops every command before the chip is touched.
    folder.WriteFile("bad.s19", "S1040000AA50\r\n");
    // The record's bytes 04, 00, 00 and AA add up to AE, so its checksum should be 51 and the 50
    // in the file makes it damaged.
    for (const char* command : {"write", "program", "verify"}) {
        CliRun refused = run({command, "bad.s19"});
        EXPECT_EQ(refused.exitCode, 4) << command;
        EXPECT_THAT(refused.err, HasSubstr("File read error. bad.s19")) << command;
    }
    EXPECT_EQ(folder.ReadFile("chip.bin"), first);
}

// A pipe could hold anything or never end: no command takes an image from one.
TEST(CliConvertTest, APipeIsNoImage) {
    TempFolder folder;
    const std::string pipe = folder.Path("pipe.bin");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening for reading and writing keeps a writer on the pipe for both runs. Without one, a
    // command that opened the pipe for reading would wait in open and the test would hang.
    const int writer = open(pipe.c_str(), O_RDWR | O_NONBLOCK);  // filled, so no read waits
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "\x11\x22", 2), 2);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"convert", "pipe.bin", "out.hex"},
          std::vector<std::string>{"write", "pipe.bin"}}) {
        CliRun run = RunCli(folder, arguments);
        EXPECT_EQ(run.exitCode, 4) << arguments[0];
        EXPECT_THAT(run.err, HasSubstr("File read error. pipe.bin")) << arguments[0];
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out.hex")));
    // Closed after the last run because closing the last descriptor throws away the two bytes and
    // leaves the pipe without a writer.
    close(writer);
}

// Convert and read save the same way: a failed save says which file and what the system said.
TEST(CliSaveTest, FailedSaveGivesTheSystemsReason) {
    struct Case {
        const char* output;
        const char* reason;
    };
    // The first path lies in a folder that does not exist; the second names a directory created in
    // the loop. Each makes the system fail the save for a different reason.
    const Case cases[] = {
        {"missing/out.bin", "No such file or directory"},
        {"folder", "Is a directory"},
    };
    for (const Case& c : cases) {
        for (const char* command : {"convert", "read"}) {
            TempFolder folder;
            folder.WriteFile("in.bin", "x");
            std::filesystem::create_directory(folder.Path("folder"));
            // command is a plain character pointer, so it is compared through std::string; == on
            // two pointers would compare addresses, not text.
            CliRun run = command == std::string("convert")
                             ? RunCli(folder, {"convert", "in.bin", c.output})
                             : RunCli(folder, {"read", c.output});  // the built-in bench
            EXPECT_EQ(run.exitCode, 4) << command << " " << c.output;
            // The expected text is two whole lines, such as "File write error. missing/out.bin"
            // followed by "No such file or directory", with the path as the user typed it.
            EXPECT_THAT(run.err, HasSubstr(std::string("File write error. ") + c.output + "\n" +
                                           c.reason + "\n"));
        }
    }
}

TEST(CliHelpTest, HelpListsTheCommandsExitCodesAndLicense) {
    TempFolder folder;
    CliRun run = RunCli(folder, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // The line break and two spaces before the name and the space after it require an entry in the
    // command list; the same word inside a sentence would not match.
    for (const char* command : {"status", "erase", "id", "modify", "blank"}) {
        EXPECT_THAT(run.out, HasSubstr(std::string("\n  ") + command + " ")) << command;
    }
    EXPECT_THAT(run.out, HasSubstr("Options may stand before or after the command."));
    // The exit codes are checked in pieces that each fit on one line of the help, so the line
    // breaks between them are not fixed by this test. Changing a code means changing this text and
    // the tests that expect the number.
    EXPECT_THAT(run.out, HasSubstr("Exit codes: 0 success, 1 verify found differences or blank "
                                   "found data, 2 usage error"));
    EXPECT_THAT(run.out, HasSubstr("3 programmer not found or not powered, 4 file error, 5 chip "
                                   "operation failed"));
    EXPECT_THAT(run.out, HasSubstr("130 interrupted by Ctrl-C"));
    EXPECT_THAT(run.out, HasSubstr("free software under the GNU GPL, version 3 or later"));
}

}  // namespace
}  // namespace pellam
