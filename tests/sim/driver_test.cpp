// The bench as the program's driver sees it: paths, names, requests and their effects, faults,
// virtual time and counters.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>

#include "raw_link.h"

namespace pellam::sim {
namespace {

using testing::RawLink;

// Two opens of the same path give two separate handles, so closing one must leave the other
// working on the same unit.
TEST(BenchDriver, OpensOnlyTheAttachedUnits) {
    auto bench = SimulatedBench::Default();
    // Refused are numbers with no unit attached, a two-digit number, a device name without a
    // number and an empty path.
    for (const std::string& path :
         {Brask10Path(1), Brask20Path(9), std::string("\\\\.\\TolvUsbDrvDevice10"),
          std::string("\\\\.\\TolvUsb2Device"), std::string("")}) {
        EXPECT_EQ(bench->Open(path), kInvalidHandle) << path;
    }
    const DeviceHandle first = bench->Open(Brask10Path(0));
    const DeviceHandle second = bench->Open(Brask10Path(0));
    const DeviceHandle other = bench->Open(Brask20Path(0));
    EXPECT_NE(first, kInvalidHandle);
    EXPECT_NE(second, kInvalidHandle);
    EXPECT_NE(other, kInvalidHandle);
    EXPECT_NE(first, second);
    bench->Close(first);
    std::uint8_t out[2] = {};
    EXPECT_FALSE(bench->Control(first, IOCTL_GET_LINES, {}, out)) << "closed handle";
    EXPECT_TRUE(bench->Control(second, IOCTL_GET_LINES, {}, out));
}

TEST(BenchDriver, ReportsUnitNames) {
    struct Case {
        const char* name;
        bool fails;
        std::array<std::uint8_t, 8> expected;
    };
    // A name travels as eight raw bytes: a shorter one is padded with zeros, while one of eight
    // characters fills the reply and has no terminator, so the reply must not be read as a C
    // string.
    const Case cases[] = {
        {"SIM-20", false, {'S', 'I', 'M', '-', '2', '0', 0, 0}},
        {"ABCDEFGH", false, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {"", false, {}},
        {"SIM-20", true, {}},
    };
    for (const Case& c : cases) {
        SimulatedBench bench;
        auto unit = bench.Attach(UnitModel::Brask20, 4, "25C020");
        ASSERT_TRUE(unit->SetName(c.name));
        {
            UnitFaults faults;
            faults.nameFails = c.fails;
            unit->SetFaults(faults);
        }
        const DeviceHandle handle = bench.Open(Brask20Path(4));
        // The ninth byte is a guard that is never handed to Control. Filling with 0xEE also proves
        // that the padding zeros were written by the driver and not merely left over.
        std::array<std::uint8_t, 9> out;
        out.fill(0xEE);
        const bool done = bench.Control(handle, IOCTL_GET_NAME, {}, std::span(out).first(8));
        EXPECT_EQ(done, !c.fails) << c.name;
        if (done) {
            EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), out.begin())) << c.name;
            EXPECT_EQ(out[8], 0xEE) << "wrote past the 8 bytes";
        }
    }
    SimulatedBench bench;
    auto unit = bench.Attach(UnitModel::Brask20, 0, "");
    // Nine characters cannot fit the eight-byte reply, so SetName refuses them up front.
    EXPECT_FALSE(unit->SetName("NINECHARS"));
    bench.Attach(UnitModel::Brask10, 0, "");
    std::array<std::uint8_t, 8> out{};
    EXPECT_FALSE(bench.Control(bench.Open(Brask10Path(0)), IOCTL_GET_NAME, {}, out))
        << "a BRASK-10 has no name request";
}

