// Whole chips written and read back through the bus primitives over the simulated bench, one
// chip of each family, and two units programmed at once from two threads.
#include <gtest/gtest.h>

#include <thread>

#include "link_bench.h"

namespace pellam::testing {
namespace {

using sim::UnitModel;
using Bytes = std::vector<std::uint8_t>;

constexpr int kWriteTimeoutSeconds = 3;

// Frames as the chip operations build them: a page per frame after write enable (SPI), one word
// per frame with the ready wait inside it (3-wire). False when the chip did not take a write.
bool WriteThroughBus(Bus& bus, int row, const Bytes& image) {
    const ChipTypeInfo& chip = ChipAt(row);
    if (ChipFamilyOf(row).threeWire) {
        for (int word = 0; word < chip.size / 2; ++word) {
            bus.SelectChip();
            bus.ShiftOut(WriteCommand(row, word), 16);
            const int sent = bus.WriteBlock(image.data() + 2 * word, 2);
            const bool ready = bus.WaitReady(kWriteTimeoutSeconds);
            bus.DeselectChip();
            if (sent != 2 || !ready) {
                return false;
            }
        }
        return true;
    }
    for (int address = 0; address < chip.size; address += chip.page) {
        bus.WriteEnable();
        bus.SelectChip();
        bus.ShiftOut(WriteCommand(row, address) & 0xFF, 8);
        bus.ShiftOut(static_cast<std::uint32_t>(address), chip.addressBits);
        const int sent = bus.WriteBlock(image.data() + address, chip.page);
        bus.DeselectChip();
        if (sent != chip.page || !bus.WaitReady(kWriteTimeoutSeconds)) {
            return false;
        }
    }
    return true;
}

// SPI: one frame per half of the chip, so the upper half of a 4 Kbit part needs its ninth
// address bit. 3-wire: one frame per word. Stops at the first short read.
Bytes ReadThroughBus(Bus& bus, int row) {
    const ChipTypeInfo& chip = ChipAt(row);
    Bytes image(static_cast<std::size_t>(chip.size));
    if (ChipFamilyOf(row).threeWire) {
        for (int word = 0; word < chip.size / 2; ++word) {
            bus.SelectChip();
            bus.ShiftOut(ReadCommand(row, word), 16);
            const Bus::Word received = bus.ShiftIn(16);
            bus.DeselectChip();
            if (!received.complete) {
                image.resize(static_cast<std::size_t>(2 * word));
                return image;
            }
            image[static_cast<std::size_t>(2 * word)] = static_cast<std::uint8_t>(received.value);
            image[static_cast<std::size_t>(2 * word + 1)] =
                static_cast<std::uint8_t>(received.value >> 8);
        }
        return image;
    }
    for (const int start : {0, chip.size / 2}) {
        bus.SelectChip();
        bus.ShiftOut(ReadCommand(row, start) & 0xFF, 8);
        bus.ShiftOut(static_cast<std::uint32_t>(start), chip.addressBits);
        for (int position = start; position < start + chip.size / 2;) {
            const int got =
                bus.ReadBlock(image.data() + position, start + chip.size / 2 - position);
            if (got == 0) {
                bus.DeselectChip();
                image.resize(static_cast<std::size_t>(position));
                return image;
            }
            position += got;
        }
        bus.DeselectChip();
    }
    return image;
}

// No period that a page, a word or a half of the chip would hide.
Bytes Pattern(int row, int seed) {
    Bytes image(static_cast<std::size_t>(ChipAt(row).size));
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8) * 7 + static_cast<unsigned>(seed));
    }
    return image;
}

TEST(BusRoundTrip, EachFamilyWritesAndReadsBackTheWholeChip) {
    struct Case {
        const char* chip;
        int row;
        UnitModel model;
    };
    const Case cases[] = {
        {"25C040", 2, UnitModel::Brask10},   // ninth address bit
        {"M95256", 19, UnitModel::Brask20},  // two address bytes, 64-byte pages
        {"BR9016", 24, UnitModel::Brask20},
        {"AK6416", 28, UnitModel::Brask10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        LinkBench link;
        auto unit = link.Connect(c.model, c.chip, c.row);
        const Bytes image = Pattern(c.row, c.row);

        EXPECT_TRUE(WriteThroughBus(link.bus(), c.row, image));
        EXPECT_EQ(unit->ChipMemory(), image) << "what the chip holds";
        EXPECT_EQ(ReadThroughBus(link.bus(), c.row), image) << "what was read back";
        EXPECT_TRUE(link.connection.ReleaseProgrammer(true));
        EXPECT_TRUE(link.ui.events.empty());
    }
}

TEST(BusRoundTrip, TwoUnitsProgrammedAtOnceFromTwoThreads) {
    struct Job {
        UnitModel model;
        const char* chip;
        int row;
        int entry;  // in the programmer list: BRASK-10 units come first
        bool connected = false;
        bool written = false;
        Bytes readBack{};
    };
    TracedBench shared;
    Job jobs[] = {
        {UnitModel::Brask10, "25C080", 3, 0},
        {UnitModel::Brask20, "AK6416", 28, 1},
    };
    for (const Job& job : jobs) {
        shared.Attach(job.model, 0, job.chip);
    }

    std::vector<std::thread> threads;
    for (Job& job : jobs) {
        threads.emplace_back([&shared, &job] {
            FrontEnd front(shared.driver, shared.bench.clock());
            front.programmers.Enumerate(shared.driver);
            front.selection.programmerIndex = job.entry;
            front.selection.chipRow = job.row;
            job.connected = front.connection.ConnectProgrammer(ChipAt(job.row));
            job.written = WriteThroughBus(front.bus(), job.row, Pattern(job.row, job.entry));
            job.readBack = ReadThroughBus(front.bus(), job.row);
            front.connection.ReleaseProgrammer(true);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    for (const Job& job : jobs) {
        SCOPED_TRACE(job.chip);
        EXPECT_TRUE(job.connected);
        EXPECT_TRUE(job.written);
        const Bytes expected = Pattern(job.row, job.entry);
        EXPECT_EQ(shared.bench.Unit(job.model, 0)->ChipMemory(), expected);
        EXPECT_EQ(job.readBack, expected);
        EXPECT_FALSE(shared.bench.Unit(job.model, 0)->state().supplyOn);
    }
}

}  // namespace
}  // namespace pellam::testing
