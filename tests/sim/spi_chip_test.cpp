// SPI EEPROMs answering raw frames: address formats, the read counter, the page buffer, the
// write-enable latch, the write cycle, block protection, erase and identifier, and when the
// chip can see the bus at all.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "raw_link.h"

namespace pellam::sim {
namespace {

using testing::RawLink;
using Bytes = std::vector<std::uint8_t>;

// Bits of the status byte read with 0x05. Both stay set during a write cycle (0x03), because the
// latch falls when the cycle ends, so checks on the cycle alone mask with kBusy.
constexpr std::uint8_t kBusy = 0x01;
constexpr std::uint8_t kEnabled = 0x02;

// One unit holding one chip, powered for SPI.
struct SpiBench {
    // Members are initialized in the order they are declared, bench, unit, link: Attach and the
    // link both need a finished bench, so moving the declarations would break this constructor.
    SpiBench(std::string_view chip, UnitModel model = UnitModel::Brask10)
        : unit(bench.Attach(model, 0, chip)), link(bench, model) {
        link.PowerUp(BusKind::Spi);
    }
    // at() throws on an empty answer, so a frame that yields no byte fails the test instead of
    // reading past the end.
    std::uint8_t Status() { return link.Frame({0x05}, 1).at(0); }
    // Goes out as a frame of its own, and has to be sent again before each write, status write or
    // erase, since a finished cycle leaves the latch cleared.
    void Enable() { link.Frame({0x06}); }
    void Wait(int milliseconds) { bench.clock().SleepMilliseconds(milliseconds); }
    // Sets the memory behind the bus, with no latch and no wait. Filling with 0x00 lets a test
    // tell stored data from an unanswered read, which gives 0xFF.
    void Fill(std::uint8_t value) { unit->SetChipMemory(Bytes(unit->ChipMemory().size(), value)); }

    SimulatedBench bench;
    std::shared_ptr<SimulatedUnit> unit;
    RawLink link;
};

// Joins header and data because an instruction, its address and its data must travel in one frame.
// The head is taken by value, so the header in the case table stays as it was.
Bytes Concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(SpiChip, RoundTripInEachAddressFormat) {
    struct Case {
        const char* chip;
        int address;
        int page;
        // The 25C040 has nine address bits but one address byte, so bit 8 travels as bit 3 of the
        // instruction: 0x1FC goes out as 0x0A, 0xFC. The 25C512 takes three address bytes although
        // 0xFF80 fits in two, hence the leading 0x00.
        Bytes writeHeader;
        Bytes readHeader;
    };
    // Each address starts a page and the data is one page long, so nothing wraps here.
    const Case cases[] = {
        {"25C010", 0x7F, 1, {0x02, 0x7F}, {0x03, 0x7F}},
        {"M95020", 0xFC, 4, {0x02, 0xFC}, {0x03, 0xFC}},
        {"25C040", 0x1FC, 4, {0x0A, 0xFC}, {0x0B, 0xFC}},
        {"M95040", 0x0FC, 4, {0x02, 0xFC}, {0x03, 0xFC}},
        {"25C080", 0x3F0, 16, {0x02, 0x03, 0xF0}, {0x03, 0x03, 0xF0}},
        {"M95256", 0x7FC0, 64, {0x02, 0x7F, 0xC0}, {0x03, 0x7F, 0xC0}},
        {"25C512", 0xFF80, 128, {0x02, 0x00, 0xFF, 0x80}, {0x03, 0x00, 0xFF, 0x80}},
        {"25C1024", 0x1FF80, 128, {0x02, 0x01, 0xFF, 0x80}, {0x03, 0x01, 0xFF, 0x80}},
    };
    for (const UnitModel model : {UnitModel::Brask10, UnitModel::Brask20}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.chip) +
                         (model == UnitModel::Brask10 ? " BRASK-10" : " BRASK-20"));
            SpiBench spi(c.chip, model);
            Bytes data(static_cast<std::size_t>(c.page));
            // Counts up from 0x41, so the longest page, 128 bytes, ends at 0xC0. No data byte is
            // 0xFF, which the count of untouched bytes below relies on.
            std::iota(data.begin(), data.end(), std::uint8_t{0x41});
            spi.Enable();
            spi.link.Frame(Concat(c.writeHeader, data));
            EXPECT_EQ(spi.Status() & kBusy, kBusy);
            spi.Wait(5);
            // Zero means more than the end of the cycle: the latch set by Enable is gone too.
            EXPECT_EQ(spi.Status(), 0x00);
            EXPECT_EQ(spi.link.Frame(c.readHeader, c.page), data);

