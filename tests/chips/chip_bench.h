// One simulated programmer with one chip, driven by the program's own session through the
// tracing driver: a recording front end, fixed control choices, and the trace cut into frames.
#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/ports.h"
#include "app/session.h"
#include "data/data_buffer.h"
#include "link/tracing_driver.h"
#include "sim/simulated_bench.h"

namespace pellam::chiptest {

// Everything the core showed, in the order it came.
class RecordingInterface final : public UserInterface {
public:
    struct Mismatch {
        int address;
        int bufferByte;
        int chipByte;
    };

    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void ProgressCaption(const std::string& text) override { captions.push_back(text); }
    void ProgressBegin(int first, int last) override { ranges.push_back({first, last}); }
    void ProgressStep(int position) override;
    void ProgressEnd() override { ++progressEnds; }
    bool ConfirmMismatch(int address, int bufferByte, int chipByte) override;
    void DisableDeviceCommands() override { ++disables; }
    void EnableDeviceCommands() override { ++enables; }
    void RefreshView() override { ++refreshes; }

    // The last status text, "" when none was set.
    std::string Status() const { return statusTexts.empty() ? "" : statusTexts.back(); }

    // Runs inside ProgressStep, where a real front end lets the user's input run.
    std::function<void(int position)> onStep;
    // The answer to the n-th difference (1 based); every difference is passed over without it.
    std::function<bool(int n)> answerMismatch;

    std::vector<std::string> messages;
    std::vector<std::string> statusTexts;
    std::vector<std::string> captions;
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> steps;
    std::vector<Mismatch> mismatches;
    int progressEnds = 0;
    int disables = 0;
    int enables = 0;
    int refreshes = 0;
};

class FixedSelection final : public Selection {
public:
    int ChipRow() const override { return chipRow; }
    int ProgrammerIndex() const override { return programmerIndex; }
    int VoltageRow() const override { return -1; }
    bool SixteenBitMode() const override { return false; }

    int chipRow = 1;
    int programmerIndex = 0;
};

// Between the bench and the tracer: makes one chosen device write report one byte fewer than
// it was given, having passed on only those bytes.
class ShortWriteDriver final : public ProgrammerDriver {
public:
    explicit ShortWriteDriver(ProgrammerDriver& inner) : inner_(inner) {}

    DeviceHandle Open(const std::string& path) override { return inner_.Open(path); }
    void Close(DeviceHandle handle) override { inner_.Close(handle); }
    bool Control(DeviceHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
                 std::span<std::uint8_t> out) override {
        return inner_.Control(handle, code, in, out);
    }
    int Write(DeviceHandle handle, std::span<const std::uint8_t> bytes) override;
    int Read(DeviceHandle handle, std::span<std::uint8_t> bytes) override {
        return inner_.Read(handle, bytes);
    }

    // The first write these bytes begin with is cut short.
    std::vector<std::uint8_t> cutWriteStartingWith;

private:
    ProgrammerDriver& inner_;
};

class ChipBench {
public:
    // Unit 0 of the model, holding the chip; the chip type is selected and the list probed.
    explicit ChipBench(std::string_view chip, sim::UnitModel model = sim::UnitModel::Brask10);

    int Row() const { return selection.chipRow; }
    int Size() const;

    // Connects (asserting it worked) and forgets the trace so far.
    void Connect();
    void Release() { session.connection.ReleaseProgrammer(true); }

    // A chip image of the selected size that no erased chip holds: no byte is 0xFF.
    std::vector<std::uint8_t> Pattern(int seed = 1) const;
    void SetChip(const std::vector<std::uint8_t>& contents);
    std::vector<std::uint8_t> Chip() const { return unit->ChipMemory(); }
    void SetFaults(const sim::UnitFaults& faults) { unit->SetFaults(faults); }

    // Trace lines since the last call.
    std::vector<std::string> TakeTrace();
    // The chip select frames of the trace since the last call, one text each: the frame's writes
    // ("w 03", "w 00 00 00", "w #128" for more than 16 bytes), reads ("r 4096", the count asked)
    // and data-out polls ("poll"), joined by " ; ".
    std::vector<std::string> TakeFrames();

    sim::SimulatedBench bench;
    std::shared_ptr<sim::SimulatedUnit> unit;
    ShortWriteDriver shortWrites{bench};
    std::ostringstream traceText;
    TracingDriver driver{shortWrites, traceText};
    RecordingInterface ui;
    FixedSelection selection;
    DeviceSession session{driver, bench.clock(), ui, selection, MessageTexts(true)};
    std::unique_ptr<DataBuffer> buffer = std::make_unique<DataBuffer>();

private:
    std::size_t traceTaken_ = 0;
};

// Frames as TakeFrames writes them.
std::string Frame(std::initializer_list<std::string_view> parts);

}  // namespace pellam::chiptest
