// The commands of pellam-cli, one row each: its word, its help, its options and what it runs.
// The parser is built from this table, and a run goes to its row.
#pragma once

#include <span>

#include "base/result.h"
#include "production/exit_codes.h"
#include "production/production_round.h"
#include "production/round_output.h"

namespace CLI {
class App;
}

namespace pellam {

struct ChipFunction;
struct CliOptions;

// What a command came to: its exit code, or a failure before any unit with its reason (none
// when Ctrl-C ended it).
using CommandResult = Result<int, CodedError>;

struct Command {
    const char* name;
    const char* help;
    void (*addOptions)(CLI::App& command, CliOptions& options);
    // `outputs` hear of every unit the command runs, after the request's records.
    CommandResult (*run)(const CliOptions& options, std::span<RoundOutput* const> outputs);
    RoundCommand round = RoundCommand::Function;  // of a command that runs on units
    const ChipFunction* function = nullptr;       // of a chip function
};

// In the order the help lists them.
std::span<const Command> Commands();

}  // namespace pellam
