// Production runs with pellam-cli as a process: changed-only writes against their time targets,
// serial numbers, the production log, the block protection hint and the gang summary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_process.h"
#include "data/data_buffer.h"
#include "production/production_job.h"

namespace pellam {
namespace {

using testing::HasSubstr;

// Starts the command-line program on simulated benches and judges it by what it leaves behind:
// exit code, output, chip files, log and serial file. A test writes a bench and an image, runs the
// program through Run or one of the interrupting and parallel runners, then reads the files back
// from the shared folder. Numbers found on chips are compared with the numbers logged, so a repeat
// or a loss shows on either side. Chip files outlive a run, which lets a later run build on an
// earlier one; tests that must prove a chip untouched look for a chip file that was not there
// before.
class CliProductionTest : public testing::Test {
protected:
    // `units` units with `chip` and an image file u<N>.bin each: BRASK-20 units named U0 to U9
    // first, then BRASK-10 units, which report no name.
    void WriteBench(int units, const std::string& chip) {
        std::string bench;
        for (int i = 0; i < units; ++i) {
            // The unit index starts again at 0 for the BRASK-10 units, while the image file keeps
            // the running number: i = 12 gives "BRASK-10 2" with u12.bin. Beyond 20 units the
            // indexes would repeat.
            const std::string number = std::to_string(i % 10);
            bench += i < 10 ? "[unit BRASK-20 " + number + "]\nname = U" + number + "\n"
                            : "[unit BRASK-10 " + number + "]\n";
            bench += "chip = " + chip + "\nimage = u" + std::to_string(i) + ".bin\n";
        }
        folder.WriteFile("bench.ini", bench);
    }
    // The options go in front of the command. Tests that wait for or read progress text, such as
    // the CRC-32 line, call the runners directly and leave out -q.
    CliRun Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--sim", "bench.ini", "-q"});
        return RunCli(folder, arguments);
    }

    TempFolder folder;
};

double WireMilliseconds(const CliRun& run) {
    std::smatch match;
    // The pattern names U0, so this serves only benches with a unit of that name, and it reads
    // that unit's time alone.
    const std::regex stats("stats: U0 transfers=[0-9]+ wire_ms=([0-9.]+)");
    EXPECT_TRUE(std::regex_search(run.err, match, stats)) << run.err;
    // After a failed search the match is empty. The 0 keeps stod from being called on nothing, and
    // the check above has already failed the test.
    return match.empty() ? 0 : std::stod(match[1]);
}

TEST_F(CliProductionTest, ChangedOnlyProgramMeetsItsTimeTargetsOn25C1024) {
    // The three runs build on each other through u0.bin: the full one fills the chip, the second
    // changes 103 pages of it and the third finds nothing left to do.
    WriteBench(1, "25C1024");
    auto image = RandomBytes(131072, 31);
    folder.WriteFile("image.bin", Bytes(image));
    const CliRun full = Run({"--stats", "program", "-c", "25C1024", "image.bin"});
    ASSERT_EQ(full.exitCode, 0) << full.err;

    for (int page = 0; page < 1024; page += 10) {  // 103 of the 1024 pages of 128 bytes
        // XOR with a value that is not zero makes sure that the byte, and with it the page,
        // differs. The pages are 0, 10, 20 and so on to 1020.
        image[static_cast<std::size_t>(page * 128 + 7)] ^= 0x5A;
    }
    folder.WriteFile("changed.bin", Bytes(image));
    const CliRun changed =
        Run({"--stats", "program", "--changed-only", "-c", "25C1024", "changed.bin"});
    EXPECT_EQ(changed.exitCode, 0) << changed.err;
    // The two counts add up to the 1024 pages of the chip, so each page was either written or
    // found right.
    EXPECT_THAT(changed.out, HasSubstr("103 pages written, 921 already right"));
    EXPECT_EQ(folder.ReadFile("u0.bin"), Bytes(image));

    const CliRun same =
        Run({"--stats", "program", "--changed-only", "-c", "25C1024", "changed.bin"});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_THAT(same.out, HasSubstr("0 pages written, 1024 already right"));

    // Modelled time is deterministic; the margin only keeps timing tweaks from breaking this.
    const double fullMs = WireMilliseconds(full);
    // The target is a quarter of the full time, tightened by 5 percent: at most 23.75 percent.
    EXPECT_LE(WireMilliseconds(changed), 0.25 * fullMs * 0.95);
    // With nothing to write, what remains is mainly reading and comparing: at most 14.25 percent
    // of the full time.
    EXPECT_LE(WireMilliseconds(same), 0.15 * fullMs * 0.95);
}

TEST_F(CliProductionTest, SerialFormatsPatchEachUnitsCopyOrRefuseBeforeWriting) {
    WriteBench(1, "25C020");
    // An image of zeros makes a byte written outside the number's field stand out.
    const std::string image(256, '\0');
    folder.WriteFile("image.bin", image);
    struct Case {
        std::vector<std::string> options;
        std::string field;  // at 0x10; empty when refused with exit 2
    };
    // 4660 is 1234 hex and 305419896 is 12345678 hex, so the byte order can be read off the field;
    // without a format the number is four bytes, lowest first. The refused values lie one past
    // what fits: 65536 for two bytes, 10000 for four BCD digits, 1000 for three characters. None
    // of the fields holds a zero byte, which would end the string literal early.
    const Case cases[] = {
        {{"--serial", "4660", "--serial-format", "le16"}, "\x34\x12"},
        {{"--serial", "4660", "--serial-format", "be16"}, "\x12\x34"},
        {{"--serial", "305419896"}, "\x78\x56\x34\x12"},
        {{"--serial", "305419896", "--serial-format", "be32"}, "\x12\x34\x56\x78"},
        {{"--serial", "123456", "--serial-format", "bcd:3"}, "\x12\x34\x56"},
        {{"--serial", "42", "--serial-format", "ascii:6"}, "000042"},
        {{"--serial", "65536", "--serial-format", "le16"}, ""},
        {{"--serial", "10000", "--serial-format", "bcd:2"}, ""},
        {{"--serial", "1000", "--serial-format", "ascii:3"}, ""},
        {{"--serial", "1", "--serial-format", "le24"}, ""},
        {{"--serial", "-1"}, ""},
        {{"--serial", "1", "--serial-at", "FE"}, ""},               // beyond the chip
        {{"--serial", "1", "--start", "0", "--length", "10"}, ""},  // outside the range
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"program", "image.bin", "--serial-at", "10"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        std::string name;
        for (const std::string& option : c.options) {
            name += option + " ";
        }
        SCOPED_TRACE(name);
        // The previous case may have written the chip. Without its file, a u0.bin found after the
        // run can only come from this run.
        std::remove(folder.Path("u0.bin").c_str());
        const CliRun run = Run(arguments);
        if (c.field.empty()) {
            EXPECT_EQ(run.exitCode, 2) << run.err;
            EXPECT_THAT(folder.FileNames(), testing::Not(testing::Contains("u0.bin")))
                << "the chip was not touched";
            continue;
        }
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::string chip = folder.ReadFile("u0.bin");
        // substr with the field's length compares just the number, whatever its format's width,
        // and the next line checks that the image follows right behind it.
        EXPECT_EQ(chip.substr(0x10, c.field.size()), c.field);
        EXPECT_EQ(chip.substr(0x10 + c.field.size()), image.substr(0x10 + c.field.size()));
    }
    EXPECT_EQ(folder.ReadFile("image.bin"), image) << "the user's file is never patched";
}

// The fields of one CSV line, quotes undone; a line that is not well-formed gives nothing.
std::vector<std::string> CsvFields(const std::string& line) {
    // Starts with one empty field, so a line without commas gives one field and an empty line
    // gives one empty field.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A doubled quote inside quotes stands for one quote. This must be tested before the plain
        // quote below, which would close the field. The text "img,""A"".bin" with its outer quotes
        // becomes img,"A".bin, one field with its comma kept.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            // Steps over the second quote of the pair.
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    // A quote still open at the end means a torn line. The empty result makes the caller's size
    // check or at() fail instead of passing on half a line.
    return quoted ? std::vector<std::string>{} : fields;
}

// Splits at every line end, even one inside quotes. Such a record falls into two pieces with an
// open quote each, so both give empty rows and the callers notice.
std::vector<std::vector<std::string>> LogRows(const std::string& log) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        rows.push_back(CsvFields(line));
    }
    return rows;
}