TEST(BenchDriver, EachModelKnowsOnlyItsOwnRequests) {
    struct Case {
        UnitModel model;
        std::uint32_t code;
        std::uint16_t value;
        bool succeeds;
    };
    // Most codes appear under both models with opposite results, since the requests with the
    // suffix 20 replace their BRASK-10 counterparts. The other cases sit on limits: a read length
    // of 4096 passes while 0 and 4097 fail, and voltage 4 passes while 5 fails.
    const Case cases[] = {
        {UnitModel::Brask10, IOCTL_SET_LINES, 0xFECA, true},
        {UnitModel::Brask10, IOCTL_SET_MODE, 0x0208, true},
        {UnitModel::Brask10, IOCTL_SET_PARAM_1, 1, true},
        {UnitModel::Brask10, IOCTL_SET_PARAM_2, 0, true},
        {UnitModel::Brask10, IOCTL_SET_READ_LENGTH, 4096, true},
        {UnitModel::Brask10, IOCTL_SET_READ_LENGTH, 4097, false},
        {UnitModel::Brask10, IOCTL_SET_READ_LENGTH, 0, false},
        {UnitModel::Brask10, IOCTL_SET_VOLTAGE, 3, false},
        {UnitModel::Brask10, IOCTL_SET_ENABLE, 1, false},
        {UnitModel::Brask10, IOCTL_SET_LINES_20, 0x03, false},
        {UnitModel::Brask10, IOCTL_SET_MODE_20, 9, false},
        {UnitModel::Brask10, 0x222004, 0, false},
        {UnitModel::Brask20, IOCTL_SET_LINES, 0xFECA, false},
        {UnitModel::Brask20, IOCTL_SET_MODE, 0x0208, false},
        {UnitModel::Brask20, IOCTL_SET_LINES_20, 0x03, true},
        {UnitModel::Brask20, IOCTL_SET_MODE_20, 9, true},
        {UnitModel::Brask20, IOCTL_SET_VOLTAGE, 4, true},
        {UnitModel::Brask20, IOCTL_SET_VOLTAGE, 5, false},
        {UnitModel::Brask20, IOCTL_SET_ENABLE, 1, true},
        {UnitModel::Brask20, IOCTL_SET_PARAM_3, 8, true},
        {UnitModel::Brask20, IOCTL_SET_PARAM_4, 0, true},
        {UnitModel::Brask20, IOCTL_SET_READ_LENGTH, 2, true},
    };
    for (const Case& c : cases) {
        // A fresh bench for each case keeps registers set by an earlier request from deciding the
        // result.
        SimulatedBench bench;
        bench.Attach(c.model, 0, "25C020");
        RawLink link(bench, c.model);
        EXPECT_EQ(link.Send(c.code, c.value), c.succeeds) << std::hex << c.code << " " << c.value;
    }
    SimulatedBench bench;
    bench.Attach(UnitModel::Brask10, 0, "25C020");
    const DeviceHandle handle = bench.Open(Brask10Path(0));
    // RawLink always passes two-byte buffers, so the undersized ones have to go to Control
    // directly, once for the in side and once for the out side.
    const std::uint8_t oneByte[1] = {0};
    EXPECT_FALSE(bench.Control(handle, IOCTL_SET_LINES, oneByte, {})) << "in-request needs 2 bytes";
    std::uint8_t tooSmall[1];
    EXPECT_FALSE(bench.Control(handle, IOCTL_GET_LINES, {}, tooSmall));
}

TEST(BenchDriver, Brask10RequestsSetLinesModeAndSupply) {
    SimulatedBench bench;
    auto unit = bench.Attach(UnitModel::Brask10, 0, "25C020");
    RawLink link(bench, UnitModel::Brask10);
    // 0xFECA has bit 2 clear and 0x0208 has bit 6 clear, which gives an unselected chip on the SPI
    // bus.
    link.Send(IOCTL_SET_LINES, 0xFECA);
    link.Send(IOCTL_SET_MODE, 0x0208);
    UnitState state = unit->state();
    EXPECT_EQ(state.registers.lines, 0xFECA);
    EXPECT_EQ(state.registers.mode, 0x0208);
    EXPECT_TRUE(state.supplyOn);
    EXPECT_FALSE(state.chipSelectAsserted);
    EXPECT_EQ(state.bus, BusKind::Spi);

    link.Send(IOCTL_SET_LINES, 0xFECE);
    EXPECT_TRUE(unit->state().chipSelectAsserted) << "bit 2 set selects on a BRASK-10";
    // 0xFEEA is 0xFECA with bit 5 added, and 0x0240 has bit 6 set in place of bit 3, so both
    // conditions for 3-wire hold.
    link.Send(IOCTL_SET_LINES, 0xFEEA);
    link.Send(IOCTL_SET_MODE, 0x0240);
    EXPECT_EQ(unit->state().bus, BusKind::ThreeWire) << "3-wire needs mode bit 6 and line bit 5";
    // Mode 0x0240 is still in force here. A mismatch of mode and lines must give no bus at all,
    // not a fallback to SPI.
    link.Send(IOCTL_SET_LINES, 0xFECA);
    EXPECT_EQ(unit->state().bus, std::nullopt) << "3-wire mode without line bit 5";

    link.Send(IOCTL_SET_LINES, 0xFFFF);  // the release
    link.Send(IOCTL_SET_MODE, 0);
    state = unit->state();
    EXPECT_FALSE(state.supplyOn);
    EXPECT_EQ(state.bus, std::nullopt);
    // The read length is a register of its own and is accepted with the supply off.
    link.Send(IOCTL_SET_READ_LENGTH, 300);
    EXPECT_EQ(unit->state().readLength, 300);
}

