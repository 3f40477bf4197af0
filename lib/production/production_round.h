// The parts of a round of a device command over one unit or many at once: the serial numbers
// reserved before any chip is touched, one thread, connection, session and front end per unit,
// the image commands (with serial numbers and changed-only writes), and each number's fate. The
// command line and the window run them in the one sequence of round_runner.h, each through a
// RoundHost of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "chips/device_session.h"
#include "data/data_buffer.h"
#include "link/clock.h"
#include "link/device_list.h"
#include "link/driver.h"
#include "production/exit_codes.h"
#include "production/program_request.h"
#include "production/serial_numbers.h"
#include "production/unit_figures.h"
#include "ui/messages.h"
#include "ui/ports.h"

namespace pellam {

// The choices a unit's commands read, fixed for the round.
class RoundSelection final : public Selection {
public:
    RoundSelection(int chipRow, int programmerIndex, int voltageRow)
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

enum class RoundCommand { Read, Write, Verify, Program, Function };

// What every unit of the round shares: the request, and what PrepareRound worked out from it.
// Set up before the units start, then read-only: each unit's thread gets it as const.
struct RoundSettings {
    ProgramRequest request;
    RoundCommand command = RoundCommand::Program;
    std::string commandName;  // the command's word in the log: "program"
    MessageTexts texts{false};
    std::string jobName;  // the job file's name, for the log; empty outside a job
    int chipRow = 0;
    int voltageRow = -1;
    int start = 0;
    int length = 0;
    bool wholeChip = true;
    DataBuffer image;
    std::uint32_t imageCrc = 0;  // of the image file's bytes, as loaded
    std::optional<SerialPlan> serial;
};

int RangeStart(const RoundSettings& settings);
int RangeLength(const RoundSettings& settings);
bool WritesImage(RoundCommand command);
bool TakesImage(RoundCommand command);

// One unit of the round; the label prefixes its lines when several units run at once.
struct RoundUnit {
    int index = 0;
    std::string name;        // the unit's label, unique on the bench
    std::string label;       // its name when several units run at once, else empty
    std::string selector;    // the -p value that picks this unit and no other
    std::string outputFile;  // read only
    std::optional<std::uint64_t> serial;
};

// A byte that differs, as the compare found it.
struct Difference {
    int address;
    int image;
    int chip;
};

// What one unit's command came to, for the log, the figures and the front end.
struct UnitReport {
    ExitCode code = kExitSuccess;
    TextId result = TextId::ResultOk;
    std::optional<int> pagesWritten;
    // A write reached the chip, so it may carry the unit's serial number whatever the result.
    bool chipWritten = false;
    std::optional<std::uint32_t> imageCrc;
    std::optional<UnitFigures> figures;
    double elapsedMilliseconds = 0;            // the command's real time, start to end
    std::unique_ptr<DataBuffer> readImage;     // a read that finished, until its file is written
    std::string resultDetail;                  // what the result text names, if anything
    int differences = 0;                       // all the compare found
    std::vector<Difference> firstDifferences;  // the first of them
    std::string lastMessage;                   // the last message or status text the command showed
    std::string output;                        // a function command's line for scripts
};

TextId ExitWord(ExitCode code);
std::string ResultText(const MessageTexts& texts, const UnitReport& report);
std::optional<double> WireMilliseconds(const UnitReport& report);

enum class UnitChannel { Output, Error };  // a line for scripts, or a message

// What the round needs of its front end. Every call but driver() and clock() may come from a
// unit's thread, several at once.
class RoundHost {
public:
    virtual ~RoundHost() = default;
    virtual ProgrammerDriver& driver() = 0;
    virtual Clock& clock() = 0;
    // The unit's own front end for the chip commands' messages and progress.
    virtual std::unique_ptr<UserInterface> InterfaceFor(const RoundUnit& unit) = 0;
    // A line about the unit: its result for scripts, or a message.
    virtual void Say(const RoundUnit& unit, UnitChannel channel, const std::string& text) = 0;
    // The unit's command has begun; its progress, 0 to 100.
    virtual void UnitStarted(const RoundUnit&) {}
    virtual void UnitProgress(const RoundUnit&, int /*percent*/) {}
    // The unit's command has ended, its programmer let go.
    virtual void UnitEnded(const RoundUnit&, const UnitReport&) {}
    // A command other than the image commands, run on the unit's session.
    virtual UnitReport RunFunction(DeviceSession&, UserInterface&, const RoundUnit&, DataBuffer&) {
        UnitReport refused;
        refused.code = kExitUsage;
        refused.result = TextId::ResultRefused;
        return refused;
    }
    // The unit's command has ended and its report is complete but for what the outputs find:
    // what the front end keeps of it besides (a read's file). `cancelled`: the round was
    // cancelled before every unit had ended.
    virtual void UnitFinished(const RoundUnit&, UnitReport&, bool /*cancelled*/) {}
    // The unit's outputs have heard of it: nothing of its report changes after this.
    virtual void UnitSettled(const RoundUnit&, const UnitReport&) {}
    // The simulated unit at `path`: nothing on hardware.
    virtual std::optional<UnitFigures> FiguresOf(const std::string& /*path*/) { return {}; }
    // The chip images the simulated bench could not save on the calling thread, taken out.
    virtual std::vector<std::string> TakeImageSaveFailures() { return {}; }
};

class ProductionRound {
public:
    ProductionRound(RoundHost& host, const RoundSettings& settings);

    // Before any chip: `units` serial numbers reserved (the serial file's lock waited for,
    // `waiting` called once when that takes a second). Anything but success stops the round with
    // that code; `cancel` ends a wait with kExitInterrupted, reserving nothing.
    Result<void, CodedError> Prepare(int units, const std::atomic<bool>& cancel,
                                     const std::function<void(const std::string&)>& waiting);
    // The number reserved for the unit at `position` of the round.
    std::optional<std::uint64_t> SerialAt(std::size_t position) const;

    // One thread per unit; `cancel` stops every unit at its next progress step.
    std::vector<UnitReport> Run(const DeviceList& programmers, const std::vector<RoundUnit>& units,
                                const std::atomic<bool>& cancel);
    // Once a unit's outputs have heard of it: a failed unit's number, given back for the next
    // unit only when no write reached its chip and the job reuses numbers, else never given
    // again.
    void Settle(const RoundUnit& unit, const UnitReport& report);

private:
    RoundHost& host_;
    // Its own copy, so the caller's may go; on the heap, as it holds a whole image.
    const std::unique_ptr<const RoundSettings> ownSettings_;
    const RoundSettings& settings_;
    std::vector<std::uint64_t> serials_;
};

// The report of a unit whose run ended with `failure` (`chipWritten`: it may have written the
// chip), or whose thread could not start; said as the unit's error as well.
UnitReport FailedUnit(RoundHost& host, const MessageTexts& texts, const RoundUnit& unit,
                      const std::exception_ptr& failure, bool chipWritten) noexcept;

}  // namespace pellam
