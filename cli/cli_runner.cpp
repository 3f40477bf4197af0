#include "cli_runner.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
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
#include "link/programmer_model.h"
#include "production_log.h"
#include "serial_numbers.h"
#include "unit_names.h"
#include "unit_run.h"

namespace pellam {
namespace {

// The row of the voltage list that --voltage names ("3.3" or "3.3V"); -1 when it is not given.
Result<int> VoltageRowFor(const std::optional<std::string>& voltage) {
    if (!voltage) {
        return -1;
    }
    for (std::size_t row = 0; row < kSupplyVoltages.size(); ++row) {
        const std::string volts(kSupplyVoltages[row].volts);
        if (*voltage == volts || *voltage == volts + "V") {
            return static_cast<int>(row);
        }
    }
    return Fail(Say(TextId::UnknownVoltage, {*voltage, SupplyVoltageChoices()}));
}

// An empty list is said on the error stream and in the exit code, so a script sees it too.
int ListProgrammers(HostDriver& host, const MessageTexts& texts) {
    DeviceList programmers;
    programmers.Enumerate(host.driver());
    if (programmers.count() == 0) {
        PrintError(texts.MessageText(kProgrammerNotFound));
        return kExitNoProgrammer;
    }
    for (int i = 0; i < programmers.count(); ++i) {
        consolePrinter().line(stdout, std::to_string(i) + "\t" +
                                          EscapedName(programmers.NameAt(i)) + "\t" +
                                          ModelName(programmers, i) + "\t" + programmers.PathAt(i));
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
        consolePrinter().line(stdout, std::to_string(row) + "\t" + std::string(chip.name) + "\t" +
                                          family + "\t" + std::to_string(chip.size) + "\t" +
                                          std::to_string(chip.page));
    }
    return kExitSuccess;
}

int Convert(const CliOptions& options, int chipRow, const MessageTexts& texts) {
    auto image = std::make_unique<DataBuffer>();
    if (const Result<void> loaded = LoadImage(options.file, chipRow, texts, *image); !loaded) {
        PrintError(loaded.error().reason);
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
    FileLock lock;
    if (!file.empty()) {
        const std::string lockFile = file + ".lock";
        const Result<void> locked = lock.LockPath(lockFile, gInterrupted, [&lockFile] {
            PrintError(Say(TextId::WaitingForLock, {lockFile}));
        });
        if (gInterrupted) {
            return kExitInterrupted;  // nothing reserved
        }
        if (!locked) {
            PrintError(locked.error().reason);
            return kExitFileError;
        }
        const Result<std::optional<std::uint64_t>> kept = ReadSerialFile(file);
        if (!kept) {
            PrintError(kept.error().reason);
            return kExitFileError;
        }
        if (*kept) {
            plan.first = **kept;
        } else if (!job.options.serialStart) {
            PrintError(Say(TextId::SerialFileMissing, {file}));
            return kExitUsage;
        }
    }
    if (const Result<void> fits = SerialsFit(plan, units); !fits) {
        PrintError(fits.error().reason);
        return kExitUsage;
    }
    if (!file.empty()) {
        if (const Result<void> written = WriteSerialFile(file, SerialOf(plan, units)); !written) {
            PrintError(written.error().reason);
            return kExitFileError;
        }
    }
    return kExitSuccess;
}

// The log, the serial file and the trace are written to as the command goes; a pipe or a device
// in their place would make the open wait for a reader, so they are refused before any opens.
Result<void> OutputFilesUsable(const CliOptions& options) {
    const std::pair<const char*, const std::string*> files[] = {
        {"--log", &options.logFile},
        {"--serial-file", &options.serialFile},
        {"--trace", &options.traceFile}};
    for (const auto& [option, name] : files) {
        if (!name->empty() && ExistsButIsNotARegularFile(*name)) {
            return Fail(Say(TextId::NotRegularFile, {option, *name}));
        }
    }
    return {};
}

// What failed, as the window says it, then the details as they came: the bench is tried alone to
// tell its failure from the trace file's.
std::string HostOpenFailure(const CliOptions& options, const std::string& detail) {
    HostDriver bench;
    const bool benchOpens = bench.Open(options.benchFile, "").ok();
    return Say(benchOpens ? TextId::TraceCannotWrite : TextId::BenchCannotOpen) + "\n" + detail;
}

// The log opened and the serial numbers reserved; anything but success stops the command before
// any chip is touched.
ExitCode PrepareProductionRun(Job& job, ProductionLog& log, int units) {
    if (!job.options.logFile.empty()) {
        if (const Result<void> opened = log.Open(job.options.logFile); !opened) {
            PrintError(opened.error().reason);
            return kExitFileError;
        }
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

// One thread per unit, each with the shared job read-only and its own report to fill. A unit whose
// thread cannot start fails on its own, like one whose run fails; the others run on.
std::vector<UnitReport> runUnitsAtOnce(HostDriver& host, const DeviceList& programmers,
                                       const Job& job, const std::vector<UnitJob>& units,
                                       ImageSaveFailures& saveFailures) {
    std::vector<UnitReport> reports(units.size());
    std::vector<std::jthread> threads;
    threads.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        try {
            threads.emplace_back(
                [&host, &programmers, &job, &unit = units[i], &report = reports[i], &saveFailures] {
                    report = RunOnUnit(host, programmers, job, unit, saveFailures);
                });
        } catch (...) {
            reports[i] = failedUnit(units[i], std::current_exception());
        }
    }
    threads.clear();  // joins them
    return reports;
}

int RunDeviceCommand(HostDriver& host, Job& job) {
    const CliOptions& options = job.options;
    if (TakesImage(options.command)) {
        if (const Result<void> loaded = LoadImage(options.file, job.chipRow, job.texts, job.image);
            !loaded) {
            PrintError(loaded.error().reason);
            return kExitFileError;
        }
    }

    DeviceList programmers;
    programmers.Enumerate(host.driver());
    if (programmers.count() == 0) {
        PrintError(job.texts.MessageText(kProgrammerNotFound));
        return kExitNoProgrammer;
    }
    const auto chosen = ChooseUnits(options.programmer, programmers);
    if (!chosen) {
        PrintError(chosen.error().reason);
        return chosen.error().code;
    }
    const std::vector<int>& units = *chosen;
    if (gInterrupted) {
        return kExitInterrupted;  // no serial number taken, no log line, no chip touched
    }
    ProductionLog log;
    if (const ExitCode prepared = PrepareProductionRun(job, log, static_cast<int>(units.size()));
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
        FinishUnit(job, log, programmers, unit, gInterrupted, report);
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
    std::map<std::string, std::string> traceNames;
    for (const UnitJob& unit : unitJobs) {
        traceNames[programmers.PathAt(unit.index)] = unit.label;
    }
    host.nameUnitsInTrace(std::move(traceNames));
    std::vector<UnitReport> reports =
        runUnitsAtOnce(host, programmers, job, unitJobs, saveFailures);
    const bool interrupted = gInterrupted;  // one answer for every unit's file
    std::vector<UnitSummary> rows;
    ExitCode worst = kExitSuccess;
    for (std::size_t i = 0; i < units.size(); ++i) {
        FinishUnit(job, log, programmers, unitJobs[i], interrupted, reports[i]);
        ReportUnusedSerial(unitJobs[i], reports[i]);
        rows.push_back({unitJobs[i].name, ResultText(CliTexts(), reports[i]), unitJobs[i].serial,
                        reports[i].pagesWritten, WireMilliseconds(reports[i])});
        worst = std::max(worst, reports[i].code);
    }
    consolePrinter().line(stdout, "\n" + GangSummaryTable(rows));
    return worst;
}

int RunCommandOf(const CliOptions& options, const MessageTexts& texts) {
    if (options.command == CliCommand::Chips) {
        return ListChips();
    }
    if (const Result<void> agrees = FormatAgrees(options); !agrees) {
        PrintError(agrees.error().reason);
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
    const Result<int> voltageRow = VoltageRowFor(options.voltage);
    if (!voltageRow) {
        PrintError(voltageRow.error().reason);
        return kExitUsage;
    }

    auto job = std::make_unique<Job>(options, texts, chipRow, *voltageRow);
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
    if (IsChipFunction(options.command)) {
        if (const Result<void> usable = CheckFunctionArguments(options, texts, job->function);
            !usable) {
            PrintError(usable.error().reason);
            return kExitUsage;
        }
    }
    const Result<std::optional<SerialPlan>> serial =
        CheckSerialOptions(options, RangeStart(*job), RangeLength(*job));
    if (!serial) {
        PrintError(serial.error().reason);
        return kExitUsage;
    }
    job->serial = *serial;
    if (const Result<void> usable = OutputFilesUsable(options); !usable) {
        PrintError(usable.error().reason);
        return kExitFileError;
    }
    HostDriver host;
    if (const Result<void> opened = host.Open(options.benchFile, options.traceFile); !opened) {
        PrintError(HostOpenFailure(options, opened.error().reason));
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