            const Bytes memory = spi.unit->ChipMemory();
            EXPECT_TRUE(std::equal(data.begin(), data.end(), memory.begin() + c.address));
            // A new chip holds 0xFF everywhere, so each byte that is not 0xFF was written.
            // Together with the comparison at the address this catches data that also landed
            // somewhere else.
            const int untouched = std::count(memory.begin(), memory.end(), 0xFF);
            EXPECT_EQ(untouched, static_cast<int>(memory.size()) - c.page)
                << "bytes landed outside the addressed page";
        }
    }
}

TEST(SpiChip, ReadCounterRunsThroughTheWholeChipAndWraps) {
    SpiBench spi("25C040");
    Bytes image(512);
    for (std::size_t address = 0; address < image.size(); ++address) {
        // Makes the two halves differ at equal low address bytes: 0x000 gives 0x00 and 0x100 gives
        // 0x55. A lost address bit 8 would otherwise go unnoticed.
        image[address] = static_cast<std::uint8_t>(address ^ (address >> 8) * 0x55);
    }
    spi.unit->SetChipMemory(image);
    EXPECT_EQ(spi.link.Frame({0x03, 0xFF}, 3), (Bytes{image[0xFF], image[0x100], image[0x101]}))
        << "the counter crosses into the upper half within one frame";
    // Instruction 0x0B with 0xFF starts at 0x1FF, the last byte, so the second byte has to come
    // from address 0.
    EXPECT_EQ(spi.link.Frame({0x0B, 0xFF}, 2), (Bytes{image[0x1FF], image[0x000]}));
    EXPECT_EQ(spi.link.Frame({0x0B, 0x00}, 512)[0], image[0x100]);
}

TEST(SpiChip, PageBufferWrapsInsideItsPage) {
    SpiBench spi("25C020");  // pages of 4
    spi.Enable();
    // The page is 0x04 to 0x07 and the write starts at 0x06: 1 and 2 go to 0x06 and 0x07, 3 and 4
    // wrap to 0x04 and 0x05, then 5 and 6 overwrite 1 and 2.
    spi.link.Frame({0x02, 0x06, 1, 2, 3, 4, 5, 6});
    spi.Wait(5);
    const Bytes memory = spi.unit->ChipMemory();
    // The slice runs from 0x03 to 0x08, one byte beyond the page at each end, to show that the
    // neighbouring pages stay erased.
    EXPECT_EQ(Bytes(memory.begin() + 3, memory.begin() + 9), (Bytes{0xFF, 3, 4, 5, 6, 0xFF}));
}

TEST(SpiChip, WritesNeedTheWriteEnableLatch) {
    SpiBench spi("25C020");
    spi.link.Frame({0x02, 0x10, 0xAA});
    spi.Wait(5);
    EXPECT_EQ(spi.unit->ChipMemory()[0x10], 0xFF) << "written without WREN";
    EXPECT_EQ(spi.Status(), 0x00);

    spi.Enable();
    EXPECT_EQ(spi.Status(), kEnabled);
    spi.link.Frame({0x08});
    EXPECT_EQ(spi.Status(), kEnabled) << "0x08 is no instruction of these parts";
    spi.link.Frame({0x04});
    EXPECT_EQ(spi.Status(), 0x00) << "WRDI clears the latch";

    spi.Enable();
    spi.link.Frame({0x02, 0x10, 0xAA});
    EXPECT_EQ(spi.Status(), kEnabled | kBusy);
    spi.Wait(5);
    EXPECT_EQ(spi.Status(), 0x00) << "the write cycle clears the latch";
    // No Enable before this frame on purpose: it tests that the first write used up the latch.
    spi.link.Frame({0x02, 0x11, 0xBB});
    spi.Wait(5);
    EXPECT_EQ(spi.unit->ChipMemory()[0x10], 0xAA);
    EXPECT_EQ(spi.unit->ChipMemory()[0x11], 0xFF) << "the latch covers one write only";
}