// Columns count from 0. The tests below also use 1 for the unit, 5 for the command, 6 for the
// image, 9 for the result, 10 for the exit code, 11 for the pages written, 13 for the job and 14
// for the station.
constexpr std::size_t kSerialColumn = 8;

TEST_F(CliProductionTest, GangOfFiveWithASerialFileNeverRepeatsANumber) {
    WriteBench(5, "25C020");
    folder.WriteFile("image.bin", Bytes(RandomBytes(256, 32)));
    std::set<std::string> logged;
    // The second run gives --serial 500 again, yet goes on from the file: the option only starts a
    // serial file that does not exist yet. The runs take 500 to 504 and 505 to 509.
    for (int run = 0; run < 2; ++run) {
        const CliRun program =
            Run({"program", "-p", "all", "image.bin", "--serial", "500", "--serial-at", "0",
                 "--serial-file", "next.txt", "--log", "log.csv"});
        ASSERT_EQ(program.exitCode, 0) << program.err;
        EXPECT_EQ(folder.ReadFile("next.txt"), run == 0 ? "505\n" : "510\n");
        // U4 is the fifth unit and gets the last number of its run: 504, then 509.
        EXPECT_THAT(program.out, testing::ContainsRegex("U4 +ok +50" + std::to_string(4 + 5 * run)))
            << "the gang's table";
    }
    for (const auto& row : LogRows(folder.ReadFile("log.csv"))) {
        logged.insert(row.at(kSerialColumn));
    }
    // The header row was collected with the others. Its cell in this column is the word serial.
    logged.erase("serial");
    // Ten units were programmed in two runs, so fewer than ten distinct numbers would mean a
    // repeat. The set orders text, which agrees with the order of numbers here because each has
    // three digits.
    EXPECT_EQ(logged.size(), 10u);
    EXPECT_EQ(*logged.begin(), "500");
    EXPECT_EQ(*logged.rbegin(), "509");
    std::set<std::string> onChips;
    for (int i = 0; i < 5; ++i) {
        // The number was written at 0 in four bytes, so the first four bytes of a chip are its
        // number. The files hold the second run's five.
        onChips.insert(folder.ReadFile("u" + std::to_string(i) + ".bin").substr(0, 4));
    }
    EXPECT_EQ(onChips.size(), 5u);
}

TEST_F(CliProductionTest, AFailedUnitLeavesAGapThatIsLogged) {
    // U1 stands between two good units, so the test shows that its failure neither stops U2 nor
    // moves U2's number.
    folder.WriteFile("bench.ini",
                     "[unit BRASK-20 0]\nname = U0\nchip = 25C020\n"
                     "[unit BRASK-20 1]\nname = U1\nchip = 25C020\nstop_after_bytes = 0\n"
                     "[unit BRASK-20 2]\nname = U2\nchip = 25C020\n");
    folder.WriteFile("image.bin", Bytes(RandomBytes(256, 36)));
    const CliRun run = Run({"program", "-p", "all", "image.bin", "--serial", "100", "--serial-at",
                            "0", "--serial-file", "next.txt", "--log", "log.csv"});
    EXPECT_EQ(run.exitCode, 5) << run.err;
    EXPECT_THAT(run.err,
                HasSubstr("U1: serial number 101 may be on the chip and is never given again"));
    // Three numbers were taken, 100 to 102, and the file moves past all of them. U1's 101 is not
    // handed back, because part of it may already be on the chip.
    EXPECT_EQ(folder.ReadFile("next.txt"), "103\n");
    const auto rows = LogRows(folder.ReadFile("log.csv"));
    const auto failed =
        std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.at(1) == "U1"; });
    // Must be fatal: the checks below read through this iterator.
    ASSERT_NE(failed, rows.end());
    EXPECT_EQ(failed->at(kSerialColumn), "101");
    EXPECT_EQ(failed->at(9), "chip operation failed");
    EXPECT_EQ(failed->at(10), "5");
    EXPECT_EQ(failed->at(11), "") << "no pages known to be written";
}

TEST_F(CliProductionTest, TwentyUnitsAtOnceLogOneWellFormedLineEach) {
    WriteBench(20, "25C020");
    // A name with a comma and quotes forces the log to quote the field and to double the quotes
    // inside.
    folder.WriteFile("img,\"A\".bin", Bytes(RandomBytes(256, 33)));
    for (int run = 0; run < 2; ++run) {
        // The second run appends to the log of the first, which shows that the header is written
        // once.
        const CliRun program = Run({"program", "-p", "all", "img,\"A\".bin", "--log", "log.csv"});
        ASSERT_EQ(program.exitCode, 0) << program.err;
    }
    const auto rows = LogRows(folder.ReadFile("log.csv"));
    ASSERT_EQ(rows.size(), 41u) << "one header, then a line per unit and run";
    EXPECT_EQ(rows[0].front(), "time");
    std::set<std::string> units;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // Two units writing into each other's line would change its number of fields. It is fatal
        // because the fixed columns are read right after it.
        ASSERT_EQ(row.size(), rows[0].size()) << "line " << i;
        units.insert(row[1]);
        EXPECT_THAT(row[0], testing::MatchesRegex("20[0-9-]+T[0-9:]+Z"));
        EXPECT_EQ(row[5], "program");
        EXPECT_EQ(row[6], "img,\"A\".bin");
        EXPECT_THAT(row[7], testing::MatchesRegex("[0-9A-F]{8}"));
        EXPECT_EQ(row[9], "ok");
        EXPECT_EQ(row[10], "0");
        EXPECT_EQ(row[11], "64") << "pages of 4 bytes";
        EXPECT_GT(std::stod(row[12]), 0.0);
    }
    // The units that report no name need labels of their own. If two shared one, the set would
    // hold fewer than 20.
    EXPECT_EQ(units.size(), 20u);
}

