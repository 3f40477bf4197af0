// A few cells of the fault matrix through pellam-cli as a process: what the exit code and the
// files say when the bench fails under a command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.h"

namespace pellam {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(FaultCellsThroughTheCli, FailuresExitWithTheirCodeAndKeepEveryFile) {
    struct Case {
        const char* name;
        const char* unit;  // section heading and fault lines of the one unit
        const char* chip;
        int size;
        std::vector<std::string> command;
        int exitCode;
        int keptFrom;  // the chip holds what it held from this byte on; -1: it holds the file
    };
    const Case cases[] = {
        {"socket never powered: no file of FF over the old one",
         "[unit BRASK-20 0]\nfail_ioctl = 0x222070\n",
         "25C256",
         32768,
         {"read", "out.bin"},
         3,
         0},
        {"compare whose reads stop: a read error, no differences",
         "[unit BRASK-10 0]\nstop_after_bytes = 3001\n",
         "25C256",
         32768,
         {"verify", "same.bin"},
         5,
         0},
        {"3-wire write whose busy line cannot be read",
         "[unit BRASK-10 0]\nfail_ioctl = 0x22200C\n",
         "AK6440",
         512,
         {"write", "new.bin"},
         5,
         2},  // the first word went out before its wait
        {"read whose address goes out cut short: no file of another address",
         "[unit BRASK-10 0]\nshort_writes = 1\n",
         "25C256",
         32768,
         {"read", "out.bin"},
         5,
         0},
        {"pages cut short: the first stops the command",
         "[unit BRASK-20 0]\nshort_writes = 3\n",
         "M95640",
         8192,
         {"program", "new.bin"},
         5,
         3},  // the bytes that did reach the chip are written at chip select's release
        {"3-wire words delivered a byte at a time",
         "[unit BRASK-20 0]\nshort_reads = 1\n",
         "BR9016",
         2048,
         {"program", "new.bin"},
         0,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.WriteFile("bench.ini",
                         std::string(c.unit) + "chip = " + c.chip + "\nimage = chip.bin\n");
        const std::string old = Bytes(RandomBytes(c.size, 1));
        const std::string image = Bytes(RandomBytes(c.size, 2));
        folder.WriteFile("chip.bin", old);
        folder.WriteFile("same.bin", old);
        folder.WriteFile("new.bin", image);
        folder.WriteFile("out.bin", "the old file");

        std::vector<std::string> arguments{"--sim", "bench.ini", c.command[0], "-c", c.chip};
        arguments.insert(arguments.end(), c.command.begin() + 1, c.command.end());
        const CliRun run = RunCli(folder, arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_THAT(run.out, Not(HasSubstr("Address:"))) << "a difference was invented";
        EXPECT_TRUE(folder.ReadFile("out.bin") == "the old file") << "the old file was lost";
        const std::string chip = folder.ReadFile("chip.bin");
        if (c.keptFrom < 0) {
            EXPECT_TRUE(chip == image) << "the chip does not hold the file";
        } else {
            EXPECT_TRUE(chip.substr(c.keptFrom) == old.substr(c.keptFrom))
                << "the chip was written beyond byte " << c.keptFrom;
        }
    }
}

}  // namespace
}  // namespace pellam
