/*
 * Runs one command on a set of programmers and gives a report for each unit. Prepare reserves the
 * serial numbers, Run sends each unit through RunUnitSafely, and Settle decides what becomes of a
 * failed unit's number. Within a unit, RunUnit opens a session, copies the image, patches in the
 * serial and runs the command through a UnitInterface, which counts, reports progress and passes
 * the calls on. The threads share the host, the settings and the cancel flag; what a unit's run
 * throws becomes that unit's report.
 */
#include "production/production_round.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ios>
#include <new>
#include <string_view>
#include <thread>

#include "catalogue/catalogue.h"
#include "chips/changed_only_write.h"
#include "chips/protection_hint.h"

namespace pellam {
namespace {

// Bounds only the list kept for the report; the count of differences goes on beyond it.
constexpr std::size_t kListedDifferences = 16;

// The front end's interface as the round needs it: the round's cancel handed to the session at
// each progress step, the progress reported, and the differences counted.
class UnitInterface final : public UserInterface {
public:
    // Keeps references only, so whatever is passed in must outlive this object.
    UnitInterface(UserInterface& inner, RoundHost& host, const RoundUnit& unit,
                  const std::atomic<bool>& cancel)
        : inner_(inner), host_(host), unit_(unit), cancel_(cancel) {}

    // Called once the session exists, because the session is itself built with this interface.
    void SetSessionCancel(std::atomic<bool>& sessionCancel) { sessionCancel_ = &sessionCancel; }

    void ShowMessage(const std::string& text) override {
        Keep(text);
        inner_.ShowMessage(text);
    }
    void SetStatusText(const std::string& text) override {
        Keep(text);
        inner_.SetStatusText(text);
    }
    void ProgressCaption(const std::string& text) override { inner_.ProgressCaption(text); }
    void ProgressBegin(int first, int last) override {
        first_ = first;
        last_ = last;
        // No percentage equals -1, so Report passes on the first one of each new progress.
        percent_ = -1;
        inner_.ProgressBegin(first, last);
        Report(first);
    }
    void ProgressStep(int position) override {
        // The round's cancel reaches a running command only here, at its next progress step. The
        // session's flag is raised and not lowered again.
        if (cancel_ && sessionCancel_) {
            *sessionCancel_ = true;
        }
        inner_.ProgressStep(position);
        Report(position);
    }
    void ProgressEnd() override { inner_.ProgressEnd(); }
    bool ConfirmMismatch(int address, int bufferByte, int chipByte) override {
        // Each mismatch is counted, listed or not, while the answer is left to the inner
        // interface.
        ++differences;
        if (firstDifferences.size() < kListedDifferences) {
            firstDifferences.push_back({address, bufferByte, chipByte});
        }
        return inner_.ConfirmMismatch(address, bufferByte, chipByte);
    }
    void DisableDeviceCommands() override { inner_.DisableDeviceCommands(); }
    void EnableDeviceCommands() override { inner_.EnableDeviceCommands(); }
    void RefreshView() override { inner_.RefreshView(); }

    // RunUnit takes these into the report after the command; nothing resets them, so one object
    // serves one run.
    int differences = 0;
    std::vector<Difference> firstDifferences;
    std::string lastMessage;

private:
    // Clearing the status line must not wipe the last real message, which the report takes over.
    void Keep(const std::string& text) {
        if (!text.empty()) {
            lastMessage = text;
        }
    }

    void Report(int position) {
        // Widened first: the distance between two ints may not fit an int, and `done * 100` would
        // pass its range at about 21.5 million. With first 0 and last 4095, position 1024 gives
        // 102400 / 4095, so 25.
        const long long span = static_cast<long long>(last_) - first_;
        const long long done = static_cast<long long>(position) - first_;
        // An empty or backward span gives 0 instead of a division by zero, and a position outside
        // the span is held at 0 or 100.
        const int percent =
            span <= 0 ? 0 : static_cast<int>(std::clamp(done * 100 / span, 0LL, 100LL));
        // Many steps can fall within one percent; the host is called only when the number changes.
        if (percent != percent_) {
            percent_ = percent;
            host_.UnitProgress(unit_, percent);
        }
    }