TEST_F(CliProductionTest, ALogOrSerialFileThatCannotBeWrittenStopsBeforeAnyChip) {
    WriteBench(1, "25C020");
    folder.WriteFile("image.bin", Bytes(RandomBytes(256, 34)));
    folder.WriteFile("next.txt", "77\n");
    // In the first case the serial file is good and only the log fails, so a number taken before
    // the log was opened would show in next.txt. In the second the serial file itself has no
    // folder to go into.
    const std::vector<std::string> cases[] = {
        {"--log", "missing/log.csv", "--serial-file", "next.txt", "--serial-at", "0"},
        {"--serial-file", "missing/next.txt", "--serial", "1", "--serial-at", "0"},
    };
    for (const auto& options : cases) {
        std::vector<std::string> arguments{"program", "image.bin"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const CliRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 4) << run.err;
        EXPECT_THAT(run.err, HasSubstr("missing/"));
        EXPECT_THAT(folder.FileNames(), testing::Not(testing::Contains("u0.bin")));
    }
    EXPECT_EQ(folder.ReadFile("next.txt"), "77\n") << "no number was taken";
}

TEST_F(CliProductionTest, FailedVerifyNamesTheBlockProtectedRange) {
    struct Case {
        const char* chip;
        int size;
        int bits;  // BP1 BP0
        const char* range;
    };
    // BP1 BP0 protect the top quarter, the top half or the whole chip. For the 25C256 a quarter is
    // 2000 hex, so 01 starts at 6000; for the 25C1024 it is 8000 hex, so 01 starts at 18000.
    const Case cases[] = {
        {"25C256", 0x8000, 1, "(BP1 BP0 = 01) keeps writes out of 6000-7FFF"},
        {"25C256", 0x8000, 2, "(BP1 BP0 = 10) keeps writes out of 4000-7FFF"},
        {"25C256", 0x8000, 3, "(BP1 BP0 = 11) keeps writes out of 0-7FFF"},
        {"25C1024", 0x20000, 1, "(BP1 BP0 = 01) keeps writes out of 18000-1FFFF"},
        {"25C1024", 0x20000, 2, "(BP1 BP0 = 10) keeps writes out of 10000-1FFFF"},
        {"25C1024", 0x20000, 3, "(BP1 BP0 = 11) keeps writes out of 0-1FFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.range);
        WriteBench(1, c.chip);
        // An erased chip differs from the random image, so a write that the protection blocks
        // leaves differences for the verify to find.
        folder.WriteFile("u0.bin", std::string(static_cast<std::size_t>(c.size), '\xFF'));
        // BP0 is bit 2 and BP1 bit 3 of the status register: 1, 2 and 3 become 04, 08 and 0C.
        folder.WriteFile("u0.bin.status", std::string(1, static_cast<char>(c.bits << 2)));
        folder.WriteFile("image.bin", Bytes(RandomBytes(c.size, 35)));
        char start[16];
        // The last 100 hex bytes, 7F00 or 1FF00 onward, lie inside the protected range of each
        // case.
        std::snprintf(start, sizeof start, "%X", c.size - 0x100);
        const CliRun run =
            Run({"program", "-c", c.chip, "image.bin", "--start", start, "--length", "100"});
        // The chip ignores writes to protected pages without an error, so the run ends in 1 for
        // differences and not in 5 for a failed operation.
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_THAT(run.err, HasSubstr(std::string("Block protection ") + c.range));
        // The command in the hint names the unit by its index, 0, and not by its name U0.
        EXPECT_THAT(run.err, HasSubstr(std::string("Lift it with: pellam-cli status --set 0 -c ") +
                                       c.chip + " -p 0"));
    }
}

TEST_F(CliProductionTest, AnOutputThatIsNoRegularFileIsRefusedBeforeAnyOpen) {
    WriteBench(1, "25C020");
    folder.WriteFile("image.bin", Bytes(RandomBytes(256, 40)));
    ASSERT_EQ(mkfifo(folder.Path("pipe").c_str(), 0600), 0);
    // Opening a pipe for writing blocks until somebody reads it, so the kind of file has to be
    // checked before the open. /dev/null would open at once but is refused by the same rule.
    const std::vector<std::string> cases[] = {
        {"--log", "pipe"},
        {"--serial-file", "pipe", "--serial", "1", "--serial-at", "0"},
        {"--trace", "pipe"},
        {"--log", "/dev/null"},
    };
    for (const auto& options : cases) {
        SCOPED_TRACE(options[0] + " " + options[1]);
        std::vector<std::string> arguments{"--sim", "bench.ini", "program", "image.bin"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const CliRun run = RunCli(folder, arguments, 20);  // an open of the pipe waits for ever
        EXPECT_EQ(run.exitCode, 4) << run.err;
        EXPECT_THAT(run.err, HasSubstr(options[1] + ": is not a regular file"));
        // The whole folder is compared, so a chip file, a log, a lock or a temporary copy left
        // behind would each fail the test.
        EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"bench.ini", "image.bin", "pipe"}))
            << "no chip touched, no file made";
    }
}

TEST_F(CliProductionTest, CtrlCBeforeAnythingTakesNoNumberAndTouchesNoChip) {
    WriteBench(3, "25C020");
    folder.WriteFile("image.bin", Bytes(RandomBytes(256, 41)));
    // Holds a number already, so one taken too early would change the file from 500.
    folder.WriteFile("next.txt", "500\n");
    const CliRun run = RunCliInterrupted(
        folder, {"--sim", "bench.ini", "-q", "program", "-p", "all", "image.bin", "--serial-at",
                 "0", "--serial-file", "next.txt", "--log", "log.csv"});
    // 130 is 128 plus 2, the number of SIGINT, as shells report a program ended by Ctrl-C.
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_EQ(run.err, "Aborted\n");
    EXPECT_EQ(folder.ReadFile("next.txt"), "500\n");
    // Neither log.csv nor a lock file may appear: the interrupt has to take effect before any
    // output is opened.
    EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"bench.ini", "image.bin", "next.txt"}));
}

