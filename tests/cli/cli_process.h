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

// The folder is the working directory, so file arguments may be plain names in it. A run that
// outlasts the time limit is killed and has no exit code of its own.
CliRun RunCli(const TempFolder& folder, const std::vector<std::string>& arguments,
              int timeLimitSeconds = 600);

// Runs pellam-cli with Ctrl-C already come as it starts (held back by the mask it inherits).
CliRun RunCliInterrupted(const TempFolder& folder, const std::vector<std::string>& arguments);

// Runs pellam-cli with its standard error a full pipe, so the program stops at its first message
// there; sends Ctrl-C once a thread waits in that write, then reads the pipe and lets it go on.
CliRun RunCliStoppedAtMessage(const TempFolder& folder, const std::vector<std::string>& arguments);

// Starts every run at once and waits for all of them.
std::vector<CliRun> RunClisAtOnce(const TempFolder& folder,
                                  const std::vector<std::vector<std::string>>& argumentLists);

// Runs any program there the same way, for the independent tool the tests compare with.
int RunTool(const TempFolder& folder, const std::string& program,
            const std::vector<std::string>& arguments);

// Standard output without the summary table a gang run ends with: the lines for scripts.
std::string UnitLines(const std::string& out);

std::string Bytes(const std::vector<std::uint8_t>& bytes);

}  // namespace pellam
