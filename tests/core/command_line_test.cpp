#include "app/command_line.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

TEST(CommandLine, HelpOptionsAndFiles) {
    struct Case {
        std::vector<std::string> arguments;
        bool help;
        std::string file;
    };
    const Case cases[] = {
        {{}, false, ""},
        {{"-h"}, true, ""},
        {{"-H"}, true, ""},
        {{"-?"}, true, ""},
        {{"-help"}, true, ""},
        {{"-Hx", "image.hex"}, true, "image.hex"},
        {{"-"}, false, ""},
        {{"-x"}, false, ""},
        {{""}, false, ""},
        {{"--help"}, false, ""},  // the second character decides
        {{"first.bin", "second.hex"}, false, "second.hex"},
        {{"image.bin", "", "-v"}, false, "image.bin"},
#ifdef _WIN32
        {{"/h"}, true, ""},
        {{"/?"}, true, ""},
        {{"/x", "C:\\data\\image.hex"}, false, "C:\\data\\image.hex"},
#else
        // Absolute paths begin with "/" here: a file, never an option.
        {{"/home/user/image.hex"}, false, "/home/user/image.hex"},
        {{"/h"}, false, "/h"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.HelpRequested, c.help);
        EXPECT_EQ(line.fileName, c.file);
        EXPECT_TRUE(line.errors.empty());
    }
}

TEST(CommandLine, DriverOptionsTakeTheirValue) {
    const CommandLine line =
        ParseCommandLine({"--sim", "bench.ini", "--trace=out.txt", "image.hex", "-h"});
    EXPECT_EQ(line.benchFile, "bench.ini");
    EXPECT_EQ(line.traceFile, "out.txt");
    EXPECT_EQ(line.fileName, "image.hex");
    EXPECT_TRUE(line.HelpRequested);

    // The value is never taken for a help option or a file to load.
    const CommandLine helpAsValue = ParseCommandLine({"--trace", "-h"});
    EXPECT_EQ(helpAsValue.traceFile, "-h");
    EXPECT_FALSE(helpAsValue.HelpRequested);

    const CommandLine missing = ParseCommandLine({"image.bin", "--sim"});
    EXPECT_EQ(missing.benchFile, "");
    EXPECT_EQ(missing.fileName, "image.bin");
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors[0], "--sim needs a file name");
}

}  // namespace
}  // namespace pellam
