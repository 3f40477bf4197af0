#include "cli_job.h"

#include "console_interface.h"

namespace pellam {

Job::Job(const CliOptions& options, const MessageTexts& texts, int chipRow, int voltageRow)
    : options(options) {
    round.command = RoundCommandOf(options.command);
    round.commandName = CommandName(options.command);
    round.texts = texts;
    round.chipRow = chipRow;
    round.voltageRow = voltageRow;
    round.imageFile = options.file;
    round.changedOnly = options.changedOnly;
    round.serialFile = options.serialFile;
    round.logFile = options.logFile;
}

void PrintError(const std::string& text) {
    consolePrinter().line(stderr, text);
}

void PrintWriteError(const MessageTexts& texts, const std::string& name, const Error& reason) {
    PrintError(texts.MessageText(kFileWriteError) + " " + name + "\n" + reason.reason);
}

void PrintOutput(const RoundUnit& unit, const std::string& output) {
    consolePrinter().line(stdout, unit.label.empty() ? output : unit.label + ": " + output);
}

void PrintUnitError(const RoundUnit& unit, const std::string& text) {
    PrintError(unit.label.empty() ? text : unit.label + ": " + text);
}

RoundCommand RoundCommandOf(CliCommand command) {
    switch (command) {
        case CliCommand::Read:
            return RoundCommand::Read;
        case CliCommand::Write:
            return RoundCommand::Write;
        case CliCommand::Verify:
            return RoundCommand::Verify;
        case CliCommand::Program:
        case CliCommand::Run:
            return RoundCommand::Program;
        case CliCommand::List:
        case CliCommand::Chips:
        case CliCommand::Convert:
        case CliCommand::Status:
        case CliCommand::Erase:
        case CliCommand::Id:
        case CliCommand::Modify:
        case CliCommand::Blank:
            break;
    }
    return RoundCommand::Function;
}

}  // namespace pellam
