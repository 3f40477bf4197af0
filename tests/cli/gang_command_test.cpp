// Gangs at the size of a full bench, units that fail on their own, a gang's trace and output,
// and chip images the bench cannot save, with pellam-cli run as a process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli_process.h"

namespace pellam {
namespace {

using testing::HasSubstr;

class CliBenchTest : public testing::Test {
protected:
    CliRun Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--sim", "bench.ini"});
        return RunCli(folder, arguments);
    }

    TempFolder folder;
};

TEST_F(CliBenchTest, TwentyUnitGangProgramsAndReadsEveryUnit) {
    std::string bench;
    std::vector<std::string> labels;
    for (const char* model : {"BRASK-10", "BRASK-20"}) {
        for (int number = 0; number < 10; ++number) {
            labels.push_back(std::string(model) + "-" + std::to_string(number));
            bench += std::string("[unit ") + model + " " + std::to_string(number) +
                     "]\nchip = 25C1024\nimage = chip-" + labels.back() + ".bin\n";
        }
    }
    folder.WriteFile("bench.ini", bench);
    const std::string image = Bytes(RandomBytes(131072, 20));
    folder.WriteFile("image.bin", image);

    CliRun program = Run({"program", "-p", "all", "-c", "25C1024", "image.bin"});
    EXPECT_EQ(program.exitCode, 0) << program.err;
    std::string okLines;
    for (const std::string& label : labels) {
        okLines += label + ": ok\n";
        EXPECT_EQ(folder.ReadFile("chip-" + label + ".bin"), image) << label;
    }
    EXPECT_EQ(UnitLines(program.out), okLines);
    // Twenty units saving their files at once.
    CliRun read = Run({"read", "-p", "all", "-c", "25C1024", "out.bin"});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    for (const std::string& label : labels) {
        EXPECT_EQ(folder.ReadFile("out-" + label + ".bin"), image) << label;
    }
    EXPECT_EQ(folder.FileNames().size(), 42u) << "bench, image, and a chip and a file per unit";
}

// One unit's thread throws (no memory) or cannot start; it fails alone, in its line, the table
// and the log, and the other units program their chips.
TEST_F(CliBenchTest, AUnitWhoseThreadFailsFailsAloneAndTheOthersFinish) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer refuses a library preloaded before its own";
#endif
    folder.WriteFile("bench.ini",
                     "[unit BRASK-20 0]\nname = A\nchip = 25C020\nimage = a.bin\n"
                     "[unit BRASK-20 1]\nname = B\nchip = 25C020\nimage = b.bin\n"
                     "[unit BRASK-20 2]\nname = C\nchip = 25C020\nimage = c.bin\n");
    const std::map<std::string, std::string> chips{{"A", "a.bin"}, {"B", "b.bin"}, {"C", "c.bin"}};
    const std::string image = Bytes(RandomBytes(256, 22));
    folder.WriteFile("image.bin", image);
    struct Case {
        const char* fault;
        const char* count;
        const char* reason;
        bool opened;                      // whether the unit had its programmer open by then
        std::optional<std::string> unit;  // when it is known which unit fails
    };
    const Case cases[] = {
        {"FAULT_ALLOCATION", "1", "out of memory", false, std::nullopt},
        {"FAULT_ALLOCATION", "300", "out of memory", true, std::nullopt},
        {"FAULT_THREAD_START", "2", "Resource temporarily unavailable", false, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + "=" + c.count);
#if defined(__SANITIZE_THREAD__)
        if (c.fault == std::string("FAULT_ALLOCATION")) {
            continue;  // the thread sanitizer serves some allocations before the preloaded one
        }
#endif
        for (const auto& [unit, chip] : chips) {
            std::remove(folder.Path(chip).c_str());
        }
        std::remove(folder.Path("log.csv").c_str());
        CliRun run;
        {
            const ScopedEnvironment fault(
                {{"LD_PRELOAD", PELLAM_FAULT_PRELOAD}, {c.fault, c.count}});
            run =
                Run({"program", "-p", "all", "image.bin", "--log", "log.csv", "--trace", "t.txt"});
        }
        EXPECT_EQ(run.exitCode, 5) << run.err;
        const std::string failure = std::string("failed: ") + c.reason;
        std::smatch match;
        const std::string lines = UnitLines(run.out);
        ASSERT_TRUE(std::regex_search(lines, match, std::regex("([ABC]): " + failure + "\n")))
            << run.out << run.err;
        const std::string failed = match[1];
        if (c.unit) {
            EXPECT_EQ(failed, *c.unit);
        }
        EXPECT_THAT(run.err, HasSubstr(failed + ": " + failure + "\n"));
        EXPECT_THAT(run.out, testing::ContainsRegex("\n" + failed + " +" + failure));
        const std::string log = folder.ReadFile("log.csv");
        EXPECT_THAT(log, HasSubstr("," + failed + ",BRASK-20,"));
        EXPECT_THAT(log, HasSubstr("," + failure + ",5,"));
        for (const auto& [unit, chip] : chips) {
            if (unit != failed) {
                EXPECT_THAT(lines, HasSubstr(unit + ": ok\n"));
                EXPECT_EQ(folder.ReadFile(chip), image) << unit;
            }
        }
        // A unit stopped with its programmer open lets it go, as a finished command does.
        std::vector<std::string> traced;
        std::istringstream trace(folder.ReadFile("t.txt"));
        for (std::string line; std::getline(trace, line);) {
            if (line.starts_with(failed + ": ")) {
                traced.push_back(line.substr(failed.size() + 2));
            }
        }
        if (c.opened) {
            ASSERT_GT(traced.size(), 2u);
            EXPECT_THAT(traced.front(), testing::StartsWith("open "));
            EXPECT_EQ(traced.back(), "close");
        } else {
            EXPECT_THAT(traced, testing::IsEmpty()) << "no programmer touched";
        }
    }
}

