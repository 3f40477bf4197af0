#include "cli_runner.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "catalogue/catalogue.h"
#include "chip_functions.h"
#include "cli_job.h"
#include "cli_texts.h"
#include "console_interface.h"
#include "data/file_io.h"
#include "gang_summary.h"
#include "host_driver.h"
#include "image_files.h"
#include "json_report.h"
#include "link/programmer_model.h"
#include "production/exit_codes.h"
#include "production/job_round.h"
#include "production/production_job.h"
#include "production/production_log.h"
#include "production/round_checks.h"
#include "production/serial_numbers.h"
#include "production/unit_names.h"
#include "unit_run.h"

namespace pellam {
namespace {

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
    if (const Result<std::uint32_t> loaded = LoadImage(options.file, options.format, chipRow, texts,
                                              ReadAsAdvice::FormatOption, *image);
        !loaded) {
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

// A gang's units, each with its label, its -p value, its read's own file and its number.
std::vector<RoundUnit> GangUnits(const Job& job, const ProductionRound& round,
                                 const DeviceList& programmers, const std::vector<int>& units) {
    const std::vector<std::string> labels = UnitLabels(programmers);
    std::vector<std::string> names;
    for (int index : units) {
        names.push_back(programmers.NameAt(index));
    }
    const std::vector<std::string> outputFiles = GangOutputNames(job.options.file, names, units);
    std::vector<RoundUnit> gang;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::string& label = labels[static_cast<std::size_t>(units[i])];
        gang.push_back({units[i], label, label, SelectorFor(units[i], programmers), outputFiles[i],
                        round.SerialAt(i)});
    }
    return gang;
}

// The units -p names: "all", one unit, or a list "U0, U1". A unit of a list that is not attached
// is said and ends the run in kExitNoProgrammer (`missing`), while the others run.
Result<std::vector<int>, CodedError> ChosenUnits(const std::string& programmer,
                                                 const DeviceList& programmers,
                                                 ExitCode& missing) {
    std::vector<std::string> entries = ProgrammerEntries(programmer);
    if (entries.size() < 2) {
        return ChooseUnits(programmer, programmers, CliTexts());
    }
    std::vector<int> units;
    for (const std::string& entry : entries) {
        const auto chosen = ChooseUnits(entry, programmers, CliTexts());
        if (!chosen && chosen.error().code != kExitNoProgrammer) {
            return chosen;
        }
        if (!chosen) {
            PrintError(chosen.error().reason);
            missing = kExitNoProgrammer;
            continue;
        }
        for (int index : *chosen) {
            if (std::find(units.begin(), units.end(), index) == units.end()) {
                units.push_back(index);
            }
        }
    }
    if (units.empty()) {
        return Failure{CodedError{kExitNoProgrammer, {}}};  // each said already
    }
    return units;
}

int RunDeviceCommand(HostDriver& host, Job& job) {
    const CliOptions& options = job.options;
    DeviceList programmers;
    programmers.Enumerate(host.driver());
    if (programmers.count() == 0) {
        PrintError(job.texts().MessageText(kProgrammerNotFound));
        return kExitNoProgrammer;
    }
    ExitCode missing = kExitSuccess;
    const auto chosen = ChosenUnits(options.programmer, programmers, missing);
    if (!chosen) {
        if (!chosen.error().reason.empty()) {
            PrintError(chosen.error().reason);
        }
        return chosen.error().code;
    }
    const std::vector<int>& units = *chosen;
    if (gInterrupted) {
        return kExitInterrupted;  // no serial number taken, no log line, no chip touched
    }
    ImageSaveFailures saveFailures;
    host.OnImageSaveFailure([&saveFailures](const std::string& error) { saveFailures.Add(error); });
    const std::shared_ptr<void> unhook(nullptr,
                                       [&host](void*) { host.OnImageSaveFailure(nullptr); });
    CliRoundHost roundHost(host, job, saveFailures);
    ProductionRound round(roundHost, job.round);
    if (const auto prepared = round.Prepare(static_cast<int>(units.size()), gInterrupted,
                                            [](const std::string& lockFile) {
                                                PrintError(Say(TextId::WaitingForLock, {lockFile}));
                                            });
        !prepared) {
        if (!prepared.error().reason.empty()) {
            PrintError(prepared.error().reason);
        }
        return prepared.error().code;
    }
    if (options.programmer != "all" && ProgrammerEntries(options.programmer).size() < 2) {
        const RoundUnit unit{units.front(),
                             UnitLabels(programmers)[static_cast<std::size_t>(units.front())],
                             "",
                             options.programmer,
                             options.file,
                             round.SerialAt(0)};
        UnitReport report = std::move(round.Run(programmers, {unit}, gInterrupted).front());
        FinishUnit(job, round, programmers, unit, gInterrupted, report);
        return report.code;
    }
    const std::vector<RoundUnit> gang = GangUnits(job, round, programmers, units);
    std::map<std::string, std::string> traceNames;
    for (const RoundUnit& unit : gang) {
        traceNames[programmers.PathAt(unit.index)] = unit.label;
    }
    host.NameUnitsInTrace(std::move(traceNames));
    std::vector<UnitReport> reports = round.Run(programmers, gang, gInterrupted);
    const bool interrupted = gInterrupted;  // one answer for every unit's file
    std::vector<UnitSummary> rows;
    ExitCode worst = missing;
    for (std::size_t i = 0; i < gang.size(); ++i) {
        FinishUnit(job, round, programmers, gang[i], interrupted, reports[i]);
        rows.push_back({gang[i].name, ResultText(CliTexts(), reports[i]), gang[i].serial,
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
    jsonReport().SetCommand(CommandName(options.command),
                            chipRow < 0 ? options.chip : std::string(ChipAt(chipRow).name),
                            options.jobFile);
    if (chipRow < 0) {
        PrintError(Say(TextId::UnknownChip, {options.chip}));
        return kExitUsage;
    }
    if (options.command == CliCommand::Convert) {
        return Convert(options, chipRow, texts);
    }
    const Result<int> voltageRow = VoltageRowNamed(options.voltage, texts);
    if (!voltageRow) {
        PrintError(voltageRow.error().reason);
        return kExitUsage;
    }

    auto job = std::make_unique<Job>(options, texts, chipRow, *voltageRow);
    RoundSettings& round = job->round;
    if (const Result<void> range = SetRoundRange(options.start, options.length, texts, round);
        !range) {
        PrintError(range.error().reason);
        return kExitUsage;
    }
    job->function.command = options.command;
    job->function.chipRow = chipRow;
    job->function.start = round.start;
    job->function.length = RangeLength(round);
    if (IsChipFunction(options.command)) {
        if (const Result<void> usable = CheckFunctionArguments(options, texts, job->function);
            !usable) {
            PrintError(usable.error().reason);
            return kExitUsage;
        }
    }
    const SerialOptions serialOptions{options.serialStart, options.serialAt, options.serialFormat,
                                      options.serialStep, options.serialFile};
    if (const Result<void> serial = SetRoundSerial(serialOptions, texts, round); !serial) {
        PrintError(serial.error().reason);
        return kExitUsage;
    }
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
    round.image.fill(kErasedByte);
    if (TakesImage(round.command)) {
        if (const Result<std::uint32_t> loaded =
                LoadImage(options.file, options.format, round.chipRow, texts,
                          ReadAsAdvice::FormatOption, round.image);
            !loaded) {
            PrintError(loaded.error().reason);
            return kExitFileError;
        }
    }
    return RunDeviceCommand(host, *job);
}

// A production job's round, read as the window reads it; the program's own options (--sim,
// --trace, --lang, --quiet, --stats, --json) stay as given, and --log counts where the job names
// no log.
int RunJob(const CliOptions& given, const MessageTexts& texts) {
    Result<OpenedJob, CodedError> opened = OpenJob(given.jobFile, texts);
    if (!opened) {
        jsonReport().SetCommand(CommandName(given.command), "", given.jobFile);
        PrintError(opened.error().reason);
        return opened.error().code;
    }
    OpenedJob jobRound = std::move(opened).value();
    const ProductionJob& job = jobRound.job;
    RoundSettings& round = jobRound.settings;
    jsonReport().SetCommand(CommandName(given.command), std::string(ChipAt(round.chipRow).name),
                            given.jobFile);
    CliOptions options = given;
    options.programmer = job.programmer;
    options.file = job.image;
    options.maxDifferences = job.maxDifferences;
    options.serialFile = job.serialFile;
    if (!job.log.empty()) {
        options.logFile = job.log;
    }
    round.logFile = options.logFile;
    if (const Result<void> usable = OutputFilesUsable(options); !usable) {
        PrintError(usable.error().reason);
        return kExitFileError;
    }
    if (!job.imageCrc && !options.quiet) {  // said, so it can go into the job
        PrintError(texts.Text(TextId::ImageCrcFound, {job.image, Crc32Text(jobRound.imageCrc)}));
    }
    HostDriver host;
    if (const Result<void> hostOpened = host.Open(options.benchFile, options.traceFile);
        !hostOpened) {
        PrintError(HostOpenFailure(options, hostOpened.error().reason));
        return kExitFileError;
    }
    Job run(options, std::move(round));
    return RunDeviceCommand(host, run);
}

}  // namespace

// Ctrl-C ends the run and says so once, whatever the command had reached; with --json the
// document follows, the message of a command that ended before any unit in it.
int Finished(const CliOptions& options, const MessageTexts& texts, int code) {
    if (gInterrupted || code == kExitInterrupted) {
        PrintError(texts.MessageText(kAborted));
        code = kExitInterrupted;
    }
    if (options.json) {
        if (code != kExitSuccess && !jsonReport().HasUnits()) {
            jsonReport().SetError(consolePrinter().lastError());
        }
        const std::string document = jsonReport().Document(code) + "\n";
        WriteText(stdout, document);
    }
    return code;
}

int RunCli(const CliOptions& given) {
    UseJapanese(given.language == "ja");
    const MessageTexts& texts = CliTexts();
    if (given.json) {
        consolePrinter().keepStandardOutput();
    }
    if (given.command == CliCommand::Run) {
        return Finished(given, texts, RunJob(given, texts));
    }
    return Finished(given, texts, RunCommandOf(given, texts));
}

}  // namespace pellam
