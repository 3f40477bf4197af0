// Runs pellam-cli as a process in a test's folder and keeps what it printed.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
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

// Runs pellam-cli until its standard error holds `text`, then sends Ctrl-C; `afterSignal` is how
// long the program took to end after that, in milliseconds (-1 when the text never came).
CliRun RunCliInterruptedAt(const TempFolder& folder, const std::vector<std::string>& arguments,
                           const std::string& text, long& afterSignal);

// Starts every run at once and waits for all of them.
std::vector<CliRun> RunClisAtOnce(const TempFolder& folder,
                                  const std::vector<std::vector<std::string>>& argumentLists);

// Runs any program there the same way, for the independent tool the tests compare with.
int RunTool(const TempFolder& folder, const std::string& program,
            const std::vector<std::string>& arguments);

// Standard output without the summary table a gang run ends with: the lines for scripts.
std::string UnitLines(const std::string& out);

std::string Bytes(const std::vector<std::uint8_t>& bytes);

// Sets environment variables for the programs the test starts, and takes them back.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::vector<std::pair<std::string, std::string>> variables)
        : variables_(std::move(variables)) {
        for (const auto& [name, value] : variables_) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& variable : variables_) {
            unsetenv(variable.first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> variables_;
};

}  // namespace pellam
