// status, erase, id, modify and blank as a user runs them: the frames they send, what they do to
// simulated chips, and the refusals with their exit codes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"

namespace pellam {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr int kBigChip = 131072;  // 25C1024
// 8000 hexadecimal, a quarter of the 25C1024. The command counts sectors from 1, so sector n
// covers (n - 1) * 8000 up to n * 8000 - 1.
constexpr int kSector = 32768;

// GoogleTest builds a new fixture for each test, so tests do not see each other's folder. Runs
// within one test do share it, and that is how chip images and traces carry over between them.
class CliFunctionTest : public testing::Test {
protected:
    void WriteBench(const std::string& text) { folder.WriteFile("bench.ini", text); }
    // Takes the file name given as image in the bench text, so it is useful only for units that
    // have such a line.
    std::string Chip(const std::string& name) { return folder.ReadFile(name); }

    // Expects WriteBench to have been called first. The bench options go in front of the caller's
    // arguments, which may therefore begin with either an option or a command.
    CliRun Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--sim", "bench.ini"});
        return RunCli(folder, arguments);
    }

    // The bytes sent and received by the last traced run, one entry per driver read or write:
    // "w 05", "r 8C".
    std::vector<std::string> Transfers() {
        std::vector<std::string> transfers;
        std::istringstream trace(folder.ReadFile("trace.txt"));
        for (std::string line; std::getline(trace, line);) {
            // Only lines that begin with "write " or "read " count, so openings and closings of
            // the programmer are skipped. A gang's trace puts the unit's name first and would
            // yield nothing here.
            const bool write = line.rfind("write ", 0) == 0;
            if (write || line.rfind("read ", 0) == 0) {
                // The bytes follow the first " : " in the line, which every read and write line
                // must contain; the 3 skips that separator.
                transfers.push_back((write ? "w " : "r ") + line.substr(line.find(" : ") + 3));
            }
        }
        return transfers;
    }

    TempFolder folder;
};

// Write cycles end at once, so a write costs one ready poll; erases keep their timing.
constexpr const char* kFreshChips =
    "[timing]\n"
    "write_cycle_ms = 0\n"
    "[unit BRASK-10 0]\n"
    "chip = 25C1024\n"
    "[unit BRASK-10 1]\n"
    "chip = AK6416\n";

using Strings = std::vector<std::string>;

