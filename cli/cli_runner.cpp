#include "cli_runner.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "catalogue/catalogue.h"
#include "chip_functions.h"
#include "chips/changed_only_write.h"
#include "chips/device_session.h"
#include "chips/protection_hint.h"
#include "console_interface.h"
#include "dialogs/address_range.h"
#include "exit_codes.h"
#include "gang_summary.h"
#include "hex_argument.h"
#include "host_driver.h"
#include "image_files.h"
#include "production_log.h"
#include "serial_numbers.h"

namespace pellam {
namespace {

const char* kVoltageNames[] = {"1.8", "2.5", "3.3", "5.0"};

class CliSelection final : public Selection {
public:
    CliSelection(int chipRow, int programmerIndex, int voltageRow)
        : chipRow_(chipRow), programmerIndex_(programmerIndex), voltageRow_(voltageRow) {}
    int ChipRow() const override { return chipRow_; }
    int ProgrammerIndex() const override { return programmerIndex_; }
    int VoltageRow() const override { return voltageRow_; }
    // Odd addresses are refused as the "16Bit" setting does.
    bool SixteenBitMode() const override { return true; }

private:
    int chipRow_;
    int programmerIndex_;
    int voltageRow_;
};

// What every unit of a command shares: the parsed choices and the image.
struct Job {
    const CliOptions& options;
    MessageTexts texts;
    int chipRow;
    int voltageRow;
    int start;
    int length;
    bool wholeChip;
    DataBuffer image;
    FunctionRequest function;
    std::optional<SerialPlan> serial;
    ProductionLog log;
};

void PrintError(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

// Message 1 with the file, and on the next line what the system said about it.
void PrintWriteError(const MessageTexts& texts, const std::string& name, int reason) {
    PrintError(texts.MessageText(kFileWriteError) + " " + name + "\n" + std::strerror(reason));
}

bool TakesImage(CliCommand command) {
    return command == CliCommand::Write || command == CliCommand::Verify ||
           command == CliCommand::Program;
}

int VoltageRowFor(const std::optional<std::string>& voltage, std::string& error) {
    if (!voltage) {
        return -1;
    }
    for (int row = 0; row < 4; ++row) {
        if (*voltage == kVoltageNames[row] || *voltage == std::string(kVoltageNames[row]) + "V") {
            return row;
        }
    }
    error = "unknown voltage " + *voltage + " (choose 1.8, 2.5, 3.3 or 5.0)";
    return -2;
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

const char* OutcomeWord(CommandOutcome outcome) {
    switch (outcome) {
        case CommandOutcome::Done:
            return "ok";
        case CommandOutcome::NotConnected:
            return "programmer not found or not powered";
        case CommandOutcome::Cancelled:
            return "interrupted";
        case CommandOutcome::Failed:
            return "chip operation failed";
        case CommandOutcome::Differences:
            return "differences found";
    }
    return "";
}

// One unit of a command; the label prefixes its lines when several units run at once.
struct UnitJob {
    int index;
    std::string label;
    std::string outputFile;  // read only
    std::optional<std::uint64_t> serial;
};

// What one unit's command came to, for the log, the figures and the gang's table.
struct UnitReport {
    ExitCode code = kExitSuccess;
    std::string result;
    std::optional<int> pagesWritten;
    std::optional<std::uint32_t> imageCrc;
    std::optional<UnitFigures> figures;
};

// The line for scripts, after the unit's name when several units run at once.
void PrintOutput(const UnitJob& unit, const std::string& output) {
    if (unit.label.empty()) {
        std::printf("%s\n", output.c_str());
    } else {
        std::printf("%s: %s\n", unit.label.c_str(), output.c_str());
    }
}

void PrintUnitError(const UnitJob& unit, const std::string& text) {
    PrintError(unit.label.empty() ? text : unit.label + ": " + text);
}

const char* ExitWord(ExitCode code) {
    switch (code) {
        case kExitSuccess:
            return "ok";
        case kExitDifferences:
            return "differences found";
        case kExitUsage:
            return "refused";
        case kExitNoProgrammer:
            return OutcomeWord(CommandOutcome::NotConnected);
        case kExitFileError:
            return "file error";
        case kExitChipFailed:
            return OutcomeWord(CommandOutcome::Failed);
        case kExitInterrupted:
            return OutcomeWord(CommandOutcome::Cancelled);
    }
    return "";
}

UnitReport RunFunctionOnUnit(DeviceSession& session, ConsoleInterface& console,
                             const Selection& selection, Clock& clock, const Job& job,
                             const UnitJob& unit, DataBuffer& buffer) {
    const FunctionResult result = RunChipFunction(session, console, selection, clock, job.function,
                                                  buffer, job.options.quiet);
    if (!result.output.empty()) {
        PrintOutput(unit, result.output);
    }
    return {result.code, ExitWord(result.code), {}, {}, {}};
}

// The serial number in the unit's own copy of the image, never in the one all units share.
void PatchSerial(const Job& job, const UnitJob& unit, DataBuffer& buffer) {
    if (job.serial && unit.serial) {
        const std::vector<std::uint8_t> field = EncodeSerial(job.serial->format, *unit.serial);
        std::copy(field.begin(), field.end(), buffer.begin() + job.serial->address);
    }
}

// A program whose verify failed on an SPI chip: is block protection the reason?
void HintAtBlockProtection(DeviceSession& session, const Job& job, const UnitJob& unit) {
    const std::optional<std::uint8_t> status =
        StatusAfterFailure(session.commands, session.connection, job.chipRow);
    if (!status) {
        return;
    }
    const std::string text =
        BlockProtectionText(job.chipRow, *status, RangeStart(job), RangeLength(job));
    if (!text.empty()) {
        const std::string_view chip = ChipAt(job.chipRow).name;
        PrintUnitError(unit, text + " Lift it with: pellam-cli status --set 0 -c " +
                                 std::string(chip.substr(0, chip.find('('))) + " -p " +
                                 (unit.label.empty() ? job.options.programmer : unit.label));
    }
}

void PrintChangedCounts(const Job& job, const UnitJob& unit, const ChangedUnits& changed) {
    const char* what = IsThreeWire(ChipFamilyOf(job.chipRow)) ? "words" : "pages";
    PrintOutput(unit, std::to_string(changed.changed) + " " + what + " written, " +
                          std::to_string(changed.unchanged) + " already right");
}

UnitReport RunImageCommandOnUnit(DeviceSession& session, ConsoleInterface& console, const Job& job,
                                 const UnitJob& unit, DataBuffer& buffer) {
    const CliCommand command = job.options.command;
    ChangedUnits changed;
    const CommandOutcome outcome = RunCommand(session, job, buffer, changed);
    if (console.differences() > 0) {
        PrintUnitError(unit, std::to_string(console.differences()) + " difference(s)");
    }
    UnitReport report{ExitCodeFor(outcome), OutcomeWord(outcome), {}, {}, {}};
    if (outcome == CommandOutcome::Differences && WritesImage(command)) {
        HintAtBlockProtection(session, job, unit);
    }
    const bool changedOnly = job.options.changedOnly && WritesImage(command);
    if (changedOnly && (changed.changed > 0 || changed.unchanged > 0)) {
        PrintChangedCounts(job, unit, changed);
        report.pagesWritten = changed.changed;
    } else if (WritesImage(command) && outcome != CommandOutcome::Failed &&
               outcome != CommandOutcome::NotConnected && outcome != CommandOutcome::Cancelled) {
        report.pagesWritten =
            CountUnits(RangeStart(job), RangeLength(job), ChangedOnlyUnitSize(job.chipRow));
    }
    if (TakesImage(command) || outcome == CommandOutcome::Done) {
        report.imageCrc = BufferCrc32(buffer.data() + RangeStart(job), RangeLength(job));
    }
    // Only a complete read reaches the file, so a failed or interrupted one leaves none behind.
    if (command == CliCommand::Read && outcome == CommandOutcome::Done && !gInterrupted) {
        if (!SaveImage(unit.outputFile, UseIntelHex(job.options.format, unit.outputFile),
                       job.chipRow, buffer)) {
            PrintWriteError(job.texts, unit.outputFile, errno);
            report.code = kExitFileError;
            report.result = ExitWord(kExitFileError);
        }
    }
    return report;
}

std::string ModelName(const clDevName& programmers, int index) {
    return programmers.ModelAt(index) == kBrask20 ? "BRASK-20" : "BRASK-10";
}

const char* CommandName(CliCommand command) {
    switch (command) {
        case CliCommand::List:
            return "list";
        case CliCommand::Chips:
            return "chips";
        case CliCommand::Read:
            return "read";
        case CliCommand::Write:
            return "write";
        case CliCommand::Verify:
            return "verify";
        case CliCommand::Program:
            return "program";
        case CliCommand::Convert:
            return "convert";
        case CliCommand::Status:
            return "status";
        case CliCommand::Erase:
            return "erase";
        case CliCommand::Id:
            return "id";
        case CliCommand::Modify:
            return "modify";
        case CliCommand::Blank:
            return "blank";
    }
    return "";
}

std::optional<double> WireMilliseconds(const UnitReport& report) {
    if (!report.figures) {
        return std::nullopt;
    }
    return static_cast<double>(report.figures->microseconds) / 1000.0;
}

// The unit's line in the production log; a line that cannot be written fails the unit.
void LogUnit(Job& job, const clDevName& programmers, const UnitJob& unit, UnitReport& report) {
    const CliCommand command = job.options.command;
    LogLine line{programmers.NameAt(unit.index),
                 ModelName(programmers, unit.index),
                 unit.index,
                 std::string(ChipAt(job.chipRow).name),
                 CommandName(command),
                 command == CliCommand::Read ? unit.outputFile : job.options.file,
                 report.imageCrc,
                 unit.serial,
                 report.result,
                 report.code,
                 report.pagesWritten,
                 WireMilliseconds(report)};
    if (IsChipFunction(command)) {
        line.imageFile.clear();
    }
    std::string error;
    if (!job.log.Append(line, error)) {
        PrintUnitError(unit, error);
        report.code = std::max(report.code, kExitFileError);
    }
}

// One unit: its own front end, session and connection.
UnitReport RunOnUnit(HostDriver& host, const clDevName& programmers, Job& job,
                     const UnitJob& unit) {
    ConsoleOptions consoleOptions{job.options.quiet, isatty(STDERR_FILENO) == 1,
                                  job.options.maxDifferences, unit.label};
    ConsoleInterface console(consoleOptions, job.texts);
    CliSelection selection(job.chipRow, unit.index, job.voltageRow);
    const std::string path = programmers.PathAt(unit.index);
    const std::optional<UnitFigures> before = host.FiguresOf(path);
    UnitReport report;
    {
        DeviceSession session(host.driver(), host.clock(), console, selection, job.texts);
        console.SetCancelFlag(session.CancelRequested);
        session.programmers = programmers;
        DataBuffer buffer = job.image;
        PatchSerial(job, unit, buffer);
        report =
            IsChipFunction(job.options.command)
                ? RunFunctionOnUnit(session, console, selection, host.clock(), job, unit, buffer)
                : RunImageCommandOnUnit(session, console, job, unit, buffer);
    }
    const std::optional<UnitFigures> after = host.FiguresOf(path);
    if (before && after) {
        report.figures = UnitFigures{after->transfers - before->transfers,
                                     after->microseconds - before->microseconds};
    }
    if (job.options.stats && report.figures) {
        std::fprintf(stderr, "stats: %s transfers=%llu wire_ms=%.3f\n",
                     programmers.NameAt(unit.index).c_str(),
                     static_cast<unsigned long long>(report.figures->transfers),
                     *WireMilliseconds(report));
    }
    if (job.log.IsOpen()) {
        LogUnit(job, programmers, unit, report);
    }
    if (!unit.label.empty()) {
        PrintOutput(unit, report.result);
    }
    return report;
}

int ListProgrammers(HostDriver& host) {
    clDevName programmers;
    programmers.Enumerate(host.driver());
    for (int i = 0; i < programmers.Count; ++i) {
        std::printf("%d\t%s\t%s\t%s\n", i, programmers.NameAt(i).c_str(),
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
    if (!LoadImage(options.file, UseIntelHex(FileFormat::ByExtension, options.file), chipRow, texts,
                   *image, error)) {
        PrintError(error);
        return kExitFileError;
    }
    if (gInterrupted) {
        return kExitInterrupted;
    }
    if (!SaveImage(options.outputFile, UseIntelHex(options.format, options.outputFile), chipRow,
                   *image)) {
        PrintWriteError(texts, options.outputFile, errno);
        return kExitFileError;
    }
    return kExitSuccess;
}

// The programmers a device command runs on: one by index or name, or all of them.
bool ChooseUnits(const CliOptions& options, const clDevName& programmers, std::vector<int>& units,
                 std::string& error) {
    if (options.programmer == "all") {
        for (int i = 0; i < programmers.Count; ++i) {
            units.push_back(i);
        }
        return true;
    }
    for (int i = 0; i < programmers.Count; ++i) {
        if (programmers.NameAt(i) == options.programmer ||
            std::to_string(i) == options.programmer) {
            units.push_back(i);
            return true;
        }
    }
    error = "programmer " + options.programmer + " is not attached (see: pellam-cli list)";
    return false;
}

// Collects, while a command runs, the chip images the bench could not save: a change that
// never reached its image fails the command.
class ImageSaveFailures {
public:
    explicit ImageSaveFailures(HostDriver& host) : host_(host) {
        host_.OnImageSaveFailure([this](const std::string& error) {
            std::lock_guard lock(mutex_);
            errors_.push_back(error);
        });
    }
    ~ImageSaveFailures() { host_.OnImageSaveFailure(nullptr); }
    ImageSaveFailures(const ImageSaveFailures&) = delete;
    ImageSaveFailures& operator=(const ImageSaveFailures&) = delete;

    // Prints every failure; the command's code, or a file error when there was one.
    ExitCode Report(const MessageTexts& texts, ExitCode code) {
        std::lock_guard lock(mutex_);
        for (const std::string& error : errors_) {
            PrintError(texts.MessageText(kFileWriteError) + " " + error);
        }
        return errors_.empty() ? code : std::max(code, kExitFileError);
    }

private:
    HostDriver& host_;
    std::mutex mutex_;
    std::vector<std::string> errors_;
};

// The run's serial numbers: the serial file's number replaces --serial, and the number after
// the last unit's is written back before any chip is touched, so no later run can repeat one.
ExitCode ReserveSerials(Job& job, int units) {
    SerialPlan& plan = *job.serial;
    const std::string& file = job.options.serialFile;
    std::string error;
    if (!file.empty()) {
        const std::optional<std::uint64_t> kept = ReadSerialFile(file, error);
        if (!error.empty()) {
            PrintError(error);
            return kExitFileError;
        }
        if (kept) {
            plan.first = *kept;
        } else if (!job.options.serialStart) {
            PrintError("the serial file " + file +
                       " does not exist yet: give the first number with --serial");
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
        PrintUnitError(unit, "serial number " + std::to_string(*unit.serial) + " is left unused");
    }
}

int RunDeviceCommand(HostDriver& host, Job& job) {
    const CliOptions& options = job.options;
    std::string error;
    if (TakesImage(options.command) &&
        !LoadImage(options.file, UseIntelHex(options.format, options.file), job.chipRow, job.texts,
                   job.image, error)) {
        PrintError(error);
        return kExitFileError;
    }

    clDevName programmers;
    programmers.Enumerate(host.driver());
    std::vector<int> units;
    if (programmers.Count == 0 || !ChooseUnits(options, programmers, units, error)) {
        PrintError(programmers.Count == 0 ? job.texts.MessageText(kProgrammerNotFound) : error);
        return kExitNoProgrammer;
    }
    if (const ExitCode prepared = PrepareProductionRun(job, static_cast<int>(units.size()));
        prepared != kExitSuccess) {
        return prepared;
    }
    ImageSaveFailures saveFailures(host);
    if (options.programmer != "all") {
        const UnitJob unit{units.front(), "", options.file, SerialAt(job, 0)};
        const UnitReport report = RunOnUnit(host, programmers, job, unit);
        ReportUnusedSerial(unit, report);
        return saveFailures.Report(job.texts, report.code);
    }
    std::vector<std::string> names;
    for (int index : units) {
        names.push_back(programmers.NameAt(index));
    }
    const std::vector<std::string> outputFiles = GangOutputNames(options.file, names, units);
    std::vector<UnitJob> unitJobs;
    for (std::size_t i = 0; i < units.size(); ++i) {
        unitJobs.push_back({units[i], names[i], outputFiles[i], SerialAt(job, i)});
    }
    std::vector<UnitReport> reports(units.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < units.size(); ++i) {
        threads.emplace_back(
            [&, i] { reports[i] = RunOnUnit(host, programmers, job, unitJobs[i]); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<UnitSummary> rows;
    ExitCode worst = kExitSuccess;
    for (std::size_t i = 0; i < units.size(); ++i) {
        ReportUnusedSerial(unitJobs[i], reports[i]);
        rows.push_back({names[i], reports[i].result, unitJobs[i].serial, reports[i].pagesWritten,
                        WireMilliseconds(reports[i])});
        worst = std::max(worst, reports[i].code);
    }
    std::printf("\n%s", GangSummaryTable(rows).c_str());
    return saveFailures.Report(job.texts, worst);
}

int RunCommandOf(const CliOptions& options, const MessageTexts& texts) {
    if (options.command == CliCommand::Chips) {
        return ListChips();
    }
    std::string error;
    int chipRow = FindChipRow(options.chip);
    if (chipRow < 0) {
        PrintError("unknown chip type " + options.chip + " (see: pellam-cli chips)");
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

    auto job = std::make_unique<Job>(options, texts, chipRow, voltageRow, 0, 0, true);
    const int size = ChipAt(chipRow).size;
    if (options.start || options.length) {
        std::optional<std::int32_t> start = ParseHexArgument(options.start.value_or("0"));
        std::optional<std::int32_t> length =
            options.length ? ParseHexArgument(*options.length)
                           : std::optional<std::int32_t>(size - start.value_or(0));
        if (!start || !length) {
            PrintError("--start and --length take hexadecimal numbers, such as 100 or 0x100");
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
    HostDriver host;
    if (!host.Open(options.benchFile, options.traceFile, error)) {
        PrintError(error);
        return kExitFileError;
    }
    if (options.command == CliCommand::List) {
        return ListProgrammers(host);
    }
    job->image.fill(kErasedByte);
    return RunDeviceCommand(host, *job);
}

}  // namespace

int RunCli(const CliOptions& options) {
    const MessageTexts texts(options.language == "ja");
    InstallInterruptHandler();
    const int code = RunCommandOf(options, texts);
    // Whatever the command had reached, Ctrl-C ends the run and says so once.
    if (gInterrupted || code == kExitInterrupted) {
        PrintError(texts.MessageText(kAborted));
        return kExitInterrupted;
    }
    return code;
}

}  // namespace pellam