// A power cut after the run must not bring the old number back: the new file's bytes, then its
// name (the folder) reach the disk, in that order.
TEST_F(CliProductionTest, TheSerialFileIsFlushedBeforeAndAfterItsRename) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer refuses a library preloaded before its own";
#endif
    WriteBench(1, "25C020");
    folder.WriteFile("image.bin", Bytes(RandomBytes(256, 47)));
    // The journal lies beside the test's folder and not in it, so it does not mix with the files
    // under test. The process id keeps test processes running at the same time apart.
    const std::string journal = folder.Path("") + "../journal-" + std::to_string(getpid());
    CliRun run;
    {
        // The variables reach only programs started inside this block. They must be gone before
        // anything else is run.
        const ScopedEnvironment preload(
            {{"LD_PRELOAD", PELLAM_FAULT_PRELOAD}, {"FAULT_JOURNAL", journal}});
        run = Run({"write", "image.bin", "--serial", "7", "--serial-at", "0", "--serial-file",
                   "next.txt"});
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream in(journal);
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);) {
        calls.push_back(line);
    }
    std::remove(journal.c_str());
    // The program renames by the names it was given; the journal's flushes name whole paths.
    const auto renamed = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
        // The temporary name has a changing middle part, so only its start and end are compared.
        return call.starts_with("rename next.txt.") && call.ends_with(".tmp next.txt");
    });
    ASSERT_NE(renamed, calls.end()) << testing::PrintToString(calls);
    // 7 is the length of "rename ". What follows up to the next space is the old name: "rename
    // next.txt.X.tmp next.txt" gives next.txt.X.tmp.
    const std::string temporary = renamed->substr(7, renamed->find(' ', 7) - 7);
    // The journal names files by their resolved paths, so symbolic links on the way to the
    // temporary folder have to be resolved here too.
    const std::string here = std::filesystem::canonical(folder.Path("")).string();
    // The search stops at the rename, so a flush of the new file that came later would not be
    // found and the test would fail.
    EXPECT_NE(std::find(calls.begin(), renamed, "fsync " + here + "/" + temporary), renamed)
        << "the new file flushed before the rename";
    // Searching from the rename on ignores an earlier flush of the folder, which would not cover
    // the new name.
    EXPECT_NE(std::find(renamed, calls.end(), "fsync " + here), calls.end())
        << "its folder flushed after it";
    EXPECT_EQ(folder.ReadFile("next.txt"), "8\n");
}

// The serial file's new copy cannot take its name (a share gone in between): the run stops before
// any chip, and the copy is not left behind.
TEST_F(CliProductionTest, ASerialFileThatCannotBeRenamedLeavesNoCopyAndNoChipTouched) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer refuses a library preloaded before its own";
#endif
    WriteBench(1, "25C020");
    folder.WriteFile("image.bin", Bytes(RandomBytes(256, 48)));
    folder.WriteFile("next.txt", "7\n");
    CliRun run;
    {
        // Makes the rename fail inside the started program, after the new copy has been written.
        const ScopedEnvironment preload(
            {{"LD_PRELOAD", PELLAM_FAULT_PRELOAD}, {"FAULT_RENAME", "1"}});
        run = Run({"write", "image.bin", "--serial-at", "0", "--serial-file", "next.txt"});
    }
    EXPECT_EQ(run.exitCode, 4) << run.err;
    EXPECT_THAT(run.err, HasSubstr("next.txt"));
    // The old file keeps its content because the new number goes to a copy first and replaces the
    // file only by the rename.
    EXPECT_EQ(folder.ReadFile("next.txt"), "7\n");
    for (const std::string& name : folder.FileNames()) {
        EXPECT_FALSE(name.ends_with(".tmp")) << name << " left behind";
    }
    EXPECT_THAT(folder.FileNames(), testing::Not(testing::Contains("u0.bin"))) << "chip touched";
}