TEST(SpiChip, BusyChipAnswersOnlyTheStatusRead) {
    SpiBench spi("25C080");  // 5 ms write cycle
    // With zeros in memory, the 0xFF bytes read during the cycle can only mean that the chip kept
    // silent.
    spi.Fill(0x00);
    spi.Enable();
    spi.link.Frame({0x02, 0x00, 0x00, 0x11});
    spi.Wait(3);
    EXPECT_EQ(spi.link.Frame({0x03, 0x00, 0x00}, 2), (Bytes{0xFF, 0xFF})) << "read while busy";
    spi.Enable();
    EXPECT_EQ(spi.Status() & kBusy, kBusy);
    // Completes the 5 ms after the 3 ms above. A status of 0x00 then shows that the WREN sent in
    // between neither took effect nor was kept for later.
    spi.Wait(2);
    EXPECT_EQ(spi.Status(), 0x00) << "WREN sent while busy is lost";
    spi.link.Frame({0x02, 0x00, 0x20, 0x22});
    spi.Wait(5);
    EXPECT_EQ(spi.unit->ChipMemory()[0x20], 0x00);
    EXPECT_EQ(spi.link.Frame({0x03, 0x00, 0x00}, 2), (Bytes{0x11, 0x00}));

    {
        UnitFaults faults;
        faults.neverReady = true;
        spi.unit->SetFaults(faults);
    }
    EXPECT_EQ(spi.link.Frame({0x03, 0x00, 0x00}, 1), (Bytes{0x11}))
        << "the fault holds from the next write cycle on, not for the past ones";
    spi.Enable();
    spi.link.Frame({0x02, 0x00, 0x30, 0x33});
    // Two thousand times the normal cycle of 5 ms, and the chip still reports busy.
    spi.Wait(10'000);
    EXPECT_EQ(spi.Status() & kBusy, kBusy);
}

TEST(SpiChip, BlockProtectBitsGuardTheirArea) {
    struct Case {
        std::uint8_t status;
        int address;
        bool written;
    };
    // The protected area grows down from the top of the 32 KiB: 0x04 guards from 0x6000, 0x08 from
    // 0x4000, 0x0C everything. 0x5FC0 and 0x3FC0 lie one 64-byte page below those borders. 0x8C
    // adds bit 7, which must be stored without changing the area.
    const Case cases[] = {
        {0x00, 0x7FC0, true},  {0x04, 0x5FC0, true},  {0x04, 0x6000, false}, {0x08, 0x3FC0, true},
        {0x08, 0x4000, false}, {0x0C, 0x0000, false}, {0x8C, 0x0000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A new chip for each case, because protection bits left by an earlier case would block or
        // alter the next write.
        SpiBench spi("25C256");
        spi.Enable();
        spi.link.Frame({0x01, c.status});
        EXPECT_EQ(spi.Status() & kBusy, kBusy) << "a status write runs a write cycle";
        spi.Wait(5);
        EXPECT_EQ(spi.Status(), c.status);
        spi.Enable();
        spi.link.Frame({0x02, static_cast<std::uint8_t>(c.address >> 8),
                        static_cast<std::uint8_t>(c.address), 0x5A});
        spi.Wait(5);
        // Compares two booleans: whether 0x5A arrived, and whether it should have. A refused write
        // leaves the erased 0xFF.
        EXPECT_EQ(spi.unit->ChipMemory()[c.address] == 0x5A, c.written);
        EXPECT_EQ(spi.Status(), c.status) << "the latch is cleared either way";
    }
    SpiBench spi("25C256");
    spi.link.Frame({0x01, 0x0C});
    spi.Wait(5);
    EXPECT_EQ(spi.Status(), 0x00) << "status write without WREN";
    spi.Enable();
    // 0xF3 has every bit set except BP1 and BP0. Masked with the stored bits, 0x8C, it leaves
    // 0x80, so the ones sent in the busy and latch positions are dropped as well.
    spi.link.Frame({0x01, 0xF3});
    spi.Wait(5);
    EXPECT_EQ(spi.Status(), 0x80) << "only SRWD, BP1 and BP0 are stored";
}

TEST(SpiChip, LargePartsEraseAndIdentifyThemselves) {
    SpiBench spi("25C1024");
    spi.Fill(0x00);
    spi.Enable();
    // The address is 0x018000, three times 0x8000, so the erase covers 0x18000 to 0x1FFFF. The
    // checks below look at both sides of its lower border.
    spi.link.Frame({0x52, 0x01, 0x80, 0x00});  // the fourth 32 KiB sector
    spi.Wait(5);
    EXPECT_EQ(spi.Status() & kBusy, kBusy) << "an erase takes longer than a page write";
    spi.Wait(20);
    EXPECT_EQ(spi.Status(), 0x00);
    Bytes memory = spi.unit->ChipMemory();
    EXPECT_EQ(std::count(memory.begin(), memory.end(), 0xFF), 32768);
    EXPECT_EQ(memory[0x17FFF], 0x00);
    EXPECT_EQ(memory[0x18000], 0xFF);

    spi.Enable();
    spi.link.Frame({0x01, 0x04});
    spi.Wait(5);
    spi.Enable();
    spi.link.Frame({0x62});
    spi.Wait(100);
    memory = spi.unit->ChipMemory();
    // Address 0 is checked because the top sector is already 0xFF and could not show whether the
    // erase ran.
    EXPECT_EQ(memory[0x00000], 0x00) << "chip erase refused while blocks are protected";
    spi.Enable();
    spi.link.Frame({0x01, 0x00});
    spi.Wait(5);
    // The latch is down here without a WRDI, since the status write before it ended its cycle and
    // cleared it.
    spi.link.Frame({0x62});
    spi.Wait(100);
    EXPECT_EQ(spi.unit->ChipMemory()[0], 0x00) << "chip erase without WREN";
    spi.Enable();
    spi.link.Frame({0x62});
    spi.Wait(100);
    memory = spi.unit->ChipMemory();
    EXPECT_EQ(std::count(memory.begin(), memory.end(), 0xFF), 131072);

    // The identifier is two bytes long, so the third byte is the 0xFF of an idle line.
    EXPECT_EQ(spi.link.Frame({0x15}, 3), (Bytes{0x29, 0x10, 0xFF}));
    // Swaps the chip in the same powered unit, so the link goes on without another power-up. The
    // given identifier 0x1234 comes back high byte first.
    spi.unit->InsertChip("25C512", spi.bench.timing().chip, 0x1234);
    EXPECT_EQ(spi.link.Frame({0x15}, 2), (Bytes{0x12, 0x34}));

    SpiBench small("25C256");
    small.Fill(0x00);
    small.Enable();
    small.link.Frame({0x62});
    small.Wait(100);
    EXPECT_EQ(small.unit->ChipMemory()[0], 0x00) << "smaller parts know no erase";
    EXPECT_EQ(small.link.Frame({0x15}, 2), (Bytes{0xFF, 0xFF}));
}

TEST(SpiChip, AnswersOnlyWithSupplyBusModeAndChipSelectRight) {
    struct Case {
        const char* what;
        UnitModel model;
        std::uint16_t lines;
        std::uint16_t mode;
        std::uint16_t voltage;
        bool answers;
    };
    // On the BRASK-10, line bit 2 set selects the chip and mode bit 0x0200 is the supply. On the
    // BRASK-20, line bit 3 set releases it, so 0x0F is unselected there, and the supply needs both
    // mode bit 0 and a voltage. Each false case spoils the working setup in one respect.
    const Case cases[] = {
        {"selected", UnitModel::Brask10, 0xFECE, 0x0208, 0, true},
        {"select released", UnitModel::Brask10, 0xFECA, 0x0208, 0, false},
        {"supply off", UnitModel::Brask10, 0xFECE, 0x0008, 0, false},
        {"3-wire bus", UnitModel::Brask10, 0xFEEE, 0x0240, 0, false},
        {"both bus modes", UnitModel::Brask10, 0xFECE, 0x0248, 0, false},
        {"selected", UnitModel::Brask20, 0x03, 9, 3, true},
        {"select released", UnitModel::Brask20, 0x0B, 9, 3, false},
        {"BRASK-10 polarity", UnitModel::Brask20, 0x0F, 9, 3, false},
        {"no supply bit", UnitModel::Brask20, 0x03, 8, 3, false},
        {"voltage off", UnitModel::Brask20, 0x03, 9, 0, false},
        {"3-wire bus", UnitModel::Brask20, 0x07, 5, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) +
                     (c.model == UnitModel::Brask10 ? " BRASK-10" : " BRASK-20"));
        // Sends the raw requests itself instead of using SpiBench, whose PowerUp would set
        // everything right.
        SimulatedBench bench;
        auto unit = bench.Attach(c.model, 0, "25C020");
        unit->SetChipMemory(Bytes(256, 0x5A));
        RawLink link(bench, c.model);
        if (c.model == UnitModel::Brask10) {
            link.Send(IOCTL_SET_MODE, c.mode);
            link.Send(IOCTL_SET_LINES, c.lines);
        } else {
            // Select stays released until mode and voltage are set, so the last request both
            // selects the chip and begins the frame with the supply on.
            link.Send(IOCTL_SET_LINES_20, 0x0B);
            link.Send(IOCTL_SET_MODE_20, c.mode);
            link.Send(IOCTL_SET_VOLTAGE, c.voltage);
            link.Send(IOCTL_SET_LINES_20, c.lines);
        }
        EXPECT_EQ(link.Write({0x03, 0x00}), 2) << "a write reports its count even unheard";
        EXPECT_EQ(link.Read(2), (c.answers ? Bytes{0x5A, 0x5A} : Bytes{0xFF, 0xFF}));
    }
}

TEST(SpiChip, Brask20FirstFrameStartsWithTheSupply) {
    SpiBench spi("25C020", UnitModel::Brask20);
    // Power-up left chip select asserted: this frame began when the supply came on.
    spi.link.Write({0x06});
    // Releasing select ends the frame, and that is when the WREN takes effect. Status() then needs
    // a new selection of its own.
    spi.link.Send(IOCTL_SET_LINES_20, 0x0B);
    EXPECT_EQ(spi.Status(), kEnabled);

    spi.link.PowerDown();
    spi.link.PowerUp(BusKind::Spi);
    spi.link.Send(IOCTL_SET_LINES_20, 0x0B);
    EXPECT_EQ(spi.Status(), 0x00) << "the latch does not survive the supply going off";
}

TEST(SpiChip, FrameCutByTheSupplyProgramsNothing) {
    SpiBench spi("25C020");
    spi.Enable();
    spi.link.Select();
    spi.link.Write({0x02, 0x00, 0x77});
    // Clears the supply bit while the chip is still selected. The order matters: releasing select
    // first would end the frame under power and start the write cycle.
    spi.link.Send(IOCTL_SET_MODE, 0x0008);
    spi.link.Deselect();
    spi.link.Send(IOCTL_SET_MODE, 0x0208);
    spi.Wait(5);
    EXPECT_EQ(spi.unit->ChipMemory()[0], 0xFF);
}

}  // namespace
}  // namespace pellam::sim
