// Every fault the simulated bench offers, under every device command, on one chip of each family
// and both programmer models. Whatever goes wrong, a command never claims success over wrong data,
// never reports a difference that is not there, never touches bytes it was not given, never loses
// the image it holds, and always comes back.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/catalogue.h"
#include "chips/device_session.h"
#include "data/data_buffer.h"
#include "fake_ports.h"
#include "sim/simulated_bench.h"

namespace pellam::faulttest {
namespace {

using sim::UnitFaults;
using sim::UnitModel;
using Bytes = std::vector<std::uint8_t>;

enum class Command { Read, Write, Verify, Program, RangeRead, RangeWrite };

struct Fault {
    std::string name;
    UnitFaults faults;
};

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

std::vector<Fault> BenchFaults() {
    std::vector<Fault> faults{{"none", {}}};
    auto add = [&faults](std::string name, auto set) {
        UnitFaults f;
        set(f);
        faults.push_back({std::move(name), f});
    };
    add("fail_open", [](UnitFaults& f) { f.failOpen = true; });
    // Every request code the program sends to either model.
    for (std::uint32_t code :
         {IOCTL_SET_LINES, IOCTL_SET_MODE, IOCTL_GET_LINES, IOCTL_SET_PARAM_1, IOCTL_SET_PARAM_2,
          IOCTL_SET_READ_LENGTH, IOCTL_SET_VOLTAGE, IOCTL_SET_ENABLE, IOCTL_SET_PARAM_3,
          IOCTL_SET_LINES_20, IOCTL_SET_PARAM_4, IOCTL_SET_MODE_20, IOCTL_GET_NAME}) {
        add("fail_ioctl=" + Hex(code), [code](UnitFaults& f) { f.failingRequests = {code}; });
    }
    for (int bytes : {1, 3}) {
        add("short_reads=" + std::to_string(bytes),
            [bytes](UnitFaults& f) { f.shortReads = bytes; });
    }
    // Cuts an instruction, an address, a 3-wire word or a page short, or lets nothing through.
    for (int bytes : {0, 1, 2, 3}) {
        add("short_writes=" + std::to_string(bytes),
            [bytes](UnitFaults& f) { f.shortWrites = bytes; });
    }
    for (std::int64_t bytes : {0, 100, 3001}) {
        add("stop_after_bytes=" + std::to_string(bytes),
            [bytes](UnitFaults& f) { f.stopAfterBytes = bytes; });
    }
    add("never_ready", [](UnitFaults& f) { f.neverReady = true; });
    // From the first request of the connect to deep inside the longest command.
    for (std::int64_t transfers : {0, 5, 25, 500, 5000}) {
        add("unplug_after=" + std::to_string(transfers),
            [transfers](UnitFaults& f) { f.unplugAfter = transfers; });
    }
    add("name_fails", [](UnitFaults& f) { f.nameFails = true; });
    return faults;
}

// Distinct seeds differ at every byte, and no byte is 0xFF, so neither an erased byte nor one
// image taken for another can pass for the right data.
Bytes Image(int size, int seed) {
    Bytes image(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(
            (i * 7 + i / 251 + static_cast<std::size_t>(seed) * 13) % 255);
    }
    return image;
}

// One unit holding one chip, as a front end sees it.
struct Bench {
    Bench(UnitModel model, const std::string& chip, const UnitFaults& faults)
        : unit(bench.Attach(model, 0, chip)) {
        selection.chipRow = FindChipRow(chip);
        session.programmers.Enumerate(bench);
        unit->SetFaults(faults);
    }

    int Size() const { return ChipAt(selection.chipRow).size; }