TEST(BenchDriver, Brask20PowerUpAndReleaseSequencesSwitchTheSupply) {
    SimulatedBench bench;
    auto unit = bench.Attach(UnitModel::Brask20, 0, "25C020");
    RawLink link(bench, UnitModel::Brask20);
    // The order in which a connect sends them: the supply comes on only with the voltage.
    link.Send(IOCTL_SET_PARAM_1, 1);
    link.Send(IOCTL_SET_PARAM_2, 0);
    link.Send(IOCTL_SET_LINES_20, 0x03);
    // Mode 9 sets bits 0 and 3. Bit 0 is only half of the supply condition; the other half is a
    // voltage other than zero.
    link.Send(IOCTL_SET_MODE_20, 9);
    EXPECT_FALSE(unit->state().supplyOn) << "mode bit 0 without a voltage";
    link.Send(IOCTL_SET_VOLTAGE, 3);
    link.Send(IOCTL_SET_PARAM_3, 8);
    link.Send(IOCTL_SET_PARAM_4, 0);
    link.Send(IOCTL_SET_ENABLE, 1);
    UnitState state = unit->state();
    EXPECT_TRUE(state.supplyOn);
    EXPECT_TRUE(state.chipSelectAsserted) << "line image 0x03 leaves bit 3 clear";
    EXPECT_EQ(state.bus, BusKind::Spi);
    EXPECT_EQ(state.registers.voltage, 3);
    EXPECT_EQ(state.registers.enable, 1);

    // 0x0B is 0x03 plus bit 3. The select level is the reverse of a BRASK-10: here a set bit
    // releases the chip.
    link.Send(IOCTL_SET_LINES_20, 0x0B);
    EXPECT_FALSE(unit->state().chipSelectAsserted);

    // The release with the mode kept.
    link.Send(IOCTL_SET_ENABLE, 0);
    link.Send(IOCTL_SET_LINES_20, 0x03);
    // Mode is still 9, so the supply can only have gone off because of voltage 0.
    link.Send(IOCTL_SET_VOLTAGE, 0);
    EXPECT_FALSE(unit->state().supplyOn);
    link.Send(IOCTL_SET_MODE_20, 0);
    link.Send(IOCTL_SET_PARAM_3, 0);
    // The mode passes through 0 and ends at 8, which leaves bit 0 clear, so the supply stays off
    // whatever the voltage.
    link.Send(IOCTL_SET_MODE_20, 8);
    link.Send(IOCTL_SET_VOLTAGE, 0);
    state = unit->state();
    EXPECT_FALSE(state.supplyOn);
    EXPECT_EQ(state.registers.mode, 8);

    link.Send(IOCTL_SET_VOLTAGE, 1);
    EXPECT_FALSE(unit->state().supplyOn) << "voltage without mode bit 0";
    link.Send(IOCTL_SET_LINES_20, 0x07);
    // Mode 5 sets bits 0 and 2. Bit 0 meets the voltage 1 still held from before, so the supply
    // comes on without a new voltage request and although enable was left at 0. Together with line
    // bit 2 in 0x07 the mode selects 3-wire.
    link.Send(IOCTL_SET_MODE_20, 5);
    EXPECT_EQ(unit->state().bus, BusKind::ThreeWire);
    EXPECT_TRUE(unit->state().supplyOn);
}

