// Whole gangs on one bench, each unit driven by the program's own session on a thread of its
// own, as pellam-cli runs "-p all".
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "catalogue/catalogue.h"
#include "chips/device_session.h"
#include "data/data_buffer.h"
#include "fake_ports.h"
#include "sim/simulated_bench.h"

namespace pellam::sim {
namespace {

using pellam::testing::FixedSelection;
using pellam::testing::RecordingInterface;

// The name is looked up both in the bench's chip table and in the program's catalogue, so it must
// exist in both.
constexpr const char* kChip = "25C1024";

// One bench full of units with the same chip, plus the image to write. Program can be run
// repeatedly on the same gang, and the chips keep their contents between runs.
class Gang {
public:
    Gang(int brask10Units, int brask20Units) {
        for (int number = 0; number < brask10Units; ++number) {
            bench.Attach(UnitModel::Brask10, number, kChip);
        }
        for (int number = 0; number < brask20Units; ++number) {
            bench.Attach(UnitModel::Brask20, number, kChip);
        }
        // Enumeration has to follow the attaching, or the list would miss units and Program would
        // start too few threads.
        programmers.Enumerate(bench);
        image->fill(0);
        // The term address / 251 breaks the repetition that address * 7 alone has every 256 bytes:
        // address 0 gives 0 and address 256 gives 1, so swapped blocks are noticed.
        for (int address = 0; address < ChipAt(FindChipRow(kChip)).size; ++address) {
            (*image)[static_cast<std::size_t>(address)] =
                static_cast<std::uint8_t>(address * 7 + address / 251);
        }
    }

    // Writes and verifies the image on every unit at once; the outcome of each unit.
    std::vector<CommandOutcome> Program() {
        // Sized before any thread starts. Each thread then writes only its own element, and no
        // lock is needed.
        std::vector<CommandOutcome> outcomes(static_cast<std::size_t>(programmers.count()));
        std::vector<std::thread> threads;
        for (int index = 0; index < programmers.count(); ++index) {
            // The index is captured by value because the loop goes on changing it. The outcomes
            // can be captured by reference because every thread is joined before they are
            // returned.
            threads.emplace_back([this, index, &outcomes] {
                RecordingInterface ui;
                FixedSelection selection;
                selection.chipRow = FindChipRow(kChip);
                selection.programmerIndex = index;
                DeviceSession session(bench, bench.clock(), ui, selection, MessageTexts(false));
                session.programmers = programmers;
                // Each thread works on its own copy of the image, so sessions share only the bench
                // and its clock.
                auto buffer = std::make_unique<DataBuffer>(*image);
                outcomes[static_cast<std::size_t>(index)] =
                    session.commands.WriteAndVerifyWholeChip(ChipAt(selection.chipRow), *buffer);
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        return outcomes;
    }

    // The modelled time of one Program().
    std::int64_t TimedProgram(std::vector<CommandOutcome>& outcomes) {
        // Nothing resets the clock between runs, so the difference of two readings gives the time
        // of this run alone.
        const std::int64_t before = bench.clock().LongestMicroseconds();
        outcomes = Program();
        return bench.clock().LongestMicroseconds() - before;
    }

    SimulatedBench bench;
    DeviceList programmers;
    std::unique_ptr<DataBuffer> image = std::make_unique<DataBuffer>();
};

TEST(Gang, TwentyUnitsProgramSideBySideInTheTimeOfOne) {
    Gang single(0, 1);
    std::vector<CommandOutcome> outcomes;
    const std::int64_t oneUnitUs = single.TimedProgram(outcomes);
    ASSERT_EQ(outcomes, std::vector<CommandOutcome>{CommandOutcome::Done});

    Gang gang(10, 10);
    ASSERT_EQ(gang.programmers.count(), 20);
    // Cut to the size of the chip, because the comparison below covers the whole chip memory and
    // nothing beyond it.
    const std::vector<std::uint8_t> written(gang.image->begin(),
                                            gang.image->begin() + ChipAt(FindChipRow(kChip)).size);
    // The later runs write over chips that already hold the image and must succeed in the same
    // time.
    for (int run = 1; run <= 3; ++run) {
        const std::int64_t gangUs = gang.TimedProgram(outcomes);
        EXPECT_EQ(outcomes, std::vector<CommandOutcome>(20, CommandOutcome::Done)) << "run " << run;
        // Units that waited for each other would take up to twenty times as long, far outside the
        // 5 percent allowed. The reference is a BRASK-20, so the BRASK-10 units must keep its pace
        // too.
        EXPECT_NEAR(static_cast<double>(gangUs), static_cast<double>(oneUnitUs), oneUnitUs * 0.05)
            << "run " << run;
    }
    for (const UnitModel model : {UnitModel::Brask10, UnitModel::Brask20}) {
        for (int number = 0; number < 10; ++number) {
            EXPECT_EQ(gang.bench.Unit(model, number)->ChipMemory(), written) << number;
        }
    }
}

}  // namespace
}  // namespace pellam::sim