TEST_F(CliFunctionTest, EachCommandSendsTheDialogsFrames) {
    struct Case {
        Strings arguments;
        Strings transfers;
        const char* out;
    };
    // Frames are in hexadecimal. Sector 4 starts at 3 * 8000 = 18000, sent as the three bytes 01
    // 80 00. BP0 alone is value 04 and protects 18000-1FFFF, the top quarter. A status of 03 has
    // WEL and WIP set, which is the busy poll. The identifier arrives high byte first, 29 then 10,
    // and prints as 2910. For the 3-wire chip, byte address 4 becomes word address 02.
    const Case cases[] = {
        {{"status"}, {"w 05", "r 00"}, "status=00 SRWD=0 BP1=0 BP0=0 WEL=0 WIP=0 protected=none\n"},
        // Write enable, 01 and the value, write disable, then the read-back.
        {{"status", "--bp", "1"},
         {"w 05", "r 00", "w 06", "w 01", "w 04", "w 08", "w 05", "r 04"},
         "status=04 SRWD=0 BP1=0 BP0=1 WEL=0 WIP=0 protected=18000-1FFFF\n"},
        // Protection checked first; busy at the first poll, ready at the second, a last read.
        {{"erase", "--sector", "4"},
         {"w 05", "r 00", "w 06", "w 52", "w 01 80 00", "w 05", "r 03", "w 05", "r 00", "w 05",
          "r 00"},
         ""},
        {{"erase", "--all"},
         {"w 05", "r 00", "w 06", "w 62", "w 05", "r 03", "w 05", "r 00", "w 05", "r 00"},
         ""},
        {{"id"}, {"w 15", "r 29", "r 10"}, "DeviceID:2910\n"},
        {{"modify", "--address", "1234"}, {"w 03", "w 00 12 34", "r FF"}, "FF\n"},
        {{"modify", "--address", "1234", "--set", "5a"},
         {"w 06", "w 02", "w 00 12 34", "w 5A", "w 05", "r 00", "w 08"},
         ""},
        // The 3-wire word: the connection's write enable, then read or write at word 2.
        {{"-p", "1", "modify", "--address", "4"}, {"w A3", "w 00", "w A8 02", "r FF FF"}, "FFFF\n"},
        {{"-p", "1", "modify", "--address", "4", "--set", "ABCD"},
         {"w A3", "w 00", "w A4 02", "w AB CD", "w A0", "w 00"},
         ""},
    };
    WriteBench(kFreshChips);
    for (const Case& c : cases) {
        // Rows that start with -p speak to the AK6416 in unit 1, the others to the 25C1024 in unit
        // 0, and the chip type passed with -c has to follow that choice.
        const bool word = c.arguments.front() == "-p";
        Strings arguments{"--trace", "trace.txt", "-c", word ? "AK6416" : "25C1024"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        CliRun run = Run(arguments);
        const std::string name = testing::PrintToString(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << name << run.err;
        // Compares the whole list, so an extra poll or a changed order fails too. It also requires
        // each run to start its trace afresh, since the frames of the row before would otherwise
        // stand in front.
        EXPECT_EQ(Transfers(), c.transfers) << name;
        // Standard output holds results alone. An erase has none, so its text must go to standard
        // error and the row expects an empty string.
        EXPECT_EQ(run.out, c.out) << name;
    }
}

constexpr const char* kBigChipWithImage =
    "[unit BRASK-20 0]\n"
    "name = BIG\n"
    "chip = 25C1024\n"
    "image = big.bin\n";

TEST_F(CliFunctionTest, SectorEraseClearsExactlyItsSector) {
    WriteBench(kBigChipWithImage);
    const std::string before = Bytes(RandomBytes(kBigChip, 31));
    folder.WriteFile("big.bin", before);

    CliRun run = Run({"-c", "25C1024", "erase", "--sector", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("Sector erased"));
    std::string expected = before;
    // Sector 2 covers 8000 to FFFF, which is index kSector up to but not including 2 * kSector.
    // All other bytes keep their random values, so an erase that reaches too far shows up.
    std::fill(expected.begin() + kSector, expected.begin() + 2 * kSector, '\xFF');
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 131072 bytes.
    EXPECT_TRUE(Chip("big.bin") == expected) << "only 8000 to FFFF erased";

    CliRun quiet = Run({"-q", "-c", "25C1024", "erase", "--sector", "2"});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "") << "--quiet leaves out the texts of an erase that went well";
}

// The bench keeps the status bits with the chip, as a real part does, so they hold from one run
// to the next.
TEST_F(CliFunctionTest, ProtectBitsSetByStatusHoldUntilLifted) {
    WriteBench(kBigChipWithImage);
    const std::string image = Bytes(RandomBytes(kBigChip, 35));
    folder.WriteFile("image.bin", image);

    // --bp 3 sets BP1 and BP0, 08 + 04 = 0C, and --srwd 1 adds 80, which gives the 8C expected
    // below.
    CliRun protect = Run({"-c", "25C1024", "status", "--bp", "3", "--srwd", "1"});
    ASSERT_EQ(protect.exitCode, 0) << protect.err;
    EXPECT_EQ(protect.out, "status=8C SRWD=1 BP1=1 BP0=1 WEL=0 WIP=0 protected=00000-1FFFF\n");
    // Programming a protected chip ends with exit code 1, differences found by the verify, while
    // the erase below checks the protection first and ends with 5.
    EXPECT_EQ(Run({"-c", "25C1024", "program", "--max-diff", "0", "image.bin"}).exitCode, 1);
    CliRun erase = Run({"-c", "25C1024", "erase", "--sector", "1"});
    EXPECT_EQ(erase.exitCode, 5);
    EXPECT_THAT(erase.err, HasSubstr("Block protection prevents the erase."));
    // It is the program command that this line checks: the chip was blank to begin with, so a
    // sector erase that went through would leave the same FF bytes.
    EXPECT_TRUE(Chip("big.bin") == std::string(kBigChip, '\xFF')) << "the chip is still erased";

    CliRun lift = Run({"-c", "25C1024", "status", "--set", "0"});
    ASSERT_EQ(lift.exitCode, 0) << lift.err;
    EXPECT_EQ(lift.out, "status=00 SRWD=0 BP1=0 BP0=0 WEL=0 WIP=0 protected=none\n");
    // The same image that failed above now goes in, which shows that the protect bits were what
    // stopped it.
    CliRun program = Run({"-c", "25C1024", "program", "image.bin"});
    EXPECT_EQ(program.exitCode, 0) << program.err;
    EXPECT_TRUE(Chip("big.bin") == image);
}

TEST_F(CliFunctionTest, BlankCountsWhatIsNotFF) {
    WriteBench(kBigChipWithImage);
    // Random contents give the erase something to clear; a new chip would read as blank even if
    // the erase did nothing.
    folder.WriteFile("big.bin", Bytes(RandomBytes(kBigChip, 32)));

    CliRun erase = Run({"-c", "25C1024", "erase", "--all"});
    ASSERT_EQ(erase.exitCode, 0) << erase.err;
    CliRun blank = Run({"-c", "25C1024", "blank"});
    EXPECT_EQ(blank.exitCode, 0) << blank.err;
    EXPECT_EQ(blank.out, "blank=yes\n");

    ASSERT_EQ(Run({"-c", "25C1024", "modify", "--address", "1234", "--set", "00"}).exitCode, 0);
    // The command takes --address as hexadecimal with or without 0x, so 1234 must land at offset
    // 0x1234 of the image, not at decimal 1234.
    EXPECT_EQ(Chip("big.bin")[0x1234], '\0');
    CliRun read = Run({"-c", "25C1024", "modify", "--address", "0x1234"});
    EXPECT_EQ(read.out, "00\n");

    struct Case {
        Strings range;
        int exitCode;
        const char* out;
    };
    // The ranges close in on the one byte that is not FF. Start 1234 with length 2 covers it,
    // start 1236 begins just after it at the next even address, and length 1234 ends at 1233, one
    // byte short. A range that misses the byte is blank and exits 0.
    const Case cases[] = {
        {{}, 1, "blank=no first=01234 count=1\n"},
        {{"--start", "1234", "--length", "2"}, 1, "blank=no first=01234 count=1\n"},
        {{"--start", "1236"}, 0, "blank=yes\n"},
        {{"--length", "1234"}, 0, "blank=yes\n"},
    };
    for (const Case& c : cases) {
        Strings arguments{"-c", "25C1024", "blank"};
        arguments.insert(arguments.end(), c.range.begin(), c.range.end());
        CliRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << testing::PrintToString(c.range) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST_F(CliFunctionTest, WordWrittenByModifyLandsLowByteFirst) {
    WriteBench(
        "[unit BRASK-10 0]\n"
        "chip = AK6416\n"
        "image = word.bin\n");
    ASSERT_EQ(Run({"-c", "AK6416", "modify", "--address", "4", "--set", "ABCD"}).exitCode, 0);
    const std::string chip = Chip("word.bin");
    // ABCD is stored as CD at address 4 and AB at address 5, although the frames carry AB first.
    EXPECT_EQ(chip.substr(4, 2), "\xCD\xAB");
    // Neither written byte is FF, so 2046 of the 2048 bytes must still be FF; a word written twice
    // or at a second address would lower the count.
    EXPECT_EQ(std::count(chip.begin(), chip.end(), '\xFF'), 2048 - 2);
    EXPECT_EQ(Run({"-c", "AK6416", "modify", "--address", "4"}).out, "ABCD\n");
}

// Refused before any chip frame: the trace holds no read or write.
TEST_F(CliFunctionTest, RefusalsExitTwoWithoutTouchingTheChip) {
    struct Case {
        Strings arguments;
        const char* message;
    };
    // Numbers are hexadecimal. Address 100 is 256, one past the last byte of a 256-byte chip, and
    // F0 + 20 = 110 also runs past it. The 25C512 has 65536 / 32768 = 2 sectors, so sector 3 fails
    // on the chip's size, while sector 5 is refused with a message naming the option. Address 3 is
    // odd and cannot start a 16-bit word.
    const Case cases[] = {
        {{"status", "-c", "BR9016"}, "the BR9016(16K) has no status register"},
        {{"status", "--set", "01"}, "only SRWD (80), BP1 (08) and BP0 (04) can be written"},
        {{"status", "--set", "100"}, "--set takes one hexadecimal byte"},
        {{"status", "--set", "8C", "--bp", "1"}, "excludes"},
        {{"status", "--bp", "4"}, "--bp"},
        {{"erase", "--all", "-c", "25C256"}, "the 25C256(256K) has no erase"},
        {{"id", "-c", "AK6416"}, "has no erase and no identifier"},
        {{"erase", "-c", "25C1024"}, "Exactly 1 option from [--sector,--all] is required"},
        {{"erase", "-c", "25C1024", "--sector", "1", "--all"}, "[--sector,--all]"},
        {{"erase", "-c", "25C1024", "--sector", "5"}, "--sector"},
        {{"erase", "-c", "25C512", "--sector", "3"}, "This chip has no such sector."},
        {{"modify", "--address", "100"}, "Address range error."},
        {{"modify", "--address", "-1"}, "--address"},
        {{"modify", "-c", "AK6416", "--address", "3"}, "Address align error."},
        {{"--lang", "ja", "modify", "--address", "100"}, "アドレスが範囲外です。"},
        {{"modify", "--address", "10", "--set", "100"}, "at most 2 digits"},
        {{"modify", "--address", "10k"}, "--address takes a hexadecimal number"},
        {{"modify"}, "--address is required"},
        {{"blank", "--start", "1"}, "Address align error."},
        {{"blank", "--start", "F0", "--length", "20"}, "Address range error."},
    };
    WriteBench(kFreshChips);
    for (const Case& c : cases) {
        Strings arguments{"--trace", "trace.txt"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        CliRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2) << c.message << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_EQ(Transfers(), Strings{}) << c.message;
        EXPECT_EQ(run.out, "");
        // Emptied so that the check in the next row cannot see lines of this run if that run ends
        // before it writes a trace of its own.
        folder.WriteFile("trace.txt", "");
    }
}

TEST_F(CliFunctionTest, ChipThatFailsExitsFiveAndAMissingProgrammerThree) {
    struct Case {
        const char* unit;
        Strings arguments;
        int exitCode;
        const char* message;
    };
    // never_ready makes writes and erases fail, stop_after_bytes = 0 makes the first read fail,
    // and both end with 5 because the programmer itself was there. The last two rows never get a
    // working programmer and end with 3.
    const Case cases[] = {
        {"never_ready = 1", {"erase", "--all"}, 5, "The chip erase did not finish."},
        {"never_ready = 1", {"status", "--srwd", "1"}, 5, "the status register was not written"},
        {"never_ready = 1", {"modify", "--address", "0", "--set", "0"}, 5, "Data write error."},
        {"stop_after_bytes = 0", {"status"}, 5, "Data read error."},
        {"stop_after_bytes = 0", {"erase", "--sector", "1"}, 5, "Data read error."},
        {"stop_after_bytes = 0", {"id"}, 5, "Data read error."},
        {"stop_after_bytes = 0", {"modify", "--address", "0"}, 5, "Data read error."},
        {"stop_after_bytes = 0", {"blank"}, 5, "Data read error."},
        {"fail_ioctl = 0x222054", {"id"}, 3, "TOLV-USB not found."},
        {"", {"status", "-p", "7"}, 3, "programmer 7 is not attached"},
    };
    for (const Case& c : cases) {
        // The row's setting becomes one more line of the unit's section; an empty one leaves a
        // blank line and a unit without faults.
        WriteBench(std::string("[unit BRASK-20 0]\nchip = 25C1024\n") + c.unit + "\n");
        Strings arguments{"-c", "25C1024"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        CliRun run = Run(arguments);
        const std::string name = c.unit + testing::PrintToString(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << name << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << name;
        // A failed command must not print a result either, since a script reading standard output
        // could take it for a real one.
        EXPECT_THAT(run.out, Not(HasSubstr("DeviceID"))) << name;
        EXPECT_THAT(run.out, Not(HasSubstr("blank="))) << name;
    }
}

TEST_F(CliFunctionTest, GangPrintsOneLinePerUnit) {
    WriteBench(
        "[unit BRASK-20 0]\n"
        "name = A\n"
        "chip = 25C1024\n"
        "id = 0x1234\n"
        "[unit BRASK-20 1]\n"
        "name = B\n"
        "chip = 25C1024\n"
        "[unit BRASK-20 2]\n"
        "name = C\n"
        "chip = 25C1024\n"
        "stop_after_bytes = 0\n");
    CliRun run = Run({"id", "-p", "all", "-c", "25C1024"});
    // Two units succeed, yet the run as a whole exits with the code of the one that failed.
    EXPECT_EQ(run.exitCode, 5);
    // Each line is looked for separately, so the units may finish in any order.
    for (const char* line : {"A: DeviceID:1234\n", "A: ok\n", "B: DeviceID:2910\n", "B: ok\n",
                             "C: chip operation failed\n"}) {
        EXPECT_THAT(run.out, HasSubstr(line));
    }
    // A and B print a result and an ok, C prints its failure alone: 2 + 2 + 1 = 5 lines. The count
    // catches a result line from C or a line printed twice.
    EXPECT_EQ(std::ranges::count(UnitLines(run.out), '\n'), 5) << run.out;
}

TEST_F(CliFunctionTest, OptionsStandBeforeOrAfterTheCommand) {
    WriteBench(kFreshChips);
    // The three spellings ask for the same word and must print the same answer. The last one joins
    // values to their options and adds --quiet and --lang, which must not change or hide the
    // result.
    const Strings orders[] = {
        {"-p", "1", "-c", "AK6416", "modify", "--address", "4"},
        {"modify", "--address", "4", "-c", "AK6416", "-p", "1"},
        {"--programmer=1", "--quiet", "modify", "-cAK6416", "--address=4", "--lang", "ja"},
    };
    for (const Strings& arguments : orders) {
        CliRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << testing::PrintToString(arguments) << run.err;
        EXPECT_EQ(run.out, "FFFF\n");
    }
    folder.WriteFile("image.bin", Bytes(RandomBytes(kBigChip, 33)));
    CliRun program = Run({"-p", "0", "-c", "25C1024", "program", "image.bin", "--quiet"});
    EXPECT_EQ(program.exitCode, 0) << program.err;

    CliRun help = Run({"read", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("FILE")) << "the command's help, not the program's";
}

TEST_F(CliFunctionTest, RangeProgramWritesAndVerifiesOverOneConnection) {
    WriteBench(
        "[unit BRASK-10 0]\n"
        "chip = 25C020\n"
        "image = chip.bin\n");
    const std::string image = Bytes(RandomBytes(256, 34));
    folder.WriteFile("image.bin", image);

    // Start and length are hexadecimal, so 32 bytes from 0x10 to 0x2F are written.
    CliRun run =
        Run({"--trace", "trace.txt", "program", "--start", "10", "--length", "20", "image.bin"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Chip("chip.bin").substr(0x10, 0x20), image.substr(0x10, 0x20));
    const std::string trace = folder.ReadFile("trace.txt");
    std::size_t opens = 0;
    for (std::size_t at = trace.find("open \\\\.\\TolvUsbDrvDevice0 ok"); at != std::string::npos;
         at = trace.find("open \\\\.\\TolvUsbDrvDevice0 ok", at + 1)) {
        ++opens;
    }
    EXPECT_EQ(opens, 2u) << "one to list the unit, one for the write and the verify";
    // The compare's read follows the last page written, on the same connection.
    const Strings transfers = Transfers();
    // Calling back() on an empty vector is undefined, so the test has to stop here if the trace
    // held no transfers.
    ASSERT_FALSE(transfers.empty());
    EXPECT_EQ(transfers.back().substr(0, 2), "r ");
}

TEST_F(CliFunctionTest, CtrlCSaysAbortedAndExits130) {
    struct Case {
        Strings arguments;
        const char* aborted;
    };
    const Case cases[] = {
        {{"read", "out.bin"}, "Aborted"},
        {{"--lang", "ja", "status"}, "中断しました"},
    };
    for (const Case& c : cases) {
        // Called without Run and without a bench file, so the folder starts empty and the check
        // below can require that it still is.
        CliRun run = RunCliInterrupted(folder, c.arguments);
        // 130 follows the shell convention of 128 plus the signal number, and SIGINT is 2.
        EXPECT_EQ(run.exitCode, 130) << run.err;
        EXPECT_EQ(run.err, std::string(c.aborted) + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(folder.FileNames(), Strings{}) << "no file written";
    }
}

}  // namespace
}  // namespace pellam
