// What a device command of pellam-cli is made of: the round its units run (shared by all of
// them), the function command's arguments, and how its results are printed.
#pragma once

#include <string>

#include "base/result.h"
#include "chip_functions.h"
#include "cli_options.h"
#include "production/production_round.h"
#include "ui/messages.h"

namespace pellam {

// Set up before the units start, then read-only: each unit's thread gets it as const.
struct Job {
    const CliOptions& options;
    RoundSettings round;
    FunctionRequest function;
    const MessageTexts& texts() const { return round.texts; }
};

void PrintError(const std::string& text);
// Message 1 with the file, and on the next line what the system said about it.
std::string WriteErrorText(const MessageTexts& texts, const std::string& name, const Error& reason);
// The line for scripts, after the unit's name when several units run at once.
void PrintOutput(const RoundUnit& unit, const std::string& output);
void PrintUnitError(const RoundUnit& unit, const std::string& text);

}  // namespace pellam