// The trace of a gang, split by the names its lines begin with, holds each unit's session whole
// and in order: the trace of that unit programmed alone.
TEST_F(CliBenchTest, AGangTraceSplitsIntoTheSessionOfEachUnit) {
    folder.WriteFile("bench.ini",
                     "[unit BRASK-20 0]\nname = A\nchip = 25C040\n"
                     "[unit BRASK-10 0]\nchip = 25C040\n"
                     "[unit BRASK-20 1]\nname = C\nchip = 25C040\n");
    folder.WriteFile("image.bin", Bytes(RandomBytes(512, 23)));
    const CliRun gang =
        Run({"program", "-c", "25C040", "-p", "all", "image.bin", "--trace", "gang.txt"});
    ASSERT_EQ(gang.exitCode, 0) << gang.err;
    std::map<std::string, std::string> parts;  // "" holds the lines of no unit
    std::istringstream lines(folder.ReadFile("gang.txt"));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(": ");
        const std::string name = line.substr(0, colon);
        if (colon != std::string::npos && (name == "A" || name == "BRASK-10-0" || name == "C")) {
            parts[name] += line.substr(colon + 2) + "\n";
        } else {
            parts[""] += line + "\n";
        }
    }
    ASSERT_EQ(parts.size(), 4u) << folder.ReadFile("gang.txt");
    for (const char* unit : {"A", "BRASK-10-0", "C"}) {
        SCOPED_TRACE(unit);
        const std::string selector = unit == std::string("BRASK-10-0") ? "0" : unit;
        const CliRun alone =
            Run({"program", "-c", "25C040", "-p", selector, "image.bin", "--trace", "alone.txt"});
        ASSERT_EQ(alone.exitCode, 0) << alone.err;
        EXPECT_THAT(parts[unit], testing::StartsWith("open ")) << "the session, from its open";
        EXPECT_EQ(parts[""] + parts[unit], folder.ReadFile("alone.txt"))
            << "the units' list, then the unit's session";
    }
}