// A run that finds the serial file locked (here by the test, as a run stuck with it would) says
// whose lock it waits for, and Ctrl-C ends the wait at once, taking no number.
TEST_F(CliProductionTest, AWaitForTheSerialLockIsSaidAndCtrlCEndsIt) {
    WriteBench(1, "25C020");
    folder.WriteFile("image.bin", Bytes(RandomBytes(256, 48)));
    folder.WriteFile("next.txt", "500\n");
    // The lock belongs to the open file, and a descriptor inherited by a started program would
    // share it and keep it alive. Closing on exec makes the test the only holder, so the close
    // below really frees it.
    const int held = open(folder.Path("next.txt.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        // Starts below zero so that a run which never named the lock can be told from one that
        // ended at once.
        long afterSignal = -1;
        const CliRun run = RunCliInterruptedAt(
            folder,
            {"--sim", "bench.ini", "--lang", language, "write", "image.bin", "--serial-at", "0",
             "--serial-file", "next.txt", "--log", "log.csv"},
            "next.txt.lock", afterSignal);
        EXPECT_EQ(run.exitCode, 130) << run.err;
        EXPECT_GE(afterSignal, 0) << "the wait was said: " << run.err;
        EXPECT_LT(afterSignal, 1000) << "Ctrl-C ends it at once";
        // Compared as std::string, since == on two char pointers would compare addresses. The
        // English text also pins "Aborted" as the very next line, with nothing said in between.
        EXPECT_THAT(run.err, HasSubstr(language == std::string("en")
                                           ? "waiting for the lock next.txt.lock, which another "
                                             "run holds (Ctrl-C stops)\nAborted\n"
                                           : "next.txt.lock のロックを別の実行が持っています。"));
        EXPECT_EQ(folder.ReadFile("next.txt"), "500\n");
        EXPECT_THAT(folder.FileNames(), testing::Not(testing::Contains("u0.bin")));
        // At most the header may be there, depending on whether the log was started before the
        // wait.
        EXPECT_LE(LogRows(folder.ReadFile("log.csv")).size(), 1u)
            << "no line for a run that never began";
    }
    // Releases the lock. The run that follows finds it free, takes 500 and moves the file to 501.
    close(held);
    const CliRun free =
        Run({"write", "image.bin", "--serial-at", "0", "--serial-file", "next.txt"});
    EXPECT_EQ(free.exitCode, 0) << free.err;
    EXPECT_THAT(free.err, testing::Not(HasSubstr("waiting"))) << "no word of a wait not made";
    EXPECT_EQ(folder.ReadFile("next.txt"), "501\n");
}

// "pace = real": the bench waits out its modelled time, measured inside the run (a slow start of
// the process proves nothing), where a virtual bench takes far less; Ctrl-C still stops a paced
// round at once.
TEST_F(CliProductionTest, APacedBenchTakesItsModelledTimeAndStopsAtOnce) {
    // Each image fills its chip: 0x8000 bytes for the 25C256, 0x800 for the 25C160. The small chip
    // keeps the paced run short.
    folder.WriteFile("fw.bin", Bytes(RandomBytes(0x8000, 63)));
    folder.WriteFile("small.bin", Bytes(RandomBytes(0x800, 64)));
    const std::string units =
        "[unit BRASK-20 0]\nname = U0\nchip = 25C160\n[unit BRASK-20 1]\nname = U1\n"
        "chip = 25C256\n[unit BRASK-20 2]\nname = U2\nchip = 25C256\n";
    for (const bool paced : {true, false}) {
        SCOPED_TRACE(paced ? "paced" : "virtual");
        // The two benches differ only in this section, so the difference in elapsed time comes
        // from the pacing alone.
        folder.WriteFile("bench.ini", (paced ? "[timing]\npace = real\n" : "") + units);
        const CliRun small = Run({"--stats", "program", "-p", "U0", "-c", "25C160", "small.bin"});
        ASSERT_EQ(small.exitCode, 0) << small.err;
        std::smatch match;
        ASSERT_TRUE(std::regex_search(small.err, match, std::regex("elapsed_ms=([0-9.]+)")))
            << small.err;
        // The program's own clock reading, to be compared with the modelled time that the same run
        // reports.
        const double elapsed = std::stod(match[1]);
        const double modelled = WireMilliseconds(small);
        if (paced) {
            // The bench's timeline may begin the command up to its idle limit (50 ms) behind.
            EXPECT_GE(elapsed, modelled - 50);
        } else {
            EXPECT_LT(elapsed, modelled / 2) << "a virtual bench waits for nothing";
        }
    }

    // The loop ended with the virtual bench, so the paced one has to be written again before the
    // interrupt is tried.
    folder.WriteFile("bench.ini", "[timing]\npace = real\n" + units);
    folder.WriteFile("line.pjob", "[job]\nchip = 25C256\nprogrammer = U1, U2\nimage = fw.bin\n");
    long afterSignal = -1;
    // Runs without -q because the interrupt waits for the "CRC-32 of" line, which is printed once
    // the job has read its image.
    const CliRun stopped = RunCliInterruptedAt(folder, {"--sim", "bench.ini", "run", "line.pjob"},
                                               "CRC-32 of", afterSignal);
    EXPECT_EQ(stopped.exitCode, 130) << stopped.err;
    EXPECT_GE(afterSignal, 0);
    // A full program would need about 4.4 seconds, so an end within 2 means that the waiting
    // itself was cut short.
    EXPECT_LT(afterSignal, 2000) << "a 25C256 program takes 4.4 s on the bench: stopped early";
}

// A bench of `units` units with a 25C020 each: BRASK-20 units U0 to U9 first, then BRASK-10
// units; the unit at `failing` never gets ready.
std::string JobBench(int units, int failing) {
    std::string bench;
    for (int i = 0; i < units; ++i) {
        // As in WriteBench, indexes start again for the BRASK-10 units, so 20 units are the most
        // that keep indexes apart.
        const std::string number = std::to_string(i % 10);
        bench += i < 10 ? "[unit BRASK-20 " + number + "]\nname = U" + number + "\n"
                        : "[unit BRASK-10 " + number + "]\n";
        bench += "chip = 25C020\nimage = u" + std::to_string(i) + ".bin\n";
        bench += i == failing ? "fail_ioctl = 0x222070\n" : "";  // never powered: no write
    }
    return bench;
}

std::string LittleEndianAt16(const std::string& chip) {
    // Reads the four bytes at decimal 16, which is the 10 hex the jobs give as serial-at, from the
    // highest down: E8 03 00 00 becomes 1000. The cast keeps a byte such as E8 from being
    // sign-extended and filling the upper bits. A file too short to hold the number makes at()
    // throw.
    std::uint32_t number = 0;
    for (int i = 3; i >= 0; --i) {
        number = number << 8 | static_cast<std::uint8_t>(chip.at(static_cast<std::size_t>(16 + i)));
    }
    return std::to_string(number);
}

TEST_F(CliProductionTest, RunRefusesABadJobOrAChangedImageBeforeAnyChip) {
    WriteBench(1, "25C020");
    folder.WriteFile("fw.bin", Bytes(RandomBytes(256, 60)));
    struct Case {
        std::string job;  // "" for no job file at all
        int exitCode;
        std::string said;
    };
    const std::string head = "[job]\nchip = 25C020\n";
    const Case cases[] = {
        {"", 4, "cannot read the job file job.pjob"},
        {head + "image = fw.bin\nspeed = 5\n", 2, "job.pjob, line 4: unknown key speed"},
        {head + "image = fw.bin\nserial = ten\n", 2, "job.pjob, line 4: --serial and"},
        {head + "image = fw.bin\nserial = 1001\nserial-at = 10\n", 2,
         "job.pjob, line 4: a job that numbers chips needs a serial file"},
        {"[job]\nimage = fw.bin\n", 2, "job.pjob: chip is missing"},
        {head + "image = gone.bin\n", 4, "gone.bin"},
        {head + "image = fw.bin\nimage-crc32 = 0BADF00D\n", 4,
         "the image changed since the job was saved: the CRC-32 of fw.bin is "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        // The first case needs the job file to be absent.
        std::remove(folder.Path("job.pjob").c_str());
        if (!c.job.empty()) {
            folder.WriteFile("job.pjob", c.job);
        }
        const CliRun run = RunCli(folder, {"--sim", "bench.ini", "run", "job.pjob"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.said));
        EXPECT_THAT(folder.FileNames(), testing::Not(testing::Contains("u0.bin")));
    }
    // The CRC-32 a job without one found is the one that lets it run.
    folder.WriteFile("job.pjob", head + "image = fw.bin\n");
    // Leaves out -q, because the CRC-32 is read from the run's messages.
    const CliRun found = RunCli(folder, {"--sim", "bench.ini", "run", "job.pjob"});
    ASSERT_EQ(found.exitCode, 0) << found.err;
    std::smatch crc;
    ASSERT_TRUE(std::regex_search(found.err, crc, std::regex("CRC-32 of fw.bin: ([0-9A-F]{8})")));
    // The value goes back into the job just as it was printed, which shows that the printed form
    // and the job's form are the same.
    folder.WriteFile("job.pjob", head + "image = fw.bin\nimage-crc32 = " + crc[1].str() + "\n");
    const CliRun same = Run({"run", "job.pjob"});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(folder.ReadFile("u0.bin"), folder.ReadFile("fw.bin"));
}

// The image replaced between the job's check and the load would be programmed unchecked: the
// bytes checked are the bytes loaded.
TEST_F(CliProductionTest, RunProgramsTheImageBytesItChecked) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer refuses a library preloaded before its own";
#endif
    WriteBench(1, "25C020");
    const std::string checked = Bytes(RandomBytes(256, 63));
    folder.WriteFile("fw.bin", checked);
    // As long as the checked image and different in content, so neither size nor range could give
    // the swap away.
    folder.WriteFile("other.bin", Bytes(RandomBytes(256, 64)));
    // Computed from the bytes in memory, so the job expects the first image whatever happens to
    // the file.
    const std::uint32_t crc =
        BufferCrc32(reinterpret_cast<const std::uint8_t*>(checked.data()), 256);
    folder.WriteFile(
        "job.pjob", "[job]\nchip = 25C020\nimage = fw.bin\nimage-crc32 = " + Crc32Text(crc) + "\n");
    CliRun run;
    {
        // Has the preloaded library put other.bin in the place of fw.bin while the job runs.
        const ScopedEnvironment preload(
            {{"LD_PRELOAD", PELLAM_FAULT_PRELOAD}, {"FAULT_SWAP", "fw.bin:other.bin"}});
        run = Run({"run", "job.pjob"});
    }
    // Checked first and fatal: if the swap had not happened, the right bytes on the chip would
    // prove nothing.
    ASSERT_EQ(folder.ReadFile("fw.bin"), Bytes(RandomBytes(256, 64)))
        << "the file was not replaced";
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(folder.ReadFile("u0.bin"), checked);
}

// A job's programmer list is read as the window reads it: the units named run; one not attached
// is said and ends the run in exit 3 while the others are programmed.
TEST_F(CliProductionTest, RunTakesTheJobsListOfProgrammers) {
    WriteBench(3, "25C020");
    const std::string image = Bytes(RandomBytes(256, 65));
    folder.WriteFile("fw.bin", image);
    struct Case {
        const char* programmers;
        int exitCode;
        std::vector<bool> programmed;
    };
    // The lists are written with and without a space after the comma, and both have to be split
    // alike. U9 does not exist on this bench of three.
    const Case cases[] = {
        {"U0, U2", 0, {true, false, true}},
        {"U1,U9", 3, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programmers);
        // Without this, U0 and U2 would still hold the image from the first case and seem to be
        // programmed in the second.
        for (const char* chip : {"u0.bin", "u1.bin", "u2.bin"}) {
            std::remove(folder.Path(chip).c_str());
        }
        folder.WriteFile("job.pjob", std::string("[job]\nchip = 25C020\nimage = fw.bin\n"
                                                 "programmer = ") +
                                         c.programmers + "\nlog = log.csv\n");
        const CliRun run = Run({"run", "job.pjob"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(folder.ReadFile("u" + std::to_string(i) + ".bin") == image,
                      c.programmed[static_cast<std::size_t>(i)])
                << "U" << i;
        }
        if (c.exitCode != 0) {
            EXPECT_THAT(run.err, HasSubstr("U9"));
        }
    }
    // Both cases append to one log. The header shows the column's name, and the units' lines name
    // the command given, run, not the work it does.
    for (const auto& row : LogRows(folder.ReadFile("log.csv"))) {
        EXPECT_TRUE(row.at(5) == "command" || row.at(5) == "run") << row.at(5);
    }
}

// Files of this process and the programs it starts end at `bytes`: a write beyond fails (EFBIG),
// as on a full disk, instead of ending the writer.
class ScopedFileSizeLimit {
public:
    // An ignored signal stays ignored in the programs started from here, and so does the size
    // limit. Otherwise SIGXFSZ would end the program at its first write past the limit, and it
    // could not report the error. signal returns the former handler, which is kept.
    explicit ScopedFileSizeLimit(rlim_t bytes) : ignored_(signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit() {
        // The limit goes first and the handler second, so at no time can a write meet the limit
        // with the signal active.
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, ignored_);
    }

private:
    rlimit old_{};
    // The handler that was in force before, to be put back; it is not the ignoring one.
    sighandler_t ignored_;
};

// Chips programmed and verified whose log lines cannot be written: each unit says "log not
// written" in its table line, its JSON and its exit code, and its number, on the chip, is never
// given again even where the job reuses numbers.
TEST_F(CliProductionTest, AUnitWhoseLogLineIsNotWrittenFailsAndKeepsItsNumber) {
    WriteBench(2, "25C020");
    folder.WriteFile("fw.bin", Bytes(RandomBytes(256, 66)));
    folder.WriteFile("job.pjob",
                     "[job]\nchip = 25C020\nprogrammer = all\nimage = fw.bin\nserial = 100\n"
                     "serial-at = 10\nserial-file = next.txt\nserial-on-failure = reuse\n"
                     "log = log.csv\n");
    constexpr rlim_t kLimit = 4096;
    // The file is exactly as long as the limit, so even a single added byte fails. The chip images
    // and the serial file stay far below it and are written as usual.
    folder.WriteFile("log.csv", std::string(kLimit, '\n'));  // full
    CliRun json;
    CliRun text;
    {
        // The limit holds for the test's own writes too, so the block contains just the two runs.
        const ScopedFileSizeLimit full(kLimit);
        json = Run({"run", "job.pjob", "--json"});
        text = Run({"run", "job.pjob"});
    }
    EXPECT_EQ(json.exitCode, 4) << json.err;
    const nlohmann::json document = nlohmann::json::parse(json.out);
    // Both chips were programmed, yet both count as failed: a unit without its log line has not
    // passed.
    EXPECT_EQ(document["counts"], nlohmann::json({{"passed", 0}, {"failed", 2}}));
    for (const nlohmann::json& unit : document["units"]) {
        SCOPED_TRACE(unit.dump());
        EXPECT_THAT(unit["result"].get<std::string>(), testing::StartsWith("log not written: "));
        EXPECT_EQ(unit["exit_code"], 4);
        EXPECT_THAT(unit["error"].get<std::string>(), HasSubstr("log.csv"));
    }
    EXPECT_EQ(text.exitCode, 4) << text.err;
    EXPECT_THAT(text.out, testing::ContainsRegex("\nU1 +log not written: "));
    // Two runs of two units took 100 to 103.
    EXPECT_EQ(folder.ReadFile("next.txt"), "104\n");
    // The job asks for reuse, but these numbers are on chips. The reuse file must stay empty, or a
    // later chip would get one of them again.
    EXPECT_EQ(folder.ReadFile("next.txt.reuse"), "") << "a number on a chip given back";
    EXPECT_THAT(text.err, HasSubstr("serial number 103 may be on the chip"));
}

// Rounds of 3 and of 20 units from a job in a folder of its own, one unit never powered: with
// discard its numbers are gaps, with reuse the next unit gets them; never one number twice.
TEST_F(CliProductionTest, RunRoundsKeepEveryNumberOnceWithDiscardAndReuse) {
    folder.WriteFile("fw.bin", Bytes(RandomBytes(256, 61)));
    for (const int units : {3, 20}) {
        for (const char* onFailure : {"discard", "reuse"}) {
            SCOPED_TRACE(std::to_string(units) + " " + onFailure);
            folder.WriteFile("bench.ini", JobBench(units, 1));
            // Clears what the previous combination left, so that its chips and numbers do not
            // count here. The job's folder still holds files, which remove cannot handle; that is
            // left to remove_all below.
            for (const std::string& name : folder.FileNames()) {
                if (name.starts_with("u") || name.starts_with("line")) {
                    std::remove(folder.Path(name).c_str());
                }
            }
            std::filesystem::remove_all(folder.Path("line"));
            std::filesystem::create_directory(folder.Path("line"));
            // The image is given as ../fw.bin and the other files by bare names, because a job's
            // paths start from the job's own folder and not from the one the program runs in.
            folder.WriteFile("line/a.pjob", std::string("[job]\nchip = 25C020\nprogrammer = all\n"
                                                        "image = ../fw.bin\nserial = 100\n"
                                                        "serial-at = 10\nserial-file = next.txt\n"
                                                        "log = production.csv\n"
                                                        "serial-on-failure = ") +
                                                onFailure + "\n");
            std::set<std::string> onChips;
            for (int round = 0; round < 2; ++round) {
                const CliRun run = Run({"run", "line/a.pjob"});
                // The unit without power ends the round in 3, although the others are programmed.
                EXPECT_EQ(run.exitCode, 3) << run.err;
                for (int i = 0; i < units; ++i) {
                    if (i != 1) {
                        // insert reports whether the number was new. The set lives through both
                        // rounds, so a repeat is caught within a round and between rounds. The
                        // chips must be read after each round, before the next one overwrites
                        // them.
                        EXPECT_TRUE(onChips
                                        .insert(LittleEndianAt16(
                                            folder.ReadFile("u" + std::to_string(i) + ".bin")))
                                        .second)
                            << "unit " << i << " round " << round;
                    }
                }
            }
            const bool reuse = onFailure == std::string("reuse");
            // Discard: 2 * units numbers taken, U1's two are gaps. Reuse: U1's first goes to the
            // second round's first unit, so one number fewer is taken and one waits.
            const int taken = 2 * units - (reuse ? 1 : 0);
            // With 3 units, discard takes 100 to 105 and leaves 106. With reuse, the first round
            // takes 100 to 102 and gives back 101; the second takes 101, 103 and 104, gives back
            // 103 and leaves 105.
            EXPECT_EQ(folder.ReadFile("line/next.txt"), std::to_string(100 + taken) + "\n");
            // Each round programs all units but U1: 4 numbers for 3 units, 38 for 20.
            EXPECT_EQ(onChips.size(), static_cast<std::size_t>(2 * (units - 1)));
            const auto rows = LogRows(folder.ReadFile("line/production.csv"));
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(1 + 2 * units));
            EXPECT_EQ(rows[0].at(13), "job");
            EXPECT_EQ(rows[0].at(14), "station");
            std::set<std::string> passed;
            std::vector<std::string> failed;  // U1's numbers, round by round
            for (std::size_t i = 1; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i].at(5), "run");
                EXPECT_EQ(rows[i].at(13), "a.pjob");
                EXPECT_FALSE(rows[i].at(14).empty());
                if (rows[i].at(9) == "ok") {
                    passed.insert(rows[i].at(kSerialColumn));
                } else {
                    EXPECT_EQ(rows[i].at(1), "U1");
                    failed.push_back(rows[i].at(kSerialColumn));
                }
            }
            EXPECT_EQ(passed, onChips) << "the log says which number each unit got";
            ASSERT_EQ(failed.size(), 2u);
            // For 3 units, U1 fails first with 101. With reuse U0 gets it in the second round;
            // with discard it appears on no chip.
            EXPECT_EQ(onChips.contains(failed[0]), reuse) << "U1's first number went on";
            EXPECT_FALSE(onChips.contains(failed[1]));
            // The number given back in the last round has not been taken by anyone yet, so it is
            // still waiting in the file.
            EXPECT_EQ(folder.ReadFile("line/next.txt.reuse"), reuse ? failed[1] + "\n" : "");
        }
    }
}

