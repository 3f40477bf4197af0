// Gangs at the size of a full bench, and chip images the bench cannot save, with pellam-cli run
// as a process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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
    for (const char* model : {"BRASK-10", "BRASK-20"}) {
        for (int number = 0; number < 10; ++number) {
            bench += std::string("[unit ") + model + " " + std::to_string(number) +
                     "]\nchip = 25C1024\n";
        }
    }
    folder.WriteFile("bench.ini", bench);
    const std::string image = Bytes(RandomBytes(131072, 20));
    folder.WriteFile("image.bin", image);

    // The chips live as long as the process, so each run programs erased chips again.
    for (int run = 1; run <= 3; ++run) {
        CliRun program = Run({"program", "-p", "all", "-c", "25C1024", "image.bin"});
        EXPECT_EQ(program.exitCode, 0) << "run " << run << "\n" << program.err;
        EXPECT_EQ(std::ranges::count(UnitLines(program.out), '\n'), 20) << program.out;
        EXPECT_THAT(program.out, testing::Not(HasSubstr("failed"))) << "run " << run;
    }
    // Twenty units saving their files at once (erased chips: this is a new process).
    CliRun read = Run({"read", "-p", "all", "-c", "25C1024", "out.bin"});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(folder.ReadFile("out-BRASK-10-0.bin").size(), image.size());
    EXPECT_EQ(folder.ReadFile("out-BRASK-20-9.bin").size(), image.size());
    EXPECT_EQ(folder.FileNames().size(), 22u) << "bench, image and one file per unit";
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