// With a terminal for the progress bars, every line of a gang's output starts on a row of its
// own, never behind a bar.
TEST_F(CliBenchTest, LinesOfAGangNeverLandBehindAProgressBar) {
    folder.WriteFile("bench.ini",
                     "[unit BRASK-20 0]\nname = A\nchip = 25C256\nimage = a.bin\n"
                     "[unit BRASK-20 1]\nname = B\nchip = 25C256\n"
                     "[unit BRASK-20 2]\nname = C\nchip = 25C256\n");
    folder.WriteFile("a.bin", std::string(0x8000, '\0'));
    folder.WriteFile("image.bin", std::string(0x8000, '\xFF'));
    const std::string command =
        "'" PELLAM_CLI "' --sim bench.ini verify -c 25C256 -p all image.bin --max-diff 50";
    ASSERT_EQ(RunTool(folder, "sh",
                      {"-c", "script -q -e -c \"" + command + "\" -O screen.txt >/dev/null"}),
              1);
    const std::string screen = folder.ReadFile("screen.txt");
    std::istringstream lines(screen);
    int mismatches = 0;
    for (std::string line; std::getline(lines, line);) {
        line.erase(line.find_last_not_of('\r') + 1);
        const std::string shown = line.substr(line.rfind('\r') + 1);  // what stays on the row
        EXPECT_THAT(shown, testing::Not(testing::ContainsRegex("\\] [0-9]+%.")))
            << "a line behind a bar";
        mismatches += shown.starts_with("A: ") && shown.find("Address") != std::string::npos;
    }
    EXPECT_EQ(mismatches, 50);
    EXPECT_THAT(screen, HasSubstr("%\r")) << "bars were drawn";
}

TEST_F(CliBenchTest, AChipImageThatCannotBeSavedFailsItsOwnUnit) {
    // The folder of LOST's image does not exist, so no save of that chip can succeed.
    folder.WriteFile("bench.ini",
                     "[unit BRASK-10 0]\nchip = 25C020\nimage = kept.bin\n"
                     "[unit BRASK-20 0]\nname = LOST\nchip = 25C020\nimage = none/lost.bin\n");
    const std::string image = Bytes(RandomBytes(256, 21));
    folder.WriteFile("new.bin", image);
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{"write", "-p", "LOST", "new.bin"}, 4},
        {{"program", "-p", "all", "new.bin", "--log", "log.csv"}, 4},
        {{"read", "-p", "LOST", "out.bin"}, 0},  // nothing changed, nothing to save
    };
    for (const Case& c : cases) {
        CliRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[0] << "\n" << run.err;
        if (c.exitCode == 4) {
            EXPECT_THAT(run.err, HasSubstr("File write error."));
            EXPECT_THAT(run.err, HasSubstr("lost.bin: No such file or directory"))
                << "names the image and the reason";
        }
    }
    EXPECT_EQ(folder.ReadFile("kept.bin"), image) << "the other unit's image was saved";

    const CliRun gang = Run({"program", "-p", "all", "new.bin", "--log", "log.csv"});
    const std::string failure =
        "chip image not saved: cannot write image none/lost.bin: No such file or directory";
    EXPECT_THAT(UnitLines(gang.out), HasSubstr("BRASK-10-0: ok\nLOST: " + failure + "\n"));
    EXPECT_THAT(gang.out, HasSubstr("\nLOST        " + failure));
    const std::string log = folder.ReadFile("log.csv");
    EXPECT_THAT(log, HasSubstr(",LOST,BRASK-20,1,25C020(2K),program,new.bin,"));
    EXPECT_THAT(log, HasSubstr("," + failure + ",4,64,"));
}

// Ctrl-C once the first unit has finished its read (it waits to say so on a full standard
// error): no unit's file is written, and one kept from before stays as it was.
TEST_F(CliBenchTest, AnInterruptedGangReadWritesNoFile) {
    folder.WriteFile("bench.ini",
                     "[unit BRASK-20 0]\nname = A\nchip = 25C020\n"
                     "[unit BRASK-20 1]\nname = B\nchip = 25C1024\n");
    folder.WriteFile("out-A.bin", "kept");
    const CliRun run = RunCliStoppedAtMessage(
        folder,
        {"--sim", "bench.ini", "-q", "--stats", "read", "-c", "25C020", "-p", "all", "out.bin"});
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_THAT(run.err, testing::EndsWith("Aborted\n"));
    EXPECT_THAT(UnitLines(run.out), HasSubstr("A: interrupted\n"));
    EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"bench.ini", "out-A.bin"}));
    EXPECT_EQ(folder.ReadFile("out-A.bin"), "kept");
}

}  // namespace
}  // namespace pellam
