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
#include "chips/device_session.h"
#include "console_interface.h"
#include "dialogs/address_range.h"
#include "exit_codes.h"
#include "hex_argument.h"
#include "host_driver.h"
#include "image_files.h"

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

CommandOutcome RunCommand(DeviceSession& session, const Job& job, DataBuffer& buffer) {
    DeviceCommands& commands = session.commands;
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
};

// The line for scripts, after the unit's name when several units run at once.
void PrintOutput(const UnitJob& unit, const std::string& output) {
    if (unit.label.empty()) {
        std::printf("%s\n", output.c_str());
    } else {
        std::printf("%s: %s\n", unit.label.c_str(), output.c_str());
    }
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

ExitCode RunFunctionOnUnit(DeviceSession& session, ConsoleInterface& console,
                           const Selection& selection, Clock& clock, const Job& job,
                           const UnitJob& unit, DataBuffer& buffer) {
    const FunctionResult result = RunChipFunction(session, console, selection, clock, job.function,
                                                  buffer, job.options.quiet);
    if (!result.output.empty()) {
        PrintOutput(unit, result.output);
    }
    if (!unit.label.empty()) {
        PrintOutput(unit, ExitWord(result.code));
    }
    return result.code;
}

// One unit: its own front end, session and connection.
ExitCode RunOnUnit(HostDriver& host, const clDevName& programmers, const Job& job,
                   const UnitJob& unit) {
    ConsoleOptions consoleOptions{job.options.quiet, isatty(STDERR_FILENO) == 1,
                                  job.options.maxDifferences, unit.label};
    ConsoleInterface console(consoleOptions, job.texts);
    CliSelection selection(job.chipRow, unit.index, job.voltageRow);
    DeviceSession session(host.driver(), host.clock(), console, selection, job.texts);
    console.SetCancelFlag(session.CancelRequested);
    session.programmers = programmers;

    DataBuffer buffer = job.image;
    if (IsChipFunction(job.options.command)) {
        return RunFunctionOnUnit(session, console, selection, host.clock(), job, unit, buffer);
    }
    CommandOutcome outcome = RunCommand(session, job, buffer);
    if (console.differences() > 0) {
        std::fprintf(stderr, "%s%s%d difference(s)\n", unit.label.c_str(),
                     unit.label.empty() ? "" : ": ", console.differences());
    }
    ExitCode code = ExitCodeFor(outcome);
    // Only a complete read reaches the file, so a failed or interrupted one leaves none behind.
    if (job.options.command == CliCommand::Read && outcome == CommandOutcome::Done &&
        !gInterrupted) {
        if (!SaveImage(unit.outputFile, UseIntelHex(job.options.format, unit.outputFile),
                       job.chipRow, buffer)) {
            PrintWriteError(job.texts, unit.outputFile, errno);
            code = kExitFileError;
        }
    }
    if (!unit.label.empty()) {
        std::printf("%s: %s\n", unit.label.c_str(),
                    code == kExitFileError ? "file error" : OutcomeWord(outcome));
    }
    return code;
}

int ListProgrammers(HostDriver& host) {
    clDevName programmers;
    programmers.Enumerate(host.driver());
    for (int i = 0; i < programmers.Count; ++i) {
        std::printf("%d\t%s\t%s\t%s\n", i, programmers.NameAt(i).c_str(),
                    programmers.ModelAt(i) == kBrask20 ? "BRASK-20" : "BRASK-10",
                    programmers.PathAt(i).c_str());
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
    ImageSaveFailures saveFailures(host);
    if (options.programmer != "all") {
        return saveFailures.Report(
            job.texts, RunOnUnit(host, programmers, job, {units.front(), "", options.file}));
    }
    std::vector<std::string> names;
    for (int index : units) {
        names.push_back(programmers.NameAt(index));
    }
    const std::vector<std::string> outputFiles = GangOutputNames(options.file, names, units);
    std::vector<ExitCode> codes(units.size(), kExitSuccess);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < units.size(); ++i) {
        threads.emplace_back([&, i] {
            codes[i] = RunOnUnit(host, programmers, job, {units[i], names[i], outputFiles[i]});
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return saveFailures.Report(job.texts, *std::max_element(codes.begin(), codes.end()));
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

    auto job = std::make_unique<Job>(Job{options, texts, chipRow, voltageRow, 0, 0, true, {}, {}});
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
