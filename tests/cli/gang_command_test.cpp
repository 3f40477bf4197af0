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

TEST_F(CliBenchTest, AChipImageThatCannotBeSavedFailsTheCommand) {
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
        {{"program", "-p", "all", "new.bin"}, 4},
        {{"read", "-p", "LOST", "out.bin"}, 0},  // nothing changed, nothing to save
    };
    for (const Case& c : cases) {
        CliRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[0] << "\n" << run.err;
        if (c.exitCode == 4) {
            EXPECT_THAT(run.err, HasSubstr("File write error."));
            EXPECT_THAT(run.err, HasSubstr("lost.bin")) << "names the image";
        }
    }
    EXPECT_EQ(folder.ReadFile("kept.bin"), image) << "the other unit's image was saved";
}

}  // namespace
}  // namespace pellam
