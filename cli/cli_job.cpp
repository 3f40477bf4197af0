#include "cli_job.h"

#include "catalogue/catalogue.h"
#include "console_interface.h"

namespace pellam {

void PrintError(const std::string& text) {
    consolePrinter().line(stderr, text);
}

void PrintWriteError(const MessageTexts& texts, const std::string& name, const Error& reason) {
    PrintError(texts.MessageText(kFileWriteError) + " " + name + "\n" + reason.reason);
}

bool TakesImage(CliCommand command) {
    return command == CliCommand::Write || command == CliCommand::Verify ||
           command == CliCommand::Program;
}

int RangeStart(const Job& job) {
    return job.wholeChip ? 0 : job.start;
}

int RangeLength(const Job& job) {
    return job.wholeChip ? ChipAt(job.chipRow).size : job.length;
}

bool WritesImage(CliCommand command) {
    return command == CliCommand::Write || command == CliCommand::Program;
}

void PrintOutput(const UnitJob& unit, const std::string& output) {
    consolePrinter().line(stdout, unit.label.empty() ? output : unit.label + ": " + output);
}

void PrintUnitError(const UnitJob& unit, const std::string& text) {
    PrintError(unit.label.empty() ? text : unit.label + ": " + text);
}

TextId ExitWord(ExitCode code) {
    switch (code) {
        case kExitSuccess:
            return TextId::ResultOk;
        case kExitDifferences:
            return TextId::ResultDifferences;
        case kExitUsage:
            return TextId::ResultRefused;
        case kExitNoProgrammer:
            return TextId::ResultNoProgrammer;
        case kExitFileError:
            return TextId::ResultFileError;
        case kExitChipFailed:
            return TextId::ResultChipFailed;
        case kExitInterrupted:
            return TextId::ResultInterrupted;
    }
    return TextId::ResultChipFailed;
}

std::string ResultText(const MessageTexts& texts, const UnitReport& report) {
    return texts.text(report.result, {report.resultDetail});
}

std::string ModelName(const DeviceList& programmers, int index) {
    const ProgrammerModel* model = programmers.ModelAt(index);
    return model ? std::string(model->name()) : std::string();
}

std::optional<double> WireMilliseconds(const UnitReport& report) {
    if (!report.figures) {
        return std::nullopt;
    }
    return static_cast<double>(report.figures->microseconds) / 1000.0;
}

}  // namespace pellam
