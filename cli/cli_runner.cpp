/*
 * Turns one parsed command line into an exit code. RunCli sets the language, builds the outputs
 * and calls the function in the command's row, which returns a code or a failure with its reason.
 * Commands that run on units first settle what needs no device, then open the host driver and pass
 * the round to RunRoundOf, which enumerates the programmers, chooses units and runs them. A
 * failure's reason travels back as a CodedError and is printed by RunCli, so an inner function
 * that printed it too would say it twice. The steps share gInterrupted, which they poll because
 * the signal handler only sets it.
 */
#include "cli_runner.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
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
#include "production/image_save_failures.h"
#include "production/job_round.h"
#include "production/production_job.h"
#include "production/record_outputs.h"
#include "production/round_checks.h"
#include "production/round_runner.h"
#include "production/unit_names.h"
#include "unit_run.h"

namespace pellam {
namespace {

// An empty `reason` stands for Ctrl-C: RunCli then prints no error line of its own and tells the
// abort message instead.
Failure<CodedError> Refused(ExitCode code, std::string reason) {
    return Failure{CodedError{code, std::move(reason)}};
}

// What failed, as the window says it, then the details as they came: the bench is tried alone to
// tell its failure from the trace file's.
std::string HostOpenFailure(const CliOptions& options, const std::string& detail) {
    // When the bench and the trace file are both at fault, this second open fails as well, so the
    // bench is the one named.
    HostDriver bench;
    const bool benchOpens = bench.Open(options.benchFile, "").ok();
    return Say(benchOpens ? TextId::TraceCannotWrite : TextId::BenchCannotOpen) + "\n" + detail;
}

// The bench or the maker's driver, traced on request. The trace is written as the command goes:
// a pipe or a device in its place would make the open wait for a reader.
Result<void, CodedError> OpenHost(HostDriver& host, const CliOptions& options) {
    if (!options.traceFile.empty() && ExistsButIsNotARegularFile(options.traceFile)) {
        return Refused(kExitFileError, Say(TextId::NotRegularFile, {"--trace", options.traceFile}));
    }
    if (const Result<void> opened = host.Open(options.benchFile, options.traceFile); !opened) {
        return Refused(kExitFileError, HostOpenFailure(options, opened.error().reason));
    }
    return {};
}

// A gang read writes a file of each unit's own; a unit alone writes the file named.
void NameOutputFiles(const std::string& image, const DeviceList& programmers,
                     std::vector<RoundUnit>& units) {
    // `names`, `indexes` and the returned files run parallel to `units`: files[i] becomes the name
    // for units[i], so the order must stay the same throughout.
    std::vector<std::string> names;
    std::vector<int> indexes;
    for (const RoundUnit& unit : units) {
        names.push_back(programmers.NameAt(unit.index));
        indexes.push_back(unit.index);
    }
    const std::vector<std::string> files = GangOutputNames(image, names, indexes);
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i].outputFile = units[i].label.empty() ? image : files[i];
    }
}

// The round over the units the request names, told to its records and to `outputs`.
CommandResult RunRoundOf(HostDriver& host, const Job& job,
                         std::span<RoundOutput* const> terminalOutputs) {
    // A unit's index is a position in this list. The file names, the trace names and RunRound must
    // therefore all use this one list, as another enumeration could number the programmers
    // differently.
    DeviceList programmers;
    programmers.Enumerate(host.driver());
    if (programmers.count() == 0) {
        return Refused(kExitNoProgrammer, job.texts().MessageText(kProgrammerNotFound));
    }
    Result<RoundUnits, CodedError> chosen =
        ChooseRoundUnits(job.round.request.programmer, programmers, CliTexts());
    if (!chosen) {
        return Failure{chosen.error()};
    }
    // A missing programmer does not stop the round: its reason is printed now, the units that were
    // found still run, and the code is kept to be merged with the round's at the end.
    ExitCode missing = kExitSuccess;
    for (const auto& [entry, reason] : chosen->missing) {
        PrintError(reason);
        missing = kExitNoProgrammer;
    }
    if (gInterrupted) {
        return Refused(kExitInterrupted, {});  // no serial number taken, no log line, no chip
    }
    std::vector<RoundUnit> units = std::move(chosen->units);
    NameOutputFiles(job.round.request.image, programmers, units);
    std::map<std::string, std::string> traceNames;
    // The map goes from device path to label. A unit without a label adds nothing, and if none has
    // one the host is not told at all. This has to happen while `units` is still here, before
    // RunRound takes it.
    for (const RoundUnit& unit : units) {
        if (!unit.label.empty()) {
            traceNames[programmers.PathAt(unit.index)] = unit.label;
        }
    }
    if (!traceNames.empty()) {
        host.NameUnitsInTrace(std::move(traceNames));
    }
    ImageSaveFailures saveFailures;
    // The callback holds saveFailures by reference, so it must not stay in the host, which belongs
    // to the caller and outlives this function.
    host.OnImageSaveFailure([&saveFailures](const std::string& error) { saveFailures.Add(error); });
    // Works as a scope guard: a shared_ptr calls its deleter even for a null pointer, which a
    // unique_ptr would not. Being declared after saveFailures it is destroyed first, so the
    // callback is gone before the object it writes to, on every way out from here.
    const std::shared_ptr<void> unhook(nullptr,
                                       [&host](void*) { host.OnImageSaveFailure(nullptr); });
    CliRoundHost roundHost(host, job, saveFailures);
    // `records` owns its outputs until this function returns, while `outputs` holds plain
    // pointers. The records go in ahead of the terminal outputs, which is the order the command
    // table promises.
    const std::vector<std::unique_ptr<RoundOutput>> records = RecordOutputs(job.round.request);
    std::vector<RoundOutput*> outputs;
    for (const auto& record : records) {
        outputs.push_back(record.get());
    }
    outputs.insert(outputs.end(), terminalOutputs.begin(), terminalOutputs.end());
    const Result<ExitCode, CodedError> ran = RunRound(
        roundHost, job.round, programmers, std::move(units), outputs, gInterrupted,
        [](const std::string& lockFile) { PrintError(Say(TextId::WaitingForLock, {lockFile})); });
    if (!ran) {
        return Failure{ran.error()};
    }
    // The larger code is returned, so the numeric order of ExitCode decides what a script sees
    // when the round and a missing programmer both have something to report.
    return std::max(*ran, missing);
}

