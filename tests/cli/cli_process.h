// Runs pellam-cli as a process in a test's folder and keeps what it printed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace pellam {

struct CliRun {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// The folder is the working directory, so file arguments may be plain names in it.
CliRun RunCli(const TempFolder& folder, const std::vector<std::string>& arguments);

// Runs pellam-cli with its driver trace going into a pipe that no one reads yet, so the program
// waits there with its Ctrl-C handler in place; sends it Ctrl-C, then lets it go on.
CliRun RunCliInterrupted(const TempFolder& folder, std::vector<std::string> arguments);

// Runs any program there the same way, for the independent tool the tests compare with.
int RunTool(const TempFolder& folder, const std::string& program,
            const std::vector<std::string>& arguments);

// Standard output without the summary table a gang run ends with: the lines for scripts.
std::string UnitLines(const std::string& out);

std::string Bytes(const std::vector<std::uint8_t>& bytes);

}  // namespace pellam
