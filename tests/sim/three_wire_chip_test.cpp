// 3-wire EEPROMs answering raw frames: command words and bit order of both families, write
// enable and disable, and the busy level on the data output during the write cycle.
#include <gtest/gtest.h>

#include <memory>

#include "raw_link.h"

namespace pellam::sim {
namespace {

using testing::Mirror;
using testing::RawLink;
using Bytes = std::vector<std::uint8_t>;

// Both families get these bytes as they stand, whereas read and write commands are mirrored for a
// BR90xx.
const Bytes kWriteEnable = {0xA3, 0x00};
const Bytes kWriteDisable = {0xA0, 0x00};

struct ThreeWireBench {
    // bench has to stay the first member, since unit and link are built from it. Deselect follows
    // PowerUp so that the first frame begins with a fresh selection.
    ThreeWireBench(std::string_view chip, UnitModel model = UnitModel::Brask10)
        : unit(bench.Attach(model, 0, chip)), link(bench, model) {
        link.PowerUp(BusKind::ThreeWire);
        link.Deselect();
    }
    // One write frame: command, data word, then the busy level sampled inside the frame.
    bool WriteWord(const Bytes& command, const Bytes& data) {
        // Two Write calls make one frame, because select is held across both. The chip shows its
        // busy level while selected, so the sampling and the polling have to come before Deselect.
        link.Select();
        link.Write(command);
        link.Write(data);
        const bool busyAtOnce = !link.DataOutHigh();
        // The limit ends the loop even if the output stays low, so a chip stuck in its cycle
        // cannot hang the test.
        for (int poll = 0; poll < 100'000 && !link.DataOutHigh(); ++poll) {
        }
        link.Deselect();
        return busyAtOnce;
    }
    // Counts 0xFF bytes, so it shows a write only if the data has no 0xFF in it; the tests write
    // 0x00, 0x12 and 0x34.
    int ErasedBytes() {
        const Bytes memory = unit->ChipMemory();
        return static_cast<int>(std::count(memory.begin(), memory.end(), 0xFF));
    }

