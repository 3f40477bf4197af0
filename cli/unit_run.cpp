/*
 * Carries what a production round reports for each unit to the terminal and turns the outcome into
 * exit codes and files. InterfaceFor makes the console that RunFunction later takes back, while
 * Say and UnitEnded only print. UnitFinished may still rewrite the report's code and result word,
 * so a summary that should reflect a failed save has to be printed by UnitSettled after it.
 */
#include "unit_run.h"

#include <unistd.h>

#include <cstdio>

#include "cli_texts.h"
#include "console_interface.h"
#include "image_files.h"

namespace pellam {

std::unique_ptr<UserInterface> CliRoundHost::InterfaceFor(const RoundUnit& unit) {
    // The terminal test is made on stderr, so redirecting stdout alone does not change it.
    const ConsoleOptions options{job_.options.quiet, isatty(STDERR_FILENO) == 1,
                                 job_.round.request.maxDifferences, unit.label};
    return std::make_unique<ConsoleInterface>(options, job_.texts());
}

void CliRoundHost::Say(const RoundUnit& unit, UnitChannel channel, const std::string& text) {
    if (channel == UnitChannel::Output) {
        PrintOutput(unit, text);
    } else {
        PrintUnitError(unit, text);
    }
}

void CliRoundHost::UnitEnded(const RoundUnit& unit, const UnitReport& report) {
    if (job_.options.stats && report.figures) {
        // The fixed text takes 21 characters and the terminator one, leaving 42 for the two
        // numbers; snprintf would cut longer ones short rather than overrun.
        char times[64];
        std::snprintf(times, sizeof times, " wire_ms=%.3f elapsed_ms=%.3f",
                      *WireMilliseconds(report), report.elapsedMilliseconds);
        PrintError("stats: " + unit.name +
                   " transfers=" + std::to_string(report.figures->transfers) + times);
    }
}

UnitReport CliRoundHost::RunFunction(DeviceSession& session, UserInterface& own,
                                     const RoundUnit& unit, DataBuffer& buffer) {
    auto& console = static_cast<ConsoleInterface&>(own);  // made by InterfaceFor
    // Set before the function starts, so that a cancel request can reach the console while it
    // runs.
    console.SetCancelFlag(session.cancelRequested);
    RoundSelection selection(job_.round.chipRow, unit.index, job_.round.voltageRow);
    const FunctionResult result = RunChipFunction(session, console, selection, host_.clock(),
                                                  job_.function, buffer, job_.options.quiet);
    if (!result.output.empty()) {
        PrintOutput(unit, result.output);
    }
    UnitReport report;
    report.code = result.code;
    report.result = ExitWord(result.code);
    report.output = result.output;
    return report;
}

void CliRoundHost::UnitFinished(const RoundUnit& unit, UnitReport& report, bool cancelled) {
    // Tested before saving: a cancelled round marks even a completed read as interrupted and never
    // opens its output file. Reports without an image keep their code.
    if (report.readImage && cancelled) {
        report.code = kExitInterrupted;
        report.result = ExitWord(kExitInterrupted);
    } else if (report.readImage) {
        if (const Result<void> saved =
                SaveImage(unit.outputFile, job_.round.chipRow, *report.readImage);
            !saved) {
            PrintError(WriteErrorText(job_.texts(), unit.outputFile, saved.error()));
            report.code = kExitFileError;
            report.result = ExitWord(kExitFileError);
        }
    }
}

void CliRoundHost::UnitSettled(const RoundUnit& unit, const UnitReport& report) {
    // A unit without a label gets no result line.
    if (!unit.label.empty()) {
        PrintOutput(unit, ResultText(CliTexts(), report));
    }
}

}  // namespace pellam