// Two gangs of three started together round after round, sharing the serial file and a log new
// to the test, each with a unit never powered that gives its number back where the job reuses
// numbers: every number on one chip only, every line in the log once and whole, one header.
TEST_F(CliProductionTest, TwoRunsAtOnceOnOneSerialFileGiveEveryNumberOnce) {
    folder.WriteFile("fw.bin", Bytes(RandomBytes(256, 62)));
    // The two benches have chip files and unit names of their own, so the gangs meet only in the
    // serial file and the log.
    for (const char* bench : {"a", "b"}) {
        std::string text;
        for (int i = 0; i < 3; ++i) {
            text += "[unit BRASK-20 " + std::to_string(i) + "]\nname = " + bench +
                    std::to_string(i) + "\nchip = 25C020\nimage = " + bench + std::to_string(i) +
                    ".bin\n" + (i == 2 ? "fail_ioctl = 0x222070\n" : "");
        }
        folder.WriteFile(std::string("bench-") + bench + ".ini", text);
    }
    struct Case {
        std::vector<std::string> command;
        const char* onFailure;  // the job's, for run
    };
    const Case cases[] = {
        {{"write", "-p", "all", "fw.bin", "--serial", "1000", "--serial-at", "10", "--serial-file",
          "next.txt", "--log", "log.csv"},
         nullptr},
        {{"run", "a.pjob"}, "discard"},
        {{"run", "a.pjob"}, "reuse"},
    };
    constexpr int kRounds = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.front() + " " + (c.onFailure ? c.onFailure : ""));
        // Each case begins without a serial file or a log, so both gangs race to create them as
        // well as to update them.
        for (const char* file : {"next.txt", "next.txt.reuse", "log.csv"}) {
            std::remove(folder.Path(file).c_str());
        }
        if (c.onFailure) {
            folder.WriteFile("a.pjob",
                             std::string("[job]\nchip = 25C020\nprogrammer = all\nimage = fw.bin\n"
                                         "serial = 1000\nserial-at = 10\nserial-file = next.txt\n"
                                         "log = log.csv\nserial-on-failure = ") +
                                 c.onFailure + "\n");
        }
        // A multiset keeps duplicates, which a set would hide. The check after the rounds compares
        // its size with that of a set made from it.
        std::multiset<std::string> onChips;
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::vector<std::string>> runs;
            for (const char* bench : {"bench-a.ini", "bench-b.ini"}) {
                std::vector<std::string> arguments{"--sim", bench, "-q"};
                arguments.insert(arguments.end(), c.command.begin(), c.command.end());
                runs.push_back(arguments);
            }
            for (const CliRun& run : RunClisAtOnce(folder, runs)) {
                // The third unit of each gang has no power, so 3 is the expected end. Another code
                // would mean that the gangs disturbed each other.
                ASSERT_EQ(run.exitCode, 3) << "round " << round << "\n" << run.err;
            }
            // The third chip of each gang is left out because it receives no number. Ten rounds of
            // four chips make 40 numbers.
            for (const char* chip : {"a0.bin", "a1.bin", "b0.bin", "b1.bin"}) {
                onChips.insert(LittleEndianAt16(folder.ReadFile(chip)));
            }
        }
        EXPECT_EQ(std::set<std::string>(onChips.begin(), onChips.end()).size(), onChips.size())
            << "every number once";
        const auto rows = LogRows(folder.ReadFile("log.csv"));
        // Two gangs of three write six lines a round, failed units included: 60 lines after ten
        // rounds, and one header.
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(1 + 6 * kRounds));
        EXPECT_EQ(rows[0].front(), "time");
        std::multiset<std::string> logged;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].size(), rows[0].size()) << "line " << i;
            EXPECT_NE(rows[i].front(), "time") << "a second header, line " << i;
            if (rows[i].at(9) == "ok") {
                logged.insert(rows[i].at(kSerialColumn));
            }
        }
        // Equal multisets mean that each number on a chip was logged as passed exactly once and
        // that no passed line lacks its chip.
        EXPECT_EQ(logged, onChips);
    }
}