TEST(BenchDriver, FailOpenAndFailingRequests) {
    SimulatedBench bench;
    auto unit = bench.Attach(UnitModel::Brask20, 2, "25C020");
    {
        UnitFaults faults;
        faults.failOpen = true;
        unit->SetFaults(faults);
    }
    EXPECT_EQ(bench.Open(Brask20Path(2)), kInvalidHandle);

    {
        // SetFaults replaces the whole set of faults, so this new object, with failOpen at its
        // default, also lets the unit be opened again.
        UnitFaults faults;
        faults.failingRequests = {IOCTL_SET_VOLTAGE, IOCTL_GET_LINES};
        unit->SetFaults(faults);
    }
    RawLink link(bench, UnitModel::Brask20, 2);
    ASSERT_TRUE(link.is_open());
    EXPECT_FALSE(link.Send(IOCTL_SET_VOLTAGE, 3));
    EXPECT_EQ(link.Query(IOCTL_GET_LINES), -1);
    // Requests that are not listed go on working, so one refused code does not disable the unit.
    EXPECT_TRUE(link.Send(IOCTL_SET_MODE_20, 9));
    EXPECT_EQ(unit->state().registers.voltage, 0) << "a failed request changes nothing";
}

TEST(BenchDriver, ShortAndStoppedReads) {
    SimulatedBench bench;
    auto unit = bench.Attach(UnitModel::Brask10, 0, "25C256");
    RawLink link(bench, UnitModel::Brask10);
    std::vector<std::uint8_t> buffer(4096);

    {
        UnitFaults faults;
        faults.shortReads = 1000;
        unit->SetFaults(faults);
    }
    link.Send(IOCTL_SET_READ_LENGTH, 4096);
    int total = 0;
    // ReadInto gives 0 once the set length is used up, which ends the loop. With at most 1000
    // bytes a read, 4096 bytes need at least five reads.
    for (int received; (received = link.ReadInto(buffer)) > 0;) {
        EXPECT_LE(received, 1000);
        total += received;
    }
    EXPECT_EQ(total, 4096) << "short reads still deliver the whole length in pieces";

    {
        UnitFaults faults;
        // The limit runs across read lengths and counts from the moment the fault is set, not from
        // the 4096 bytes already read: 1500 is spent as 1000, then 500, then nothing.
        faults.stopAfterBytes = 1500;
        unit->SetFaults(faults);
    }
    link.Send(IOCTL_SET_READ_LENGTH, 1000);
    EXPECT_EQ(link.ReadInto(buffer), 1000);
    link.Send(IOCTL_SET_READ_LENGTH, 1000);
    EXPECT_EQ(link.ReadInto(buffer), 500);
    // A new length replaces the pending one and does not add to it. The 500 bytes left from the
    // last read are dropped, otherwise the read after the recovery would return 1500.
    link.Send(IOCTL_SET_READ_LENGTH, 1000);
    EXPECT_EQ(link.ReadInto(buffer), 0);

    // The stalled read moved nothing, so its length is still pending once the unit recovers.
    unit->SetFaults({});
    EXPECT_EQ(link.ReadInto(buffer), 1000);
    EXPECT_EQ(link.ReadInto(buffer), 0) << "nothing once the read length is used up";
    link.Send(IOCTL_SET_READ_LENGTH, 2);
    EXPECT_EQ(link.ReadInto(buffer), 2) << "no more than the read length";
}

