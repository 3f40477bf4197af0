#include "cli_runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "catalogue/catalogue.h"
#include "chip_functions.h"
#include "cli_job.h"
#include "cli_texts.h"
#include "console_interface.h"
#include "data/file_io.h"
#include "dialogs/address_range.h"
#include "exit_codes.h"
#include "file_lock.h"
#include "gang_summary.h"
#include "hex_argument.h"
#include "host_driver.h"
#include "image_files.h"
#include "production_log.h"
#include "serial_numbers.h"
#include "unit_names.h"
#include "unit_run.h"

namespace pellam {
namespace {

const char* kVoltageNames[] = {"1.8", "2.5", "3.3", "5.0"};

int VoltageRowFor(const std::optional<std::string>& voltage, std::string& error) {
    if (!voltage) {
        return -1;
    }
    for (int row = 0; row < 4; ++row) {
        if (*voltage == kVoltageNames[row] || *voltage == std::string(kVoltageNames[row]) + "V") {
            return row;
        }
    }
    error = Say(TextId::UnknownVoltage, {*voltage});
    return -2;
}

// An empty list is said on the error stream and in the exit code, so a script sees it too.
int ListProgrammers(HostDriver& host, const MessageTexts& texts) {
    clDevName programmers;
    programmers.Enumerate(host.driver());
    if (programmers.Count == 0) {
        PrintError(texts.MessageText(kProgrammerNotFound));
        return kExitNoProgrammer;
    }
    for (int i = 0; i < programmers.Count; ++i) {
        std::printf("%d\t%s\t%s\t%s\n", i, EscapedName(programmers.NameAt(i)).c_str(),
                    ModelName(programmers, i).c_str(), programmers.PathAt(i).c_str());
    }
    return kExitSuccess;
}

int ListChips() {
    for (int row = 0; row < kChipTypeCount; ++row) {
        const ChipTypeInfo& chip = ChipAt(row);
        const char* family = "SPI";
        switch (ChipFamilyOf(row)) {
            case ChipFamily::Spi8:
                break;
            case ChipFamily::Bitrev16:
            case ChipFamily::Swap16:
                family = "3-wire";
                break;
        }
        std::printf("%d\t%.*s\t%s\t%d\t%d\n", row, static_cast<int>(chip.name.size()),
                    chip.name.data(), family, chip.size, chip.page);
    }
    return kExitSuccess;
}

int Convert(const CliOptions& options, int chipRow, const MessageTexts& texts) {
    auto image = std::make_unique<DataBuffer>();
    std::string error;
    if (!LoadImage(options.file, chipRow, texts, *image, error)) {
        PrintError(error);
        return kExitFileError;
    }
    if (gInterrupted) {
        return kExitInterrupted;
    }
    if (const Result<void> saved = SaveImage(options.outputFile, chipRow, *image); !saved) {
        PrintWriteError(texts, options.outputFile, saved.error());
        return kExitFileError;
    }
    return kExitSuccess;
}

// The run's serial numbers: the serial file's number replaces --serial, and the number after
// the last unit's is written back before any chip is touched, so no later run can repeat one.
// Runs that start at once take turns through a lock file beside it, which outlives the serial
// file's replacement; without it two runs could read the same number.
ExitCode ReserveSerials(Job& job, int units) {
    SerialPlan& plan = *job.serial;
    const std::string& file = job.options.serialFile;
    std::string error;
    FileLock lock;
    if (!file.empty()) {
        if (!lock.LockPath(file + ".lock", error)) {
            PrintError(error);
            return kExitFileError;
        }
        const std::optional<std::uint64_t> kept = ReadSerialFile(file, error);
        if (!error.empty()) {
            PrintError(error);
            return kExitFileError;
        }
        if (kept) {
            plan.first = *kept;
        } else if (!job.options.serialStart) {
            PrintError(Say(TextId::SerialFileMissing, {file}));
            return kExitUsage;
        }
    }
    if (!SerialsFit(plan, units, error)) {
        PrintError(error);
        return kExitUsage;
    }
    if (!file.empty() && !WriteSerialFile(file, SerialOf(plan, units), error)) {
        PrintError(error);
        return kExitFileError;
    }
    return kExitSuccess;
}

// The log, the serial file and the trace are written to as the command goes; a pipe or a device
// in their place would make the open wait for a reader, so they are refused before any opens.
bool OutputFilesUsable(const CliOptions& options, std::string& error) {
    const std::pair<const char*, const std::string*> files[] = {
        {"--log", &options.logFile},
        {"--serial-file", &options.serialFile},
        {"--trace", &options.traceFile}};
    for (const auto& [option, name] : files) {
        if (!name->empty() && ExistsButIsNotARegularFile(*name)) {
            error = Say(TextId::NotRegularFile, {option, *name});
            return false;
        }
    }
    return true;
}

// What failed, as the window says it, then the details as they came: the bench is tried alone to
// tell its failure from the trace file's.
std::string HostOpenFailure(const CliOptions& options, const std::string& detail) {
    HostDriver bench;
    std::string ignored;
    const bool benchOpens = bench.Open(options.benchFile, "", ignored);
    return Say(benchOpens ? TextId::TraceCannotWrite : TextId::BenchCannotOpen) + "\n" + detail;
}

// The log opened and the serial numbers reserved; anything but success stops the command before
// any chip is touched.
ExitCode PrepareProductionRun(Job& job, int units) {
    std::string error;
    if (!job.options.logFile.empty() && !job.log.Open(job.options.logFile, error)) {
        PrintError(error);
        return kExitFileError;
    }
    return job.serial ? ReserveSerials(job, units) : kExitSuccess;
}

std::optional<std::uint64_t> SerialAt(const Job& job, std::size_t position) {
    if (!job.serial) {
        return std::nullopt;
    }
    return SerialOf(*job.serial, static_cast<int>(position));
}

// A number given to a unit that failed stays unused: said here and kept in the log.
void ReportUnusedSerial(const UnitJob& unit, const UnitReport& report) {
    if (unit.serial && report.code != kExitSuccess) {
        PrintUnitError(unit, Say(TextId::SerialLeftUnused, {std::to_string(*unit.serial)}));
    }
}

int RunDeviceCommand(HostDriver& host, Job& job) {
    const CliOptions& options = job.options;
    std::string error;
    if (TakesImage(options.command) &&
        !LoadImage(options.file, job.chipRow, job.texts, job.image, error)) {
        PrintError(error);
        return kExitFileError;
    }

    clDevName programmers;
    programmers.Enumerate(host.driver());
    if (programmers.Count == 0) {
        PrintError(job.texts.MessageText(kProgrammerNotFound));
        return kExitNoProgrammer;
    }
    std::vector<int> units;
    if (const ExitCode chosen = ChooseUnits(options.programmer, programmers, units, error);
        chosen != kExitSuccess) {
        PrintError(error);
        return chosen;
    }
    if (gInterrupted) {
        return kExitInterrupted;  // no serial number taken, no log line, no chip touched
    }
    if (const ExitCode prepared = PrepareProductionRun(job, static_cast<int>(units.size()));
        prepared != kExitSuccess) {
        return prepared;
    }
    ImageSaveFailures saveFailures(host);
    const std::vector<std::string> labels = UnitLabels(programmers);
    if (options.programmer != "all") {
        const UnitJob unit{units.front(),
                           labels[static_cast<std::size_t>(units.front())],
                           "",
                           options.programmer,
                           options.file,
                           SerialAt(job, 0)};
        UnitReport report = RunOnUnit(host, programmers, job, unit, saveFailures);
        FinishUnit(job, programmers, unit, gInterrupted, report);
        ReportUnusedSerial(unit, report);
        return report.code;
    }
    std::vector<std::string> names;
    for (int index : units) {
        names.push_back(programmers.NameAt(index));
    }
    const std::vector<std::string> outputFiles = GangOutputNames(options.file, names, units);
    std::vector<UnitJob> unitJobs;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::string& label = labels[static_cast<std::size_t>(units[i])];
        unitJobs.push_back({units[i], label, label, SelectorFor(units[i], programmers),
                            outputFiles[i], SerialAt(job, i)});
    }
    std::vector<UnitReport> reports(units.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < units.size(); ++i) {
        threads.emplace_back(
            [&, i] { reports[i] = RunOnUnit(host, programmers, job, unitJobs[i], saveFailures); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const bool interrupted = gInterrupted;  // one answer for every unit's file
    std::vector<UnitSummary> rows;
    ExitCode worst = kExitSuccess;
    for (std::size_t i = 0; i < units.size(); ++i) {
        FinishUnit(job, programmers, unitJobs[i], interrupted, reports[i]);
        ReportUnusedSerial(unitJobs[i], reports[i]);
        rows.push_back({unitJobs[i].name, ResultText(CliTexts(), reports[i]), unitJobs[i].serial,
                        reports[i].pagesWritten, WireMilliseconds(reports[i])});
        worst = std::max(worst, reports[i].code);
    }
    std::printf("\n%s", GangSummaryTable(rows).c_str());
    return worst;
}

int RunCommandOf(const CliOptions& options, const MessageTexts& texts) {
    if (options.command == CliCommand::Chips) {
        return ListChips();
    }
    std::string error;
    if (!FormatAgrees(options, error)) {
        PrintError(error);
        return kExitUsage;
    }
    int chipRow = FindChipRow(options.chip);
    if (chipRow < 0) {
        PrintError(Say(TextId::UnknownChip, {options.chip}));
        return kExitUsage;
    }
    if (options.command == CliCommand::Convert) {
        return Convert(options, chipRow, texts);
    }
    int voltageRow = VoltageRowFor(options.voltage, error);
    if (voltageRow < -1) {
        PrintError(error);
        return kExitUsage;
    }

    auto job = std::make_unique<Job>(options, texts, chipRow, voltageRow);
    const int size = ChipAt(chipRow).size;
    if (options.start || options.length) {
        std::optional<std::int32_t> start = ParseHexArgument(options.start.value_or("0"));
        std::optional<std::int32_t> length =
            options.length ? ParseHexArgument(*options.length)
                           : std::optional<std::int32_t>(size - start.value_or(0));
        if (!start || !length) {
            PrintError(Say(TextId::RangeNotHexadecimal));
            return kExitUsage;
        }
        RangeVerdict verdict = CheckRange(*start, *length, chipRow, true);
        if (verdict != RangeVerdict::Usable) {
            PrintError(texts.MessageText(MessageFor(verdict)));
            return kExitUsage;
        }
        job->start = *start;
        job->length = *length;
        job->wholeChip = false;
    }
    job->function.command = options.command;
    job->function.chipRow = chipRow;
    job->function.start = job->start;
    job->function.length = job->wholeChip ? size : job->length;
    if (IsChipFunction(options.command) &&
        !CheckFunctionArguments(options, texts, job->function, error)) {
        PrintError(error);
        return kExitUsage;
    }
    job->serial = CheckSerialOptions(options, RangeStart(*job), RangeLength(*job), error);
    if (!error.empty()) {
        PrintError(error);
        return kExitUsage;
    }
    if (!OutputFilesUsable(options, error)) {
        PrintError(error);
        return kExitFileError;
    }
    HostDriver host;
    if (!host.Open(options.benchFile, options.traceFile, error)) {
        PrintError(HostOpenFailure(options, error));
        return kExitFileError;
    }
    if (options.command == CliCommand::List) {
        return ListProgrammers(host, texts);
    }
    job->image.fill(kErasedByte);
    return RunDeviceCommand(host, *job);
}

}  // namespace

int RunCli(const CliOptions& options) {
    UseJapanese(options.language == "ja");
    const MessageTexts& texts = CliTexts();
    const int code = RunCommandOf(options, texts);
    // Whatever the command had reached, Ctrl-C ends the run and says so once.
    if (gInterrupted || code == kExitInterrupted) {
        PrintError(texts.MessageText(kAborted));
        return kExitInterrupted;
    }
    return code;
}

}  // namespace pellam
