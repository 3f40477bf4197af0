// The bench a front end runs on: a --sim name that is no readable file is refused with the
// reason, never run as an empty or half-read bench.
#include "host_driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace pellam {
namespace {

namespace fs = std::filesystem;

TEST(HostDriver, BenchFileThatCannotBeReadIsRefusedWithTheReason) {
    const fs::path folder = fs::temp_directory_path() / ("pellam-host-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream((folder / "bench.ini").string()) << "[unit BRASK-10 0]\nchip = 25C040\n";

    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {folder.string(), "is a folder, not a bench file"},
        {"/dev/null", "is not a regular file"},  // as a pipe, which could wait for ever
        {(folder / "missing.ini").string(), "cannot read the bench file"},
        {"/proc/self/mem", "cannot read the bench file"},  // opens, but every read fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HostDriver host;
        const Result<void> opened = host.Open(c.path, "");
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().reason, c.path + ": " + c.reason);
    }

    // A trace file too: a pipe's open would wait for a reader before anything runs.
    HostDriver traced;
    const Result<void> tracing = traced.Open("", "/dev/null");
    ASSERT_FALSE(tracing);
    EXPECT_EQ(tracing.error().reason, "/dev/null: is not a regular file");

    HostDriver host;
    const Result<void> opened = host.Open((folder / "bench.ini").string(), "");
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().reason);
    EXPECT_TRUE(host.simulated());
    fs::remove_all(folder);
}

}  // namespace
}  // namespace pellam
