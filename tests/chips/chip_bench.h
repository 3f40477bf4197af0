// One simulated programmer with one chip, driven by the program's own session through the
// tracing driver: a recording front end, fixed control choices, and the trace cut into frames.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "chips/device_session.h"
#include "data/data_buffer.h"
#include "driver_under_test.h"
#include "fake_ports.h"
#include "link/tracing_driver.h"
#include "sim/simulated_bench.h"
#include "ui/ports.h"

namespace pellam::chiptest {

using pellam::testing::DriverUnderTest;
using pellam::testing::FixedSelection;
using pellam::testing::RecordingInterface;

// Between the bench and the tracer: makes one chosen device write report one byte fewer than
// it was given, having passed on only those bytes, or fail outright, passing on nothing.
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

    // The first write these bytes begin with is cut short, or fails when `failCut` is set.
    std::vector<std::uint8_t> cutWriteStartingWith;
    bool failCut = false;

private:
    ProgrammerDriver& inner_;
};

class ChipBench {
public:
    // The chip type the bench's unit holds, as the commands are given it.
    const ChipTypeInfo& type() const { return ChipAt(selection.chipRow); }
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
    DriverUnderTest underTest{bench};
    ShortWriteDriver shortWrites{underTest.driver};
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