TEST(BenchDriver, ShortWritesLoseTheRestOfEachWrite) {
    SimulatedBench bench;
    auto unit = bench.Attach(UnitModel::Brask10, 0, "25C256");
    RawLink link(bench, UnitModel::Brask10);
    link.PowerUp(BusKind::Spi);
    UnitFaults faults;
    faults.shortWrites = 3;
    unit->SetFaults(faults);

    link.Frame({0x06});  // write enable
    link.Select();
    // The three bytes taken are the instruction and the address 0x0010. Both data bytes are lost,
    // so the frame ends with nothing to program.
    EXPECT_EQ(link.Write({0x02, 0x00, 0x10, 0xAB, 0xCD}), 3) << "the count the unit took";
    link.Deselect();
    // Write enable is sent again so that the second write does not depend on whether the cut-off
    // frame used up the first one.
    link.Frame({0x06});
    // The limit holds for each Write call, not for the frame. Two calls of two bytes pass whole
    // and join into 02 00 20 5A, one data byte for address 0x0020. The chip must stay selected
    // between them, which is why Frame is not used here.
    link.Select();
    EXPECT_EQ(link.Write({0x02, 0x00}), 2);
    EXPECT_EQ(link.Write({0x20, 0x5A}), 2);
    link.Deselect();
    // The cycle starts when the chip is deselected and runs on the bench's clock, so that clock
    // has to be moved on before the memory is looked at.
    bench.clock().SleepMilliseconds(10);  // the write cycle

    const std::vector<std::uint8_t> memory = unit->ChipMemory();
    EXPECT_EQ(memory[0x10], 0xFF) << "the bytes after the third never reached the chip";
    EXPECT_EQ(memory[0x20], 0x5A) << "writes within the limit arrive whole";
}

TEST(BenchDriver, UnitUnpluggedAfterTransfers) {
    SimulatedBench bench;
    auto unit = bench.Attach(UnitModel::Brask10, 3, "25C020");
    {
        UnitFaults faults;
        // Requests, writes and queries count alike, while opening the unit does not: the first
        // three calls below succeed and the fourth finds the unit gone.
        faults.unplugAfter = 3;
        unit->SetFaults(faults);
    }
    RawLink link(bench, UnitModel::Brask10, 3);
    EXPECT_TRUE(link.Send(IOCTL_SET_LINES, 0xFECA));
    EXPECT_EQ(link.Write({0x03}), 1);
    EXPECT_NE(link.Query(IOCTL_GET_LINES), -1);
    EXPECT_FALSE(link.Send(IOCTL_SET_LINES, 0xFECA));
    // A missing unit answers -1, unlike a stalled read, which answers 0. A caller can tell the two
    // apart.
    EXPECT_EQ(link.Write({0x03}), -1);
    std::vector<std::uint8_t> buffer(1);
    EXPECT_EQ(link.ReadInto(buffer), -1);
    EXPECT_EQ(bench.Open(Brask10Path(3)), kInvalidHandle);
    EXPECT_FALSE(unit->plugged());
}

TEST(BenchDriver, AttachAndDetachAtRunTime) {
    SimulatedBench bench;
    EXPECT_EQ(bench.Open(Brask20Path(1)), kInvalidHandle);
    ASSERT_NE(bench.Attach(UnitModel::Brask20, 1, "AK6420"), nullptr);
    EXPECT_EQ(bench.Attach(UnitModel::Brask20, 1, "25C020"), nullptr) << "slot taken";
    EXPECT_EQ(bench.Attach(UnitModel::Brask20, 10, "25C020"), nullptr);
    EXPECT_EQ(bench.Attach(UnitModel::Brask20, 2, "25C021"), nullptr) << "unknown chip";
    // The unit was attached as AK6420, yet it reports the full name from the bench's table.
    EXPECT_EQ(bench.Unit(UnitModel::Brask20, 1)->chipName(), "AK6420(2K)");

    RawLink link(bench, UnitModel::Brask20, 1);
    ASSERT_TRUE(link.is_open());
    bench.Detach(UnitModel::Brask20, 1);
    EXPECT_FALSE(link.Send(IOCTL_SET_MODE_20, 5)) << "an open handle of a pulled unit fails";
    EXPECT_EQ(bench.Open(Brask20Path(1)), kInvalidHandle);
    // Detach frees the slot for the same number, and chip names match without regard to case.
    EXPECT_NE(bench.Attach(UnitModel::Brask20, 1, "ak6420"), nullptr) << "plugged in again";
}