TEST_F(CliProductionTest, AnAllDigitProgrammerIsAnIndexAndSharedNamesGetTheirOwnLabels) {
    // Index 0 is named "2"; 1 and 2 share a name; 3 has control characters in its name.
    std::string bench;
    // The angle brackets give the name's bytes in hex: the letter L, a line feed and an escape.
    // The program has to show it as L\x0A\x1B, or the name would break the lines it is printed in.
    const char* names[] = {"2", "LINE", "LINE", "<4C 0A 1B>"};
    for (int i = 0; i < 4; ++i) {
        bench += "[unit BRASK-20 " + std::to_string(i) + "]\nname = " + names[i] +
                 "\nchip = 25C256\nimage = u" + std::to_string(i) + ".bin\n";
    }
    folder.WriteFile("bench.ini", bench);
    const std::string erased(0x8000, '\xFF');
    for (int i = 0; i < 4; ++i) {
        folder.WriteFile("u" + std::to_string(i) + ".bin", erased);
    }
    folder.WriteFile("u1.bin.status", std::string(1, '\x04'));  // BP0: 6000-7FFF protected
    const std::string image = Bytes(RandomBytes(0x8000, 43));
    folder.WriteFile("image.bin", image);

    // A selector made of digits means the index, so this reaches the third unit although the first
    // one is named 2.
    const CliRun byIndex = Run({"write", "-c", "25C256", "-p", "2", "image.bin"});
    EXPECT_EQ(byIndex.exitCode, 0) << byIndex.err;
    EXPECT_EQ(folder.ReadFile("u2.bin"), image);
    EXPECT_EQ(folder.ReadFile("u0.bin"), erased) << "the unit named 2 is not index 2";
    // The name: prefix is the way to a unit whose name is all digits.
    const CliRun byName = Run({"write", "-c", "25C256", "-p", "name:2", "image.bin"});
    EXPECT_EQ(byName.exitCode, 0) << byName.err;
    EXPECT_EQ(folder.ReadFile("u0.bin"), image);
    // A name that two units share picks neither of them. The run ends as wrong usage and both
    // chips stay as they were.
    const CliRun shared = Run({"write", "-c", "25C256", "-p", "LINE", "image.bin"});
    EXPECT_EQ(shared.exitCode, 2);
    EXPECT_THAT(shared.err, HasSubstr("2 programmers are named LINE"));
    EXPECT_EQ(folder.ReadFile("u1.bin"), erased);
    EXPECT_THAT(Run({"list"}).out, HasSubstr("3\tL\\x0A\\x1B\tBRASK-20"));

    // Only index 1 can fail here, through its protected quarter; the other three can take the
    // whole image.
    const CliRun gang = Run({"--stats", "program", "-c", "25C256", "-p", "all", "image.bin",
                             "--log", "log.csv", "--max-diff", "0"});
    EXPECT_EQ(gang.exitCode, 1) << gang.err;
    // Units with the same name are numbered in index order, so LINE#1 is index 1 and LINE#2 is
    // index 2. A name that occurs once gets no number.
    EXPECT_EQ(UnitLines(gang.out),
              "2: ok\nLINE#1: differences found\nLINE#2: ok\nL\\x0A\\x1B: ok\n");
    EXPECT_THAT(gang.out, testing::ContainsRegex("\nLINE#1 +differences found +- +"));
    // The pattern needs a doubled backslash to match one, and the C++ literal doubles each of
    // those again.
    EXPECT_THAT(gang.out, testing::ContainsRegex("\nL\\\\x0A\\\\x1B +ok +- +"));
    EXPECT_THAT(gang.err, HasSubstr("stats: LINE#1 transfers="));
    EXPECT_THAT(gang.err,
                HasSubstr("LINE#1: Block protection (BP1 BP0 = 01) keeps writes out of 6000-7FFF"));
    // The hint uses the index, because -p LINE would be refused as ambiguous.
    EXPECT_THAT(gang.err, HasSubstr("Lift it with: pellam-cli status --set 0 -c 25C256 -p 1\n"));
    std::set<std::string> logged;
    for (const auto& row : LogRows(folder.ReadFile("log.csv"))) {
        logged.insert(row.at(1));
    }
    EXPECT_EQ(logged, (std::set<std::string>{"unit", "2", "LINE#1", "LINE#2", "L\\x0A\\x1B"}));
}

