// Carries out one pellam-cli command over the programmers the host driver reaches: what the rows
// of the command table run, and the run as a whole.
#pragma once

#include <span>

#include "cli_options.h"
#include "commands.h"

namespace pellam {

CommandResult ListProgrammers(const CliOptions& options, std::span<RoundOutput* const> outputs);
CommandResult ListChips(const CliOptions& options, std::span<RoundOutput* const> outputs);
CommandResult ConvertImage(const CliOptions& options, std::span<RoundOutput* const> outputs);
// A device command, one round over the units -p names.
CommandResult RunOnUnits(const CliOptions& options, std::span<RoundOutput* const> outputs);
// A production job's round, read as the window reads it.
CommandResult RunJob(const CliOptions& options, std::span<RoundOutput* const> outputs);

// The command the options name, its outputs told how it ended; the exit code.
int RunCli(const CliOptions& options);

}  // namespace pellam