TEST(BenchDriver, CallsCostVirtualTimeAndAreCounted) {
    BenchTiming timing;
    timing.transferLatencyUs = 100;
    timing.byteTimeUs = 10;
    SimulatedBench bench(timing);
    bench.Attach(UnitModel::Brask10, 0, "25C020");
    RawLink link(bench, UnitModel::Brask10);
    const std::int64_t start = bench.clock().NowMicroseconds();
    const std::uint64_t calls = bench.DriverCallCount();
    link.Write(std::vector<std::uint8_t>(50));
    // One call costs its latency plus the time of its bytes: 100 + 500 = 600 microseconds.
    EXPECT_EQ(bench.clock().NowMicroseconds() - start, 100 + 50 * 10);
    link.Read(20);  // read length request + read
    // The read length request costs latency only, since its two bytes carry no byte time. The
    // total is 600 + 100 + 300 = 1000.
    EXPECT_EQ(bench.clock().NowMicroseconds() - start, 600 + 100 + 100 + 20 * 10);
    EXPECT_EQ(bench.DriverCallCount() - calls, 3u);
    // Only written and read data count, 50 + 20. The two bytes of the read length request are left
    // out.
    EXPECT_EQ(bench.ByteCount(), 70u);

    const std::int64_t before = bench.clock().WallSeconds();
    // Wall time follows the same virtual clock, so a sleep of 3000 ms moves it by exactly 3
    // seconds.
    bench.clock().SleepMilliseconds(3000);
    EXPECT_EQ(bench.clock().WallSeconds() - before, 3);

    BenchTiming freeTiming;
    freeTiming.transferLatencyUs = 0;
    freeTiming.byteTimeUs = 0;
    SimulatedBench freeBench(freeTiming);
    freeBench.Attach(UnitModel::Brask10, 0, "");
    RawLink freeLink(freeBench, UnitModel::Brask10);
    const std::int64_t freeStart = freeBench.clock().NowMicroseconds();
    freeLink.Query(IOCTL_GET_LINES);
    EXPECT_GT(freeBench.clock().NowMicroseconds(), freeStart)
        << "every call must cost time or a busy poll never times out";
}

TEST(BenchDriver, UnitsWorkFromSeveralThreadsAtOnce) {
    SimulatedBench bench;
    constexpr int kUnits = 4;
    for (int number = 0; number < kUnits; ++number) {
        bench.Attach(UnitModel::Brask10, number, "25C080");
    }
    std::vector<std::thread> threads;
    for (int number = 0; number < kUnits; ++number) {
        threads.emplace_back([&bench, number] {
            RawLink link(bench, UnitModel::Brask10, number);
            link.PowerUp(BusKind::Spi);
            for (int page = 0; page < 64; ++page) {
                link.Frame({0x06});
                // The address is page * 16, high byte first. Page 37 gives 592, or 0x0250: 37 >> 4
                // is 0x02, and the low byte of 37 << 4 is 0x50.
                std::vector<std::uint8_t> frame = {0x02, static_cast<std::uint8_t>(page >> 4),
                                                   static_cast<std::uint8_t>(page << 4)};
                // Sixteen equal data bytes follow the three-byte header. The value differs for
                // each unit and page and just fits a byte, at most 3 * 64 + 63 = 255, so data that
                // strays to another unit or page shows up.
                frame.resize(3 + 16, static_cast<std::uint8_t>(number * 64 + page));
                link.Frame(frame);
                // Polls the status register until the busy bit 0 clears. Each poll costs virtual
                // time, which is what brings the write cycle to its end.
                while (link.Frame({0x05}, 1).at(0) & 0x01) {
                }
            }
            link.PowerDown();
        });
    }
    // All threads must be finished before the memories are compared below.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int number = 0; number < kUnits; ++number) {
        const auto memory = bench.Unit(UnitModel::Brask10, number)->ChipMemory();
        for (int address = 0; address < 1024; ++address) {
            // Address 592 lies in page 37, so unit 2 must hold 2 * 64 + 37 = 165 there.
            ASSERT_EQ(memory[address], number * 64 + address / 16) << number << " " << address;
        }
    }
}

}  // namespace
}  // namespace pellam::sim