TEST_F(CliProductionTest, ChangedOnlyCountsOnlyThePagesWrittenBeforeAFailure) {
    folder.WriteFile("bench.ini",
                     "[unit BRASK-20 0]\nname = U0\nchip = 25C020\nimage = u0.bin\n"
                     "unplug_after = 1700\n");
    // Old content and image are both random, so each of the 64 pages differs and counts as
    // changed.
    const std::string old = Bytes(RandomBytes(256, 44));
    const std::string image = Bytes(RandomBytes(256, 45));
    folder.WriteFile("u0.bin", old);
    folder.WriteFile("image.bin", image);
    const CliRun run =
        Run({"write", "-p", "all", "--changed-only", "image.bin", "--log", "log.csv"});
    EXPECT_EQ(run.exitCode, 5) << run.err;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(
        run.err, match, std::regex("U0: ([0-9]+) of 64 changed pages written before the command")))
        << run.err;
    const int written = std::stoi(match[1]);
    // The unit must drop out in the middle. With none or all 64 pages written, the counts compared
    // below would tell nothing.
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 64);
    EXPECT_THAT(run.out, testing::ContainsRegex("\nU0 +chip operation failed +- +" +
                                                std::to_string(written) + " "));
    // Row 0 is the header and row 1 the only unit. The log has to give the same count as the
    // message and the table.
    EXPECT_EQ(LogRows(folder.ReadFile("log.csv")).at(1).at(11), std::to_string(written));
    // Those pages hold the image; past the one whose write was under way, the old bytes remain.
    const std::string chip = folder.ReadFile("u0.bin");
    // Pages have 4 bytes: with 10 pages written, bytes 0 to 39 hold the image, 40 to 43 belong to
    // the page under way and may hold either, and from 44 on the old bytes remain. At most 63
    // pages were written, so the last position is 256, still valid for substr.
    const std::size_t done = static_cast<std::size_t>(written) * 4;
    EXPECT_EQ(chip.substr(0, done), image.substr(0, done));
    EXPECT_EQ(chip.substr(done + 4), old.substr(done + 4));
}

TEST_F(CliProductionTest, ChangedOnlyWriteUnderBlockProtectionWritesNothingAndSaysWhy) {
    WriteBench(1, "25C256");
    const std::string old(0x8000, '\xFF');
    folder.WriteFile("u0.bin", old);
    folder.WriteFile("u0.bin.status", std::string(1, '\x08'));  // BP1: 4000-7FFF
    folder.WriteFile("image.bin", Bytes(RandomBytes(0x8000, 46)));
    // With --changed-only both commands look at the protection before they write, so write and
    // program have to end alike.
    for (const char* command : {"write", "program"}) {
        SCOPED_TRACE(command);
        const CliRun run = Run({command, "-c", "25C256", "--changed-only", "image.bin"});
        // Here the run ends in 5, a failed operation, and not in the 1 of a verify that finds
        // differences, since it stops before the first write.
        EXPECT_EQ(run.exitCode, 5) << run.err;
        EXPECT_THAT(run.err,
                    HasSubstr("Block protection (BP1 BP0 = 10) keeps writes out of 4000-7FFF. "
                              "Lift it with: pellam-cli status --set 0 -c 25C256 -p 0\n"));
        // The chip has 512 pages of 64 bytes. All differ from the image, so all count as changed.
        EXPECT_THAT(run.err, HasSubstr("0 of 512 changed pages written"));
        EXPECT_THAT(run.out, testing::Not(HasSubstr("pages written")));
        EXPECT_EQ(folder.ReadFile("u0.bin"), old) << "not even the unprotected pages";
    }
}

}  // namespace
}  // namespace pellam
