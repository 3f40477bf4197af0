// Whole-chip commands over the simulated bench on its virtual clock: host CPU time per command
// against the wire time the bench models for it, and the driver transfers it takes.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>

#include "catalogue/catalogue.h"
#include "chips/device_session.h"
#include "data/data_buffer.h"
#include "sim/simulated_bench.h"

namespace pellam {
namespace {

// Gives fixed answers for the whole run. Only one unit is attached to the bench, so programmer
// index 0 is the one the session finds.
class FixedSelection final : public Selection {
public:
    explicit FixedSelection(int row) : row_(row) {}
    int ChipRow() const override { return row_; }
    int ProgrammerIndex() const override { return 0; }
    int VoltageRow() const override { return -1; }
    bool SixteenBitMode() const override { return false; }

private:
    int row_;
};

// Counts the CPU time of all threads of the process and leaves out time spent waiting. Seconds and
// nanoseconds are joined into one number: 2 s and 500000000 ns give 2.5.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One BRASK-10 with the chip, the image in the buffer and (for the compare) on the chip.
struct Bench {
    // Members are initialised in the order they are declared below, so bench, ui and selection
    // exist before the session that is built on them.
    explicit Bench(const char* chip)
        : selection(FindChipRow(chip)),
          session(bench, bench.clock(), ui, selection, MessageTexts(true)) {
        bench.Attach(sim::UnitModel::Brask10, 0, chip);
        // Comes after Attach, so the unit is there to be found.
        session.programmers.Enumerate(bench);
        // The i / 256 term makes neighbouring 256-byte blocks differ: byte 0 is 0, byte 256 is
        // 1792 + 1, which is 1 in its low byte. With i * 7 alone all the blocks would be equal.
        for (std::size_t i = 0; i < buffer->size(); ++i) {
            (*buffer)[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
        }
        const int size = ChipAt(selection.ChipRow()).size;
        // The chip gets just the first `size` bytes of the buffer, so a compare finds no
        // difference.
        bench.Unit(sim::UnitModel::Brask10, 0)
            ->SetChipMemory(std::span(buffer->data(), static_cast<std::size_t>(size)));
    }

    sim::SimulatedBench bench;
    SilentInterface ui;
    FixedSelection selection;
    DeviceSession session;
    std::unique_ptr<DataBuffer> buffer = std::make_unique<DataBuffer>();
};

enum class Command { Read, Write, Compare };

void WholeChip(benchmark::State& state, const char* chip, Command command) {
    Bench bench(chip);
    DeviceCommands& commands = bench.session.commands;
    // These three readings are taken after the setup, so attaching, enumerating and filling the
    // buffer stay out of the counters.
    const std::uint64_t callsBefore = bench.bench.DriverCallCount();
    const std::int64_t wireBefore = bench.bench.clock().NowMicroseconds();
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        CommandOutcome outcome = CommandOutcome::Failed;
        switch (command) {
            case Command::Read:
                outcome = commands.ReadWholeChip(ChipAt(bench.selection.ChipRow()), *bench.buffer);
                break;
            case Command::Write:
                outcome = commands.WriteWholeChip(ChipAt(bench.selection.ChipRow()), *bench.buffer);
                break;
            case Command::Compare:
                outcome =
                    commands.CompareWholeChip(ChipAt(bench.selection.ChipRow()), *bench.buffer);
                break;
        }
        // A failed command ends the loop at once, so that its time is not reported as a result.
        if (outcome != CommandOutcome::Done) {
            state.SkipWithError("the command failed on the simulated bench");
            break;
        }
    }
    const double cpuSeconds = ProcessCpuSeconds() - cpuBefore;
    const double wireSeconds =
        static_cast<double>(bench.bench.clock().NowMicroseconds() - wireBefore) / 1e6;
    // Divides a total by the number of iterations, which turns the sums over the loop into figures
    // per command.
    const auto perOp = benchmark::Counter::kAvgIterations;
    state.counters["transfers"] =
        benchmark::Counter(static_cast<double>(bench.bench.DriverCallCount() - callsBefore), perOp);
    state.counters["wire_ms"] = benchmark::Counter(wireSeconds * 1e3, perOp);
    // Both times cover the same iterations, so their ratio needs no averaging: 0.5 s of CPU over
    // 10 s of wire time gives 5. Without wire time the result is 0 instead of a division by zero.
    state.counters["cpu_of_wire_pct"] = wireSeconds > 0 ? 100.0 * cpuSeconds / wireSeconds : 0.0;
}

// The second argument becomes part of the benchmark's name, and the rest are passed to WholeChip,
// which builds a fresh Bench on every call.
BENCHMARK_CAPTURE(WholeChip, Read25C1024, "25C1024", Command::Read)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeChip, Write25C1024, "25C1024", Command::Write)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeChip, Verify25C1024, "25C1024", Command::Compare)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeChip, ReadBR9016, "BR9016", Command::Read)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeChip, WriteBR9016, "BR9016", Command::Write)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
