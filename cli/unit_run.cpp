#include "unit_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ios>
#include <new>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "chips/changed_only_write.h"
#include "chips/device_session.h"
#include "chips/protection_hint.h"
#include "cli_texts.h"
#include "console_interface.h"
#include "image_files.h"

namespace pellam {
namespace {

CommandOutcome RunCommand(DeviceSession& session, const Job& job, DataBuffer& buffer,
                          ChangedUnits& changed) {
    DeviceCommands& commands = session.commands;
    if (job.options.changedOnly && WritesImage(job.options.command)) {
        return commands.WriteChangedOnly(buffer, RangeStart(job), RangeLength(job),
                                         job.options.command == CliCommand::Program, changed);
    }
    switch (job.options.command) {
        case CliCommand::Read:
            return job.wholeChip ? commands.ReadWholeChip(buffer)
                                 : commands.ReadRange(buffer, job.start, job.length);
        case CliCommand::Write:
            return job.wholeChip ? commands.WriteWholeChip(buffer)
                                 : commands.WriteRange(buffer, job.start, job.length);
        case CliCommand::Verify:
            return job.wholeChip ? commands.CompareWholeChip(buffer)
                                 : commands.CompareRange(buffer, job.start, job.length);
        case CliCommand::Program:
            return job.wholeChip ? commands.WriteAndVerifyWholeChip(buffer)
                                 : commands.WriteAndVerifyRange(buffer, job.start, job.length);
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
    return CommandOutcome::Failed;
}

UnitReport RunFunctionOnUnit(DeviceSession& session, ConsoleInterface& console,
                             const Selection& selection, Clock& clock, const Job& job,
                             const UnitJob& unit, DataBuffer& buffer) {
    const FunctionResult result = RunChipFunction(session, console, selection, clock, job.function,
                                                  buffer, job.options.quiet);
    if (!result.output.empty()) {
        PrintOutput(unit, result.output);
    }
    return {result.code, ExitWord(result.code), {}, {}, {}, {}, {}};
}

// The serial number in the unit's own copy of the image, never in the one all units share.
void PatchSerial(const Job& job, const UnitJob& unit, DataBuffer& buffer) {
    if (job.serial && unit.serial) {
        const std::vector<std::uint8_t> field = EncodeSerial(job.serial->format, *unit.serial);
        std::copy(field.begin(), field.end(), buffer.begin() + job.serial->address);
    }
}

// Which part of the range the chip's block protection covers, and how to lift it.
void PrintProtectionHint(const Job& job, const UnitJob& unit, std::uint8_t status) {
    const std::string text =
        BlockProtectionText(CliTexts(), job.chipRow, status, RangeStart(job), RangeLength(job));
    if (!text.empty()) {
        const std::string_view chip = ChipAt(job.chipRow).name;
        PrintUnitError(unit, text + " " +
                                 Say(TextId::ProtectionLiftCommand,
                                     {std::string(chip.substr(0, chip.find('('))), unit.selector}));
    }
}

// A program whose verify failed on an SPI chip: is block protection the reason?
void HintAtBlockProtection(DeviceSession& session, const Job& job, const UnitJob& unit) {
    const std::optional<std::uint8_t> status =
        StatusAfterFailure(session.commands, session.connection, job.chipRow);
    if (status) {
        PrintProtectionHint(job, unit, *status);
    }
}

// Only pages whose write went through are counted, so a failed run says how far it got.
void PrintChangedCounts(const Job& job, const UnitJob& unit, const ChangedUnits& changed,
                        CommandOutcome outcome) {
    const bool words = IsThreeWire(ChipFamilyOf(job.chipRow));
    const std::string written = std::to_string(changed.written);
    if (outcome == CommandOutcome::Done || outcome == CommandOutcome::Differences) {
        PrintOutput(unit, Say(words ? TextId::ChangedWordsWritten : TextId::ChangedPagesWritten,
                              {written, std::to_string(changed.unchanged)}));
    } else {
        PrintUnitError(unit, Say(words ? TextId::ChangedWordsStopped : TextId::ChangedPagesStopped,
                                 {written, std::to_string(changed.changed)}));
    }
}

UnitReport RunImageCommandOnUnit(DeviceSession& session, ConsoleInterface& console, const Job& job,
                                 const UnitJob& unit, DataBuffer& buffer) {
    const CliCommand command = job.options.command;
    ChangedUnits changed;
    const CommandOutcome outcome = RunCommand(session, job, buffer, changed);
    if (console.differences() > 0) {
        PrintUnitError(unit, Say(TextId::Differences, {std::to_string(console.differences())}));
    }
    UnitReport report{ExitCodeFor(outcome), ExitWord(ExitCodeFor(outcome)), {}, {}, {}, {}, {}};
    if (outcome == CommandOutcome::Differences && WritesImage(command)) {
        HintAtBlockProtection(session, job, unit);
    }
    const bool changedOnly = job.options.changedOnly && WritesImage(command);
    if (changed.protectingStatus) {
        PrintProtectionHint(job, unit, *changed.protectingStatus);
    }
    if (changedOnly && (changed.changed > 0 || changed.unchanged > 0)) {
        PrintChangedCounts(job, unit, changed, outcome);
        report.pagesWritten = changed.written;
    } else if (WritesImage(command) && outcome != CommandOutcome::Failed &&
               outcome != CommandOutcome::NotConnected && outcome != CommandOutcome::Cancelled) {
        report.pagesWritten =
            CountUnits(RangeStart(job), RangeLength(job), ChangedOnlyUnitSize(job.chipRow));
    }
    if (TakesImage(command) || outcome == CommandOutcome::Done) {
        report.imageCrc = BufferCrc32(buffer.data() + RangeStart(job), RangeLength(job));
    }
    if (command == CliCommand::Read && outcome == CommandOutcome::Done) {
        report.readImage = std::make_unique<DataBuffer>(buffer);
    }
    return report;
}

// The unit's line in the production log; a line that cannot be written fails the unit.
void LogUnit(const Job& job, ProductionLog& log, const DeviceList& programmers, const UnitJob& unit,
             UnitReport& report) {
    const CliCommand command = job.options.command;
    LogLine line{unit.name,
                 ModelName(programmers, unit.index),
                 unit.index,
                 std::string(ChipAt(job.chipRow).name),
                 CommandName(command),
                 command == CliCommand::Read ? unit.outputFile : job.options.file,
                 report.imageCrc,
                 unit.serial,
                 ResultText(MessageTexts(false), report),  // the log's words stay English
                 report.code,
                 report.pagesWritten,
                 WireMilliseconds(report)};
    if (IsChipFunction(command)) {
        line.imageFile.clear();
    }
    if (const Result<void> appended = log.Append(line); !appended) {
        PrintUnitError(unit, appended.error().reason);
        report.code = std::max(report.code, kExitFileError);
    }
}

// A run that broke off lets its programmer go as a finished command does, so no chip is left
// powered and selected; what broke it off stays the unit's failure.
void releaseAfterFailure(Connection& connection) noexcept {
    try {
        if (connection.IsDeviceOpen()) {
            connection.ReleaseProgrammer(true);
        }
    } catch (...) {
    }
}

UnitReport runUnit(HostDriver& host, const DeviceList& programmers, const Job& job,
                   const UnitJob& unit, ImageSaveFailures& saveFailures) {
    ConsoleOptions consoleOptions{job.options.quiet, isatty(STDERR_FILENO) == 1,
                                  job.options.maxDifferences, unit.label};
    ConsoleInterface console(consoleOptions, job.texts);
    CliSelection selection(job.chipRow, unit.index, job.voltageRow);
    const std::string path = programmers.PathAt(unit.index);
    const std::optional<UnitFigures> before = host.FiguresOf(path);
    UnitReport report;
    {
        DeviceSession session(host.driver(), host.clock(), console, selection, job.texts);
        console.SetCancelFlag(session.cancelRequested);
        session.programmers = programmers;
        DataBuffer buffer = job.image;
        PatchSerial(job, unit, buffer);
        try {
            report = IsChipFunction(job.options.command)
                         ? RunFunctionOnUnit(session, console, selection, host.clock(), job, unit,
                                             buffer)
                         : RunImageCommandOnUnit(session, console, job, unit, buffer);
        } catch (...) {
            releaseAfterFailure(session.connection);
            throw;
        }
    }
    // The session has closed its connections, and with them the bench saved the chip's image.
    for (const std::string& error : saveFailures.TakeOwn()) {
        PrintUnitError(unit, job.texts.MessageText(kFileWriteError) + " " + error);
        if (report.code <= kExitFileError) {  // a chip that failed as well says that first
            report.code = kExitFileError;
            report.result = TextId::ResultImageNotSaved;
            report.resultDetail = error;
        }
    }
    const std::optional<UnitFigures> after = host.FiguresOf(path);
    if (before && after) {
        report.figures = UnitFigures{after->transfers - before->transfers,
                                     after->microseconds - before->microseconds};
    }
    if (job.options.stats && report.figures) {
        char milliseconds[32];
        std::snprintf(milliseconds, sizeof milliseconds, "%.3f", *WireMilliseconds(report));
        PrintError("stats: " + unit.name + " transfers=" +
                   std::to_string(report.figures->transfers) + " wire_ms=" + milliseconds);
    }
    return report;
}

// Why a run ended with `failure`, kept alive by it; a file system's failure is a file error.
const char* failureReason(const std::exception_ptr& failure, ExitCode& code) noexcept {
    code = kExitChipFailed;  // the command did not finish
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::filesystem::filesystem_error& error) {
        code = kExitFileError;
        return error.what();
    } catch (const std::ios_base::failure& error) {
        code = kExitFileError;
        return error.what();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
    }
    return "unknown error";
}

}  // namespace

UnitReport RunOnUnit(HostDriver& host, const DeviceList& programmers, const Job& job,
                     const UnitJob& unit, ImageSaveFailures& saveFailures) noexcept {
    try {
        return runUnit(host, programmers, job, unit, saveFailures);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        try {
            saveFailures.TakeOwn();  // a later thread given this one's id must not take them
        } catch (...) {
        }
        return failedUnit(unit, failure);
    }
}

UnitReport failedUnit(const UnitJob& unit, const std::exception_ptr& failure) noexcept {
    UnitReport report;
    report.result = TextId::ResultRunBrokeOff;
    const char* reason = failureReason(failure, report.code);
    try {
        report.resultDetail = reason;
        PrintUnitError(unit, ResultText(CliTexts(), report));
    } catch (...) {
        report.resultDetail.clear();  // the result word alone needs no memory
    }
    return report;
}

void FinishUnit(const Job& job, ProductionLog& log, const DeviceList& programmers,
                const UnitJob& unit, bool interrupted, UnitReport& report) {
    if (report.readImage && interrupted) {
        report.code = kExitInterrupted;
        report.result = ExitWord(kExitInterrupted);
    } else if (report.readImage) {
        if (const Result<void> saved = SaveImage(unit.outputFile, job.chipRow, *report.readImage);
            !saved) {
            PrintWriteError(job.texts, unit.outputFile, saved.error());
            report.code = kExitFileError;
            report.result = ExitWord(kExitFileError);
        }
    }
    report.readImage.reset();
    if (log.IsOpen()) {
        LogUnit(job, log, programmers, unit, report);
    }
    if (!unit.label.empty()) {
        PrintOutput(unit, ResultText(CliTexts(), report));
    }
}

}  // namespace pellam