// Called once the settings are final but before the host is opened, so the outputs know the round
// even when the driver then fails to open.
void TellPrepared(std::span<RoundOutput* const> outputs, const RoundSettings& settings) {
    for (RoundOutput* output : outputs) {
        output->Prepared(settings);
    }
}

}  // namespace

// An empty list is said on the error stream and in the exit code, so a script sees it too.
CommandResult ListProgrammers(const CliOptions& options, std::span<RoundOutput* const>) {
    HostDriver host;
    if (const Result<void, CodedError> opened = OpenHost(host, options); !opened) {
        return Failure{opened.error()};
    }
    DeviceList programmers;
    programmers.Enumerate(host.driver());
    if (programmers.count() == 0) {
        return Refused(kExitNoProgrammer, CliTexts().MessageText(kProgrammerNotFound));
    }
    for (int i = 0; i < programmers.count(); ++i) {
        consolePrinter().line(stdout, std::to_string(i) + "\t" +
                                          EscapedName(programmers.NameAt(i)) + "\t" +
                                          ModelName(programmers, i) + "\t" + programmers.PathAt(i));
    }
    return kExitSuccess;
}

// Opens no driver, so it works with nothing attached. The row number in the first column can be
// given to --chip in place of the name.
CommandResult ListChips(const CliOptions&, std::span<RoundOutput* const>) {
    for (int row = 0; row < kChipTypeCount; ++row) {
        const ChipTypeInfo& chip = ChipAt(row);
        consolePrinter().line(stdout, std::to_string(row) + "\t" + std::string(chip.name) + "\t" +
                                          std::string(chip.family->listName) + "\t" +
                                          std::to_string(chip.size) + "\t" +
                                          std::to_string(chip.page));
    }
    return kExitSuccess;
}

// Also runs without a driver. The output is written only after the format, the chip and the input
// have all been accepted, so a refused or unreadable input leaves an existing output file as it
// was.
CommandResult ConvertImage(const CliOptions& options, std::span<RoundOutput* const>) {
    const ProgramRequest& request = options.request;
    if (const Result<void> agrees = FormatAgrees(options); !agrees) {
        return Refused(kExitUsage, agrees.error().reason);
    }
    const int chipRow = FindChipRow(request.chip);
    if (chipRow < 0) {
        return Refused(kExitUsage, Say(TextId::UnknownChip, {request.chip}));
    }
    auto image = std::make_unique<DataBuffer>();
    if (const Result<std::uint32_t> loaded = LoadImage(
            request.image, request.format, chipRow, CliTexts(), ReadAsAdvice::FormatOption, *image);
        !loaded) {
        return Refused(kExitFileError, loaded.error().reason);
    }
    // The last point where Ctrl-C keeps the output file untouched; once SaveImage has started, an
    // interrupt only changes the exit code.
    if (gInterrupted) {
        return Refused(kExitInterrupted, {});
    }
    if (const Result<void> saved = SaveImage(options.outputFile, chipRow, *image); !saved) {
        return Refused(kExitFileError,
                       WriteErrorText(CliTexts(), options.outputFile, saved.error()));
    }
    return kExitSuccess;
}

