/*
 * Sends results to stdout and errors to stderr through the one shared console printer, naming the
 * unit where it has a label.
 */
#include "cli_job.h"

#include "console_interface.h"

namespace pellam {

void PrintError(const std::string& text) {
    consolePrinter().line(stderr, text);
}

std::string WriteErrorText(const MessageTexts& texts, const std::string& name,
                           const Error& reason) {
    return texts.MessageText(kFileWriteError) + " " + name + "\n" + reason.reason;
}

// A unit without a label prints the bare output, so scripts need not strip a prefix.
void PrintOutput(const RoundUnit& unit, const std::string& output) {
    consolePrinter().line(stdout, unit.label.empty() ? output : unit.label + ": " + output);
}

void PrintUnitError(const RoundUnit& unit, const std::string& text) {
    PrintError(unit.label.empty() ? text : unit.label + ": " + text);
}

}  // namespace pellam