    UserInterface& inner_;
    RoundHost& host_;
    const RoundUnit& unit_;
    const std::atomic<bool>& cancel_;
    // Null until SetSessionCancel. It points into the session, so no progress step may arrive once
    // the session is gone.
    std::atomic<bool>* sessionCancel_ = nullptr;
    int first_ = 0;
    int last_ = 0;
    int percent_ = -1;
};

CommandOutcome RunCommand(DeviceSession& session, const RoundSettings& settings, DataBuffer& buffer,
                          ChangedUnits& changed) {
    DeviceCommands& commands = session.commands;
    const ChipTypeInfo& chip = ChipAt(settings.chipRow);
    // Looked at before the whole-or-range choice, since RangeStart and RangeLength cover both.
    // Comparing with Program tells the call whether this is a program or a plain write.
    if (settings.request.changedOnly && WritesImage(settings.command)) {
        return commands.WriteChangedOnly(chip, buffer, RangeStart(settings), RangeLength(settings),
                                         settings.command == RoundCommand::Program, changed);
    }
    const bool whole = settings.wholeChip;
    switch (settings.command) {
        case RoundCommand::Read:
            return whole ? commands.ReadWholeChip(chip, buffer)
                         : commands.ReadRange(chip, buffer, settings.start, settings.length);
        case RoundCommand::Write:
            return whole ? commands.WriteWholeChip(chip, buffer)
                         : commands.WriteRange(chip, buffer, settings.start, settings.length);
        case RoundCommand::Verify:
            return whole ? commands.CompareWholeChip(chip, buffer)
                         : commands.CompareRange(chip, buffer, settings.start, settings.length);
        case RoundCommand::Program:
            return whole ? commands.WriteAndVerifyWholeChip(chip, buffer)
                         : commands.WriteAndVerifyRange(chip, buffer, settings.start,
                                                        settings.length);
        case RoundCommand::Function:
            // RunUnit sends functions to the host instead, so this case only completes the switch.
            break;
    }
    return CommandOutcome::Failed;
}

// The serial number in the unit's own copy of the image, never in the one all units share.
void PatchSerial(const RoundSettings& settings, const RoundUnit& unit, DataBuffer& buffer) {
    // Needs both the round's serial layout and a number for this unit; without either the image
    // stays as it is.
    if (settings.serial && unit.serial) {
        const std::vector<std::uint8_t> field = EncodeSerial(settings.serial->format, *unit.serial);
        // Relies on the address plus the encoded length lying within the buffer.
        std::copy(field.begin(), field.end(), buffer.begin() + settings.serial->address);
    }
}

// Which part of the range the chip's block protection covers, and how to lift it.
void SayProtectionHint(RoundHost& host, const RoundSettings& settings, const RoundUnit& unit,
                       std::uint8_t status) {
    const std::string text = BlockProtectionText(settings.texts, settings.chipRow, status,
                                                 RangeStart(settings), RangeLength(settings));
    if (!text.empty()) {
        // The command shows the name up to its bracket. When there is no '(', find gives npos and
        // substr keeps the whole name.
        const std::string_view chip = ChipAt(settings.chipRow).name;
        host.Say(
            unit, UnitChannel::Error,
            text + " " +
                settings.texts.Text(TextId::ProtectionLiftCommand,
                                    {std::string(chip.substr(0, chip.find('('))), unit.selector}));
    }
}

// Only pages whose write went through are counted, so a failed run says how far it got.
void SayChangedCounts(RoundHost& host, const RoundSettings& settings, const RoundUnit& unit,
                      const ChangedUnits& changed, CommandOutcome outcome) {
    // Three-wire chips are counted in words, the others in pages.
    const bool words = ChipFamilyOf(settings.chipRow).threeWire;
    const std::string written = std::to_string(changed.written);
    // Differences are told like a finished run, with the written and the unchanged. Any other
    // outcome is told as stopped, with the written set against the changed: 12 of 40, say.
    if (outcome == CommandOutcome::Done || outcome == CommandOutcome::Differences) {
        host.Say(
            unit, UnitChannel::Output,
            settings.texts.Text(words ? TextId::ChangedWordsWritten : TextId::ChangedPagesWritten,
                                {written, std::to_string(changed.unchanged)}));
    } else {
        host.Say(
            unit, UnitChannel::Error,
            settings.texts.Text(words ? TextId::ChangedWordsStopped : TextId::ChangedPagesStopped,
                                {written, std::to_string(changed.changed)}));
    }
}

UnitReport RunImageCommand(RoundHost& host, DeviceSession& session, UnitInterface& ui,
                           const RoundSettings& settings, const RoundUnit& unit,
                           DataBuffer& buffer) {
    const RoundCommand command = settings.command;
    // Only WriteChangedOnly fills this. After the other commands it still has its initial values,
    // and the checks below then pass it over.
    ChangedUnits changed;
    const CommandOutcome outcome = RunCommand(session, settings, buffer, changed);
    if (ui.differences > 0) {
        host.Say(unit, UnitChannel::Error,
                 settings.texts.Text(TextId::Differences, {std::to_string(ui.differences)}));
    }
    UnitReport report;
    report.code = ExitCodeFor(outcome);
    report.result = ExitWord(report.code);
    if (outcome == CommandOutcome::Differences && WritesImage(command)) {
        // A program whose verify failed on an SPI chip: is block protection the reason?
        if (const std::optional<std::uint8_t> status = StatusAfterFailure(
                session.commands, session.connection, ChipAt(settings.chipRow))) {
            SayProtectionHint(host, settings, unit, *status);
        }
    }
    // This status comes from the changed-only write itself, so the hint needs no further question
    // to the chip.
    if (changed.protectingStatus) {
        SayProtectionHint(host, settings, unit, *changed.protectingStatus);
    }
    const bool changedOnly = settings.request.changedOnly && WritesImage(command);
    // A changed-only run reports the pages it counted as written. For a full write the number is
    // worked out from the range, and only if the command came to its end: after a failed,
    // unconnected or cancelled one it stays empty.
    if (changedOnly && (changed.changed > 0 || changed.unchanged > 0)) {
        SayChangedCounts(host, settings, unit, changed, outcome);
        report.pagesWritten = changed.written;
    } else if (WritesImage(command) && outcome != CommandOutcome::Failed &&
               outcome != CommandOutcome::NotConnected && outcome != CommandOutcome::Cancelled) {
        report.pagesWritten = CountUnits(RangeStart(settings), RangeLength(settings),
                                         ChangedOnlyUnitSize(ChipAt(settings.chipRow)));
    }
    // The CRC covers the range alone and is taken from the unit's own buffer, so a patched serial
    // number is part of it and units of one round can differ. A read that did not finish gets
    // none, as its buffer may not hold what is on the chip.
    if (TakesImage(command) || outcome == CommandOutcome::Done) {
        report.imageCrc = BufferCrc32(buffer.data() + RangeStart(settings), RangeLength(settings));
    }
    if (command == RoundCommand::Read && outcome == CommandOutcome::Done) {
        // A copy, because the buffer belongs to RunUnit and ends with the session's block.
        report.readImage = std::make_unique<DataBuffer>(buffer);
    }
    return report;
}

// A run that broke off lets its programmer go as a finished command does, so no chip is left
// powered and selected; what broke it off stays the unit's failure.
void ReleaseAfterFailure(Connection& connection) noexcept {
    // Anything thrown in here is dropped: leaving a noexcept function, it would end the program.
    try {
        if (connection.IsDeviceOpen()) {
            connection.ReleaseProgrammer(true);
        }
    } catch (...) {
    }
}

UnitReport RunUnit(RoundHost& host, const DeviceList& programmers, const RoundSettings& settings,
                   const RoundUnit& unit, const std::atomic<bool>& cancel) {
    // The steady clock is not moved when the system time is set, so the elapsed time cannot jump
    // or turn negative.
    const auto began = std::chrono::steady_clock::now();
    host.UnitStarted(unit);
    const std::unique_ptr<UserInterface> own = host.InterfaceFor(unit);
    // `own` and `ui` are declared before the session because it is built on them: locals end in
    // reverse order, so the session goes first.
    UnitInterface ui(*own, host, unit, cancel);
    RoundSelection selection(settings.chipRow, unit.index, settings.voltageRow);
    const std::string path = programmers.PathAt(unit.index);
    // Read before the session opens and again after it has closed; the unit's share is the
    // difference. With 1200 transfers before and 1500 after, the report says 300.
    const std::optional<UnitFigures> before = host.FiguresOf(path);
    UnitReport report;
    {
        // The session ends with this block, so whatever the report needs from it has to be taken
        // out before the closing brace.
        DeviceSession session(host.driver(), host.clock(), ui, selection, settings.texts);
        ui.SetSessionCancel(session.cancelRequested);
        session.programmers = programmers;
        // Each unit works on a copy: a read fills it and PatchSerial changes it, while other
        // threads copy from the shared image.
        DataBuffer buffer = settings.image;
        PatchSerial(settings, unit, buffer);
        try {
            report = settings.command == RoundCommand::Function
                         ? host.RunFunction(session, *own, unit, buffer)
                         : RunImageCommand(host, session, ui, settings, unit, buffer);
        } catch (...) {
            // The release needs the session alive, hence a handler inside the block; RunUnitSafely
            // turns the rethrown exception into the report.
            ReleaseAfterFailure(session.connection);
            throw;
        }
        report.chipWritten = session.chips.writeBegun();
        report.differences = ui.differences;
        report.firstDifferences = std::move(ui.firstDifferences);
        report.lastMessage = std::move(ui.lastMessage);
    }
    // The session has closed its connections, and with them the bench saved the chip's image.
    for (const std::string& error : host.TakeImageSaveFailures()) {
        host.Say(unit, UnitChannel::Error,
                 settings.texts.MessageText(kFileWriteError) + " " + error);
        // Rests on the numeric order of the exit codes: those up to kExitFileError give way,
        // higher ones stay. With several failures each one is said, and the last is kept as the
        // detail.
        if (report.code <= kExitFileError) {  // a chip that failed as well says that first
            report.code = kExitFileError;
            report.result = TextId::ResultImageNotSaved;
            report.resultDetail = error;
        }
    }
    const std::optional<UnitFigures> after = host.FiguresOf(path);
    // Both readings are needed; if one is missing the report has no figures, and the log's wire_ms
    // stays empty.
    if (before && after) {
        report.figures = UnitFigures{after->transfers - before->transfers,
                                     after->microseconds - before->microseconds};
    }
    report.elapsedMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    // Comes last, when the report is complete. If an exception leaves RunUnit earlier, FailedUnit
    // tells the host instead.
    host.UnitEnded(unit, report);
    return report;
}

// Why a run ended with `failure`, kept alive by it; a file system's failure is a file error.
const char* FailureReason(const std::exception_ptr& failure, ExitCode& code) noexcept {
    code = kExitChipFailed;  // the command did not finish
    try {
        // Thrown again only to sort it by type. The special handlers stand before std::exception,
        // which would catch them all and lose the file error code.
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        // A literal, since there may be no memory left to build a text.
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

// Whatever the run throws (no memory, a file system error) fails this unit alone: the other
// units of a round run on.
UnitReport RunUnitSafely(RoundHost& host, const DeviceList& programmers,
                         const RoundSettings& settings, const RoundUnit& unit,
                         const std::atomic<bool>& cancel) noexcept {
    // An exception that left a thread's function would end the whole program, so everything is
    // caught here.
    try {
        return RunUnit(host, programmers, settings, unit, cancel);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        try {
            host.TakeImageSaveFailures();  // a later thread given this one's id must not take them
        } catch (...) {
        }
        // Claims that the chip was written, as the exception leaves no way to tell. Settle then
        // keeps the serial number from going to a second chip.
        return FailedUnit(host, settings.texts, unit, failure, true);  // whatever it had reached
    }
}

}  // namespace

// With wholeChip set, the settings' own start and length are passed over; code that serves both
// cases asks RangeStart and RangeLength instead of reading them.
int RangeStart(const RoundSettings& settings) {
    return settings.wholeChip ? 0 : settings.start;
}

int RangeLength(const RoundSettings& settings) {
    return settings.wholeChip ? ChipAt(settings.chipRow).size : settings.length;
}

bool WritesImage(RoundCommand command) {
    return command == RoundCommand::Write || command == RoundCommand::Program;
}

// For these commands the buffer comes from the image, so its CRC can be reported even when the
// command fails.
bool TakesImage(RoundCommand command) {
    return WritesImage(command) || command == RoundCommand::Verify;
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
    // Reached only by a value that none of the cases names.
    return TextId::ResultChipFailed;
}

std::string ResultText(const MessageTexts& texts, const UnitReport& report) {
    return texts.Text(report.result, {report.resultDetail});
}

// Turns 2500 microseconds into 2.5; a unit without figures gets no time, not 0.
std::optional<double> WireMilliseconds(const UnitReport& report) {
    if (!report.figures) {
        return std::nullopt;
    }
    return static_cast<double>(report.figures->microseconds) / 1000.0;
}

UnitReport FailedUnit(RoundHost& host, const MessageTexts& texts, const RoundUnit& unit,
                      const std::exception_ptr& failure, bool chipWritten) noexcept {
    UnitReport report;
    report.result = TextId::ResultRunBrokeOff;
    report.chipWritten = chipWritten;
    const char* reason = FailureReason(failure, report.code);
    // Copying the reason and telling the host may throw again, above all when memory has run out.
    // The code, the result and chipWritten are set before this, so the report holds without them.
    try {
        report.resultDetail = reason;
        host.Say(unit, UnitChannel::Error, ResultText(texts, report));
        host.UnitEnded(unit, report);
    } catch (...) {
        report.resultDetail.clear();  // the result word alone needs no memory
    }
    return report;
}

// The round keeps its own copy of the settings, so later changes by the caller do not reach
// running threads. `settings_` refers into that copy and has to be initialised after it; the host
// is only referred to and must outlive the round.
ProductionRound::ProductionRound(RoundHost& host, const RoundSettings& settings)
    : host_(host),
      ownSettings_(std::make_unique<const RoundSettings>(settings)),
      settings_(*ownSettings_) {}

Result<void, CodedError> ProductionRound::Prepare(
    int units, const std::atomic<bool>& cancel,
    const std::function<void(const std::string&)>& waiting) {
    // Without serial numbers `serials_` stays empty, and SerialAt then gives nothing for every
    // position.
    if (!settings_.serial) {
        return {};
    }
    const SerialKeeping keeping{settings_.request.serial.file,
                                settings_.request.serialOnFailure == SerialOnFailure::Reuse};
    // The numbers for all units are asked for in one call. A failure leaves `serials_` untouched,
    // so call this before SerialAt and before the units are run.
    Result<std::vector<std::uint64_t>, CodedError> reserved =
        ReserveSerials(*settings_.serial, keeping, units, settings_.texts, cancel, waiting);
    if (!reserved) {
        return Failure{reserved.error()};
    }
    serials_ = std::move(reserved).value();
    return {};
}

std::optional<std::uint64_t> ProductionRound::SerialAt(std::size_t position) const {
    // Positions count from 0: after reserving 4 numbers, 3 is the last one that has a number.
    if (position >= serials_.size()) {
        return std::nullopt;
    }
    return serials_[position];
}

std::vector<UnitReport> ProductionRound::Run(const DeviceList& programmers,
                                             const std::vector<RoundUnit>& units,
                                             const std::atomic<bool>& cancel) {
    // Given its full size at once: the threads hold references to its elements, which would dangle
    // if the vector had to grow.
    std::vector<UnitReport> reports(units.size());
    if (units.size() == 1 && units.front().label.empty()) {  // one unit chosen alone: no thread
        reports.front() = RunUnitSafely(host_, programmers, settings_, units.front(), cancel);
        return reports;
    }
    // A unit whose thread cannot start fails on its own, like one whose run fails.
    std::vector<std::jthread> threads;
    // Makes room first, so the catch in the loop meets a thread that would not start, not a vector
    // that could not grow.
    threads.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        try {
            // `unit` and `report` are bound to this turn's elements, as `i` moves on while the
            // thread runs. Each thread writes its own report alone, so no lock is needed.
            threads.emplace_back(
                [this, &programmers, &unit = units[i], &report = reports[i], &cancel] {
                    report = RunUnitSafely(host_, programmers, settings_, unit, cancel);
                });
        } catch (...) {
            // This unit's run never began, so its chip counts as not written and Settle may give
            // the number back.
            reports[i] =
                FailedUnit(host_, settings_.texts, units[i], std::current_exception(), false);
        }
    }
    // The reports must not be read before this point, as the threads may still be filling them.
    threads.clear();  // joins them
    return reports;
}

void ProductionRound::Settle(const RoundUnit& unit, const UnitReport& report) {
    // A unit without a number has nothing to settle, and after a success the number is rightly
    // used up.
    if (!unit.serial || report.code == kExitSuccess) {
        return;
    }
    // A failed chip that was written to may already carry the number, even in part; using it again
    // could put one number on two chips.
    if (report.chipWritten) {
        host_.Say(
            unit, UnitChannel::Error,
            settings_.texts.Text(TextId::SerialStaysWithChip, {std::to_string(*unit.serial)}));
        return;
    }
    // A number no chip got is kept back for the next unit, or left unused.
    if (settings_.request.serialOnFailure == SerialOnFailure::Reuse &&
        !settings_.request.serial.file.empty()) {
        const Result<void> given =
            GiveSerialBack(settings_.request.serial.file, *unit.serial, settings_.texts);
        host_.Say(
            unit, UnitChannel::Error,
            given ? settings_.texts.Text(TextId::SerialGivenBack, {std::to_string(*unit.serial)})
                  : given.error().reason);
        // If the file did not take the number back, the reason has been said and the message below
        // adds that the number is left unused.
        if (given) {
            return;
        }
    }
    host_.Say(unit, UnitChannel::Error,
              settings_.texts.Text(TextId::SerialLeftUnused, {std::to_string(*unit.serial)}));
}

}  // namespace pellam