    sim::SimulatedBench bench;
    std::shared_ptr<sim::SimulatedUnit> unit;
    testing::RecordingInterface ui;
    testing::FixedSelection selection;
    DeviceSession session{bench, bench.clock(), ui, selection, MessageTexts(false)};
    std::unique_ptr<DataBuffer> buffer = std::make_unique<DataBuffer>();
};

CommandOutcome RunCommand(Command command, DeviceCommands& commands, const ChipTypeInfo& chip,
                          DataBuffer& buffer, int start, int length) {
    switch (command) {
        case Command::Read:
            return commands.ReadWholeChip(chip, buffer);
        case Command::Write:
            return commands.WriteWholeChip(chip, buffer);
        case Command::Verify:
            return commands.CompareWholeChip(chip, buffer);
        case Command::Program:
            return commands.WriteAndVerifyWholeChip(chip, buffer);
        case Command::RangeRead:
            return commands.ReadRange(chip, buffer, start, length);
        case Command::RangeWrite:
            return commands.WriteRange(chip, buffer, start, length);
    }
    return CommandOutcome::Failed;
}

const char* CommandName(Command command) {
    switch (command) {
        case Command::Read:
            return "Read";
        case Command::Write:
            return "Write";
        case Command::Verify:
            return "Verify";
        case Command::Program:
            return "Program";
        case Command::RangeRead:
            return "RangeRead";
        case Command::RangeWrite:
            return "RangeWrite";
    }
    return "";
}

bool Reads(Command c) {
    return c == Command::Read || c == Command::RangeRead;
}
bool Writes(Command c) {
    return c == Command::Write || c == Command::Program || c == Command::RangeWrite;
}
bool Compares(Command c) {
    return c == Command::Verify || c == Command::Program;
}

// One cell: the command under the fault, and the rule checked on everything it left behind.
void RunCell(UnitModel model, const std::string& chip, Command command, const Fault& fault) {
    Bench cell(model, chip, fault.faults);
    const int size = cell.Size();
    const bool whole = command != Command::RangeRead && command != Command::RangeWrite;
    const int start = whole ? 0 : size / 4;
    const int end = whole ? size : start + size / 2;

    // The chip holds `old`; the buffer holds `image`. A compare starts on a chip that holds
    // the image but for one byte near the end, the one difference it may report.
    Bytes old = Image(size, 1);
    const Bytes image = Image(size, 2);
    const int planted = size - 3;
    if (command == Command::Verify) {
        old = image;
        old[static_cast<std::size_t>(planted)] ^= 0x5A;
    }
    ASSERT_TRUE(cell.unit->SetChipMemory(old));
    std::copy(image.begin(), image.end(), cell.buffer->begin());

    const std::int64_t startUs = cell.bench.clock().NowMicroseconds();
    const CommandOutcome outcome =
        RunCommand(command, cell.session.commands, ChipAt(cell.selection.chipRow), *cell.buffer,
                   start, end - start);
    const std::int64_t spentUs = cell.bench.clock().NowMicroseconds() - startUs;
    const Bytes chipAfter = cell.unit->ChipMemory();
    const Bytes bufferAfter(cell.buffer->begin(), cell.buffer->begin() + size);

    EXPECT_LT(spentUs, 30'000'000) << "came back only after " << spentUs << " us";
    EXPECT_FALSE(cell.session.commands.IsRunning());
    EXPECT_FALSE(cell.session.connection.IsDeviceOpen()) << "the programmer was not released";

    // What the command claims.
    if (fault.name == "none" || fault.name == "name_fails") {
        EXPECT_EQ(outcome,
                  command == Command::Verify ? CommandOutcome::Differences : CommandOutcome::Done);
    }
    EXPECT_NE(outcome, CommandOutcome::Cancelled) << "nobody cancelled";
    if (outcome != CommandOutcome::Done) {
        EXPECT_TRUE(!cell.ui.messages.empty() || !cell.ui.Status().empty())
            << "a failure the user was not told of";
    }
    if (outcome == CommandOutcome::Differences) {
        EXPECT_FALSE(cell.ui.mismatches.empty()) << "differences, but none shown";
    }

    // Every difference shown is really there, with the bytes really there.
    for (const auto& m : cell.ui.mismatches) {
        const auto a = static_cast<std::size_t>(m.address);
        ASSERT_LT(a, chipAfter.size());
        ASSERT_EQ(m.chipByte, chipAfter[a]) << "invented difference at " << m.address;
        ASSERT_EQ(m.bufferByte, bufferAfter[a]) << "at " << m.address;
        ASSERT_NE(m.chipByte, m.bufferByte) << "at " << m.address;
    }

    for (int a = 0; a < size; ++a) {
        const auto i = static_cast<std::size_t>(a);
        const bool inRange = a >= start && a < end;
        // The chip: only a write changes it, only inside its range, and only to the image.
        if (Writes(command) && inRange) {
            ASSERT_TRUE(chipAfter[i] == old[i] || chipAfter[i] == image[i])
                << "chip byte " << a << " corrupted";
            if (outcome == CommandOutcome::Done) {
                ASSERT_EQ(chipAfter[i], image[i]) << "success, but chip byte " << a << " old";
            }
        } else {
            ASSERT_EQ(chipAfter[i], old[i]) << "chip byte " << a << " changed";
        }
        // The buffer: only a read changes it, only inside its range, and only to the chip's.
        if (Reads(command) && inRange) {
            ASSERT_TRUE(bufferAfter[i] == image[i] || bufferAfter[i] == old[i])
                << "buffer byte " << a << " holds what the chip never held";
            if (outcome == CommandOutcome::Done) {
                ASSERT_EQ(bufferAfter[i], old[i]) << "success, but buffer byte " << a;
            }
        } else {
            ASSERT_EQ(bufferAfter[i], image[i]) << "buffer byte " << a << " lost";
        }
        // A compare that passes has a chip that holds the image.
        if (Compares(command) && outcome == CommandOutcome::Done) {
            ASSERT_EQ(chipAfter[i], image[i]) << "compare passed over byte " << a;
        }
    }
}

using CellParam = std::tuple<UnitModel, std::string, Command>;

class FaultMatrix : public ::testing::TestWithParam<CellParam> {};

TEST_P(FaultMatrix, NoFaultPassesAsAnAnswer) {
    const auto& [model, chip, command] = GetParam();
    for (const Fault& fault : BenchFaults()) {
        SCOPED_TRACE(std::string(sim::ModelOf(model).name()) + " " + chip + " " +
                     CommandName(command) + ", fault " + fault.name);
        RunCell(model, chip, command, fault);
    }
}

std::string CellName(const ::testing::TestParamInfo<CellParam>& info) {
    const auto& [model, chip, command] = info.param;
    std::string modelName;  // "BRASK-10" as "Brask10"
    for (const char c : sim::ModelOf(model).name()) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            modelName += static_cast<char>(modelName.empty() ? c : std::tolower(c));
        }
    }
    return modelName + "_" + chip + "_" + CommandName(command);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, FaultMatrix,
    ::testing::Combine(::testing::ValuesIn(sim::UnitModels()),
                       ::testing::Values("25C256", "M95640", "BR9016", "AK6440"),
                       ::testing::Values(Command::Read, Command::Write, Command::Verify,
                                         Command::Program, Command::RangeRead,
                                         Command::RangeWrite)),
    CellName);

}  // namespace
}  // namespace pellam::faulttest