    SimulatedBench bench;
    std::shared_ptr<SimulatedUnit> unit;
    RawLink link;
};

// Command words as the program builds them (high byte, low byte); a BR90xx part receives
// every byte mirrored.
struct WordCase {
    const char* chip;
    // A word address: the word sits at bytes 2 * word and 2 * word + 1, so 0xC3 means 0x186 and
    // 0x187.
    int word;
    std::uint8_t readHigh;
    std::uint8_t writeHigh;
    std::uint8_t low;
};

// An AK64xx puts the address bits above the low eight at the bottom of the high byte: 0x2AA reads
// as 0xA8 + 2 = 0xAA, then 0xAA. The larger BR90xx parts put the lowest address bits at the top of
// the high byte and shift the rest down: for the BR9016, 0x201 gives 0x15 + 0x40 = 0x55, then
// 0x201 >> 2 = 0x80.
const WordCase kWordCases[] = {
    {"BR9010", 0x3F, 0x15, 0x25, 0x3F},  {"BR9020", 0x7F, 0x15, 0x25, 0x7F},
    {"BR9040", 0xC3, 0x15, 0x25, 0xC3},  {"BR9080", 0x1FF, 0x95, 0xA5, 0xFF},
    {"BR9080", 0x100, 0x15, 0x25, 0x80}, {"BR9016", 0x3FF, 0xD5, 0xE5, 0xFF},
    {"BR9016", 0x201, 0x55, 0x65, 0x80}, {"AK6420", 0x7F, 0xA8, 0xA4, 0x7F},
    {"AK6440", 0xFF, 0xA8, 0xA4, 0xFF},  {"AK6480", 0x100, 0xA9, 0xA5, 0x00},
    {"AK6416", 0x3FF, 0xAB, 0xA7, 0xFF}, {"AK6416", 0x2AA, 0xAA, 0xA6, 0xAA},
};

TEST(ThreeWireChip, WordRoundTripLandsAtItsAddressInBufferOrder) {
    for (const UnitModel model : {UnitModel::Brask10, UnitModel::Brask20}) {
        for (const WordCase& c : kWordCases) {
            SCOPED_TRACE(std::string(c.chip) + " word " + std::to_string(c.word));
            const bool mirrored = std::string_view(c.chip).starts_with("BR");
            // Mirrored, the BR90xx commands match the other family's on the wire: 0x15 becomes
            // 0xA8 and 0x25 becomes 0xA4.
            const auto onWire = [mirrored](std::uint8_t byte) {
                return mirrored ? Mirror(byte) : byte;
            };
            // The word 0x1234: low byte 0x34 at the even address. A BR90xx takes the low byte
            // first, least significant bit first; an AK64xx the high byte first.
            const Bytes data = mirrored ? Bytes{Mirror(0x34), Mirror(0x12)} : Bytes{0x12, 0x34};

            ThreeWireBench chip(c.chip, model);
            chip.link.Frame(kWriteEnable);
            EXPECT_TRUE(chip.WriteWord({onWire(c.writeHigh), onWire(c.low)}, data));
            const Bytes memory = chip.unit->ChipMemory();
            EXPECT_EQ(memory[2 * c.word], 0x34);
            EXPECT_EQ(memory[2 * c.word + 1], 0x12);
            // Neither 0x34 nor 0x12 is 0xFF, so exactly two bytes may be missing from the count.
            EXPECT_EQ(chip.ErasedBytes(), static_cast<int>(memory.size()) - 2);
            // Compared as sent over the wire, not as stored: a BR90xx returns 0x2C, 0x48 for the
            // word 0x1234.
            EXPECT_EQ(chip.link.Frame({onWire(c.readHigh), onWire(c.low)}, 4),
                      (Bytes{data[0], data[1], 0xFF, 0xFF}))
                << "one word per frame, in the order it was written";
        }
    }
}

TEST(ThreeWireChip, WritesNeedWriteEnable) {
    for (const char* name : {"BR9020", "AK6420"}) {
        SCOPED_TRACE(name);
        // Word 0x10 for both parts; mirrored, the first one goes out as 0xA4, 0x08.
        const Bytes write = name[0] == 'B' ? Bytes{Mirror(0x25), Mirror(0x10)} : Bytes{0xA4, 0x10};
        ThreeWireBench chip(name);
        EXPECT_FALSE(chip.WriteWord(write, {0x00, 0x00})) << "no write cycle without enable";
        EXPECT_EQ(chip.ErasedBytes(), 256);

        chip.link.Frame(kWriteEnable);
        chip.WriteWord(write, {0x00, 0x00});
        EXPECT_EQ(chip.ErasedBytes(), 254);
        // Restores the erased state directly, so that the count after the disabled write starts
        // from 256 again.
        chip.unit->SetChipMemory(Bytes(256, 0xFF));

        chip.link.Frame(kWriteDisable);
        chip.WriteWord(write, {0x00, 0x00});
        EXPECT_EQ(chip.ErasedBytes(), 256) << "written after write disable";

        chip.link.Frame(kWriteEnable);
        chip.link.PowerDown();
        chip.link.PowerUp(BusKind::ThreeWire);
        // PowerUp is followed by Deselect as in the constructor; otherwise a failed write could be
        // due to a missing selection instead of the lost enable.
        chip.link.Deselect();
        chip.WriteWord(write, {0x00, 0x00});
        EXPECT_EQ(chip.ErasedBytes(), 256) << "write enable survived the supply going off";
    }
}

TEST(ThreeWireChip, DataOutputStaysLowDuringTheWriteCycle) {
    ThreeWireBench chip("AK6440", UnitModel::Brask20);
    chip.link.Frame(kWriteEnable);
    chip.link.Select();
    // Idle and selected, the output is high. Without this check the low level after the write
    // would prove nothing.
    EXPECT_TRUE(chip.link.DataOutHigh());
    chip.link.Write({0xA4, 0x20, 0xBE, 0xEF});
    EXPECT_FALSE(chip.link.DataOutHigh());
    chip.bench.clock().SleepMilliseconds(4);
    EXPECT_FALSE(chip.link.DataOutHigh());
    // Brings the total to 5 ms, so the cycle ends after more than 4 ms and by 5 ms at the latest.
    chip.bench.clock().SleepMilliseconds(1);
    EXPECT_TRUE(chip.link.DataOutHigh());
    chip.link.Deselect();
    EXPECT_EQ(chip.link.Frame({0xA8, 0x20}, 2), (Bytes{0xBE, 0xEF}));

    {
        UnitFaults faults;
        faults.neverReady = true;
        chip.unit->SetFaults(faults);
    }
    chip.link.Select();
    // No new write enable is sent, yet a cycle starts: on these parts the enable outlasts a write,
    // unlike the latch of the SPI chips.
    chip.link.Write({0xA4, 0x21, 0x00, 0x00});
    chip.bench.clock().SleepMilliseconds(10'000);
    EXPECT_FALSE(chip.link.DataOutHigh());
    chip.link.Deselect();
    // Reads word 0x20, known to hold 0xBE, 0xEF, so the 0xFF bytes come from the chip's silence
    // and not from erased memory.
    EXPECT_EQ(chip.link.Frame({0xA8, 0x20}, 2), (Bytes{0xFF, 0xFF})) << "a busy chip ignores reads";
}

TEST(ThreeWireChip, AnswersOnlyOnTheThreeWireBus) {
    struct Case {
        const char* what;
        UnitModel model;
        std::uint16_t lines;
        std::uint16_t mode;
        bool answers;
    };
    // A BRASK-10 needs line bit 5 for this bus and line bit 2 for select. A BRASK-20 needs line
    // bit 2 for the bus, while bit 3 set releases the chip. Each false case differs from the
    // working one in a single value.
    const Case cases[] = {
        {"3-wire", UnitModel::Brask10, 0xFEEE, 0x0240, true},
        {"line bit 5 missing", UnitModel::Brask10, 0xFECE, 0x0240, false},
        {"SPI mode", UnitModel::Brask10, 0xFEEE, 0x0208, false},
        {"select released", UnitModel::Brask10, 0xFEEA, 0x0240, false},
        {"3-wire", UnitModel::Brask20, 0x07, 5, true},
        {"line bit 2 missing", UnitModel::Brask20, 0x03, 5, false},
        {"SPI mode", UnitModel::Brask20, 0x07, 9, false},
        {"select released", UnitModel::Brask20, 0x0F, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedBench bench;
        auto unit = bench.Attach(c.model, 0, "AK6420");
        unit->SetChipMemory(Bytes(256, 0x5A));
        RawLink link(bench, c.model);
        if (c.model == UnitModel::Brask10) {
            link.Send(IOCTL_SET_MODE, c.mode);
            link.Send(IOCTL_SET_LINES, c.lines);
        } else {
            // Starts released, with the bus bit already set, so the final line request makes the
            // selection once the supply is on.
            link.Send(IOCTL_SET_LINES_20, 0x0F);
            link.Send(IOCTL_SET_MODE_20, c.mode);
            link.Send(IOCTL_SET_VOLTAGE, 3);
            link.Send(IOCTL_SET_LINES_20, c.lines);
        }
        link.Write({0xA8, 0x00});
        EXPECT_EQ(link.Read(2), (c.answers ? Bytes{0x5A, 0x5A} : Bytes{0xFF, 0xFF}));
    }
}

}  // namespace
}  // namespace pellam::sim