// Needs options.command to be set, since the kind of round, its name and any chip function come
// from that row. The arguments are checked in full before the driver opens, so a usage error is
// reported as such even with no programmer attached.
CommandResult RunOnUnits(const CliOptions& options, std::span<RoundOutput* const> outputs) {
    if (const Result<void> agrees = FormatAgrees(options); !agrees) {
        return Refused(kExitUsage, agrees.error().reason);
    }
    Result<RoundSettings, CodedError> prepared = PrepareRound(
        options.request, options.command->round, CliTexts(), ReadAsAdvice::FormatOption);
    if (!prepared) {
        return Failure{prepared.error()};
    }
    // Job keeps a reference to `options`, which must outlive it. Its function request stays empty
    // for read, write, verify and program, whose rows name no chip function.
    auto job = std::make_unique<Job>(Job{options, std::move(prepared).value(), {}});
    RoundSettings& round = job->round;
    round.commandName = options.command->name;
    if (const ChipFunction* function = options.command->function) {
        // This assignment replaces the whole request, so the start and length have to be filled in
        // after it, and all of it before the function's own check.
        job->function = {function, round.chipRow};
        job->function.start = RangeStart(round);
        job->function.length = RangeLength(round);
        if (const Result<void> usable = function->check(options, CliTexts(), job->function);
            !usable) {
            return Refused(kExitUsage, usable.error().reason);
        }
    }
    TellPrepared(outputs, round);
    HostDriver host;
    if (const Result<void, CodedError> opened = OpenHost(host, options); !opened) {
        return Failure{opened.error()};
    }
    return RunRoundOf(host, *job, outputs);
}

CommandResult RunJob(const CliOptions& options, std::span<RoundOutput* const> outputs) {
    Result<OpenedJob, CodedError> opened =
        OpenJob(options.jobFile, CliTexts(), options.request.log);
    if (!opened) {
        return Failure{opened.error()};
    }
    // The round comes from the job file, not from options.request, of which only the log setting
    // is handed to OpenJob. The `request` below is therefore the job's.
    auto job = std::make_unique<Job>(Job{options, std::move(opened->settings), {}});
    const ProgramRequest& request = job->round.request;
    TellPrepared(outputs, job->round);
    if (!request.imageCrc && !options.quiet) {  // said, so it can go into the job
        PrintError(Say(TextId::ImageCrcFound, {request.image, Crc32Text(job->round.imageCrc)}));
    }
    HostDriver host;
    if (const Result<void, CodedError> hostOpened = OpenHost(host, options); !hostOpened) {
        return Failure{hostOpened.error()};
    }
    return RunRoundOf(host, *job, outputs);
}

// Ctrl-C ends the run and says so once, whatever the command had reached; the outputs then hear
// how it ended (with --json the document follows, with the reason of a command that ended before
// any unit).
int RunCli(const CliOptions& options) {
    // Comes first because the texts are looked up when they are said: anything said earlier would
    // be in the default language.
    UseJapanese(options.language == "ja");
    const ProgramRequest& request = options.request;
    std::vector<std::unique_ptr<RoundOutput>> own;
    if (request.json) {
        // From here on the printer drops lines meant for standard output, so they cannot mix with
        // the JSON document. Set before the command starts any unit, as the flag is not guarded by
        // the printer's lock.
        consolePrinter().keepStandardOutput();
        const int chipRow = FindChipRow(request.chip);
        const bool job = !options.jobFile.empty();
        // The report gets the chip's listed name even if a row number was typed. A chip that is
        // not found is passed on as typed, and a job passes an empty string because its chip is
        // not known yet.
        own.push_back(std::make_unique<JsonReport>(options.command->name,
                                                   job ? std::string()
                                                   : chipRow < 0
                                                       ? request.chip
                                                       : std::string(ChipAt(chipRow).name),
                                                   options.jobFile));
    } else {
        own.push_back(std::make_unique<GangTable>());
    }
    std::vector<RoundOutput*> outputs;
    for (const auto& output : own) {
        outputs.push_back(output.get());
    }
    const CommandResult result = options.command->run(options, outputs);
    int code = result ? *result : result.error().code;
    std::string error = result ? std::string() : result.error().reason;
    if (!error.empty()) {
        PrintError(error);
    }
    // Also catches a Ctrl-C that came too late to stop anything: a command that returned
    // kExitSuccess still ends as kExitInterrupted. The outputs then get the abort text in place of
    // any earlier reason.
    if (gInterrupted || code == kExitInterrupted) {
        error = CliTexts().MessageText(kAborted);
        PrintError(error);
        code = kExitInterrupted;
    }
    for (RoundOutput* output : outputs) {
        output->Finish(code, error);
    }
    return code;
}

}  // namespace pellam
