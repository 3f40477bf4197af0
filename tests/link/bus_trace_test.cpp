// The serial bus primitives as the driver sees them, on simulated chips of each family.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <optional>

#include "link_bench.h"

namespace pellam::testing {
namespace {

using sim::UnitModel;
using ::testing::ElementsAreArray;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// Rows of the chip table. A case names the simulated chip and gives the bus its row, and the two
// have to mean the same chip.
constexpr int k25C020 = 1;
constexpr int k25C256 = 8;
constexpr int kBr9010 = 20;
constexpr int kAk6420 = 25;

// Select, then the read command for `byteAddress`, as the chip operations start a read.
void StartReadFrame(Bus& bus, int row, int byteAddress) {
    // The frame is still open on return, because the read that follows has to happen while the
    // chip is selected.
    bus.SelectChip();
    if (ChipFamilyOf(row).threeWire) {
        // The 3-wire chips are addressed by word, so byte address 0x10 goes out as word 8, within
        // a single 16-bit command.
        bus.ShiftOut(ReadCommand(row, byteAddress / 2), 16);
    } else {
        bus.ShiftOut(ReadCommand(row, byteAddress) & 0xFF, 8);
        bus.ShiftOut(static_cast<std::uint32_t>(byteAddress), ChipAt(row).addressBits);
    }
}

// A trace line without its byte list.
std::string Head(const std::string& line) {
    // A line without " :", such as "read 2048 -> fail", comes back whole, since substr takes npos
    // as "to the end".
    return line.substr(0, line.find(" :"));
}

// The bit count sets how many bytes leave, highest first: 0x12345 loses its top byte at 16 bits,
// and 40 bits still give four bytes because the value holds no more. The BR9010 gets its bytes
// with the bits mirrored, 0x25 (00100101) as 0xA4 (10100100) and 0x80 as 0x01, in unchanged byte
// order.
TEST(BusTrace, ShiftOutSendsTheLowBytesMostSignificantFirst) {
    struct Case {
        const char* chip;
        int row;
        std::uint32_t value;
        int bits;
        const char* traced;
    };
    const Case cases[] = {
        {"25C020", k25C020, 0x12345, 24, "write 3 -> 3 : 01 23 45"},
        {"25C020", k25C020, 0x12345, 16, "write 2 -> 2 : 23 45"},
        {"25C020", k25C020, 0x1FF, 8, "write 1 -> 1 : FF"},
        {"25C020", k25C020, 0xDEADBEEF, 40, "write 4 -> 4 : DE AD BE EF"},
        {"BR9010", kBr9010, 0x2580, 16, "write 2 -> 2 : A4 01"},
        {"AK6420", kAk6420, 0x2580, 16, "write 2 -> 2 : 25 80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traced);
        LinkBench link;
        link.Connect(UnitModel::Brask10, c.chip, c.row);
        EXPECT_TRUE(link.bus().ShiftOut(c.value, c.bits));
        EXPECT_THAT(link.TakeTrace(), ElementsAreArray(Lines{c.traced}));
    }
}

// The chips deliver 0x12 then 0x34, and the family decides what that means. The 25C020 and AK6420
// take the first byte as the high one, 0x1234. The BR9010 takes it as the low one and mirrors the
// bits, so 0x12 becomes 0x48, 0x34 becomes 0x2C and the value is 0x2C48. A byte that never arrives
// counts as zero in its own place, which gives 0x1200 and an incomplete word.
TEST(BusTrace, ShiftInOrdersTheBytesByFamily) {
    struct Case {
        const char* chip;
        int row;
        int bits;
        sim::UnitFaults faults;
        Lines reads;
        std::uint16_t value;
    };
    const sim::UnitFaults none;
    sim::UnitFaults bytewise;
    bytewise.shortReads = 1;
    sim::UnitFaults oneByteOnly;
    oneByteOnly.stopAfterBytes = 1;
    // Each chip holds, at byte 0x10, what makes it send 0x12 then 0x34.
    const Case cases[] = {
        {"25C020", k25C020, 16, none, {"read 2 -> 2 : 12 34"}, 0x1234},
        {"25C020", k25C020, 8, none, {"read 1 -> 1 : 12"}, 0x12},
        // a word that comes in two pieces is read to its end
        {"25C020", k25C020, 16, bytewise, {"read 2 -> 1 : 12", "read 1 -> 1 : 34"}, 0x1234},
        {"BR9010", kBr9010, 16, bytewise, {"read 2 -> 1 : 12", "read 1 -> 1 : 34"}, 0x2C48},
        {"25C020", k25C020, 16, oneByteOnly, {"read 2 -> 1 : 12", "read 1 -> 0"}, 0x1200},
        {"AK6420", kAk6420, 16, none, {"read 2 -> 2 : 12 34"}, 0x1234},
        {"BR9010", kBr9010, 16, none, {"read 2 -> 2 : 12 34"}, 0x2C48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.reads[0]);
        LinkBench link;
        auto unit = link.Connect(UnitModel::Brask10, c.chip, c.row);
        Bytes memory = unit->ChipMemory();
        // The bytes are laid out to undo what the family does on the way out, so that the bus
        // carries the same pair for each chip.
        const Bytes stored = c.row == kAk6420   ? Bytes{0x34, 0x12}  // high byte leads
                             : c.row == kBr9010 ? Bytes{0x48, 0x2C}  // low byte leads, mirrored
                                                : Bytes{0x12, 0x34};
        std::ranges::copy(stored, memory.begin() + 0x10);
        unit->SetChipMemory(memory);
        unit->SetFaults(c.faults);

        StartReadFrame(link.bus(), c.row, 0x10);
        link.TakeTrace();
        const Bus::Word word = link.bus().ShiftIn(c.bits);
        EXPECT_EQ(word.value, c.value);
        EXPECT_EQ(word.complete, !c.reads.back().ends_with("-> 0")) << "a byte never came";
        // The driver is told the byte count once, before the first read. A second read for a late
        // byte sends no new length request.
        Lines expected{c.bits == 8 ? "ioctl 222018 in=0001 ok" : "ioctl 222018 in=0002 ok"};
        expected.insert(expected.end(), c.reads.begin(), c.reads.end());
        EXPECT_THAT(link.TakeTrace(), ElementsAreArray(expected));
    }
}

// ShiftIn asked for 32 bits is held to the 16 its value can carry. Block calls with the counts
// tried here, 0 and -5, return 0 without reaching the driver and leave the caller's buffer alone.
TEST(BusTrace, CountsOutsideTheLimitsMoveNoMoreThanTheyMay) {
    LinkBench link;
    link.Connect(UnitModel::Brask10, "25C020", k25C020);
    StartReadFrame(link.bus(), k25C020, 0);
    link.TakeTrace();
    link.bus().ShiftIn(32);
    EXPECT_THAT(link.TakeTrace(),
                ElementsAreArray(Lines{"ioctl 222018 in=0002 ok", "read 2 -> 2 : FF FF"}))
        << "the value holds two bytes";

    Bytes buffer(4, 0xEE);
    EXPECT_EQ(link.bus().ReadBlock(buffer.data(), 0), 0);
    EXPECT_EQ(link.bus().ReadBlock(buffer.data(), -5), 0);
    EXPECT_EQ(link.bus().WriteBlock(buffer.data(), -5), 0);
    EXPECT_TRUE(link.TakeTrace().empty());
    EXPECT_EQ(buffer, Bytes(4, 0xEE));
}

// The bytes are rearranged for the family before they go out: unchanged for the 25C020, swapped
// within the word for the AK6420, bits mirrored for the BR9010 (0x11 to 0x88, 0x22 to 0x44). This
// has to happen on a copy, since the caller passes const data and may use it again.
TEST(BusTrace, WriteBlockHandsOverAWorkingCopy) {
    struct Case {
        const char* chip;
        int row;
        const char* traced;
    };
    const Case cases[] = {
        {"25C020", k25C020, "write 2 -> 2 : 11 22"},
        {"AK6420", kAk6420, "write 2 -> 2 : 22 11"},
        {"BR9010", kBr9010, "write 2 -> 2 : 88 44"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        LinkBench link;
        link.Connect(UnitModel::Brask20, c.chip, c.row);
        const Bytes source = {0x11, 0x22};
        EXPECT_EQ(link.bus().WriteBlock(source.data(), 2), 2);
        EXPECT_THAT(link.TakeTrace(), ElementsAreArray(Lines{c.traced}));
        EXPECT_EQ(source, (Bytes{0x11, 0x22})) << "the caller's bytes changed";

        link.bench.Detach(UnitModel::Brask20, 0);
        EXPECT_EQ(link.bus().WriteBlock(source.data(), 2), 0) << "a failed write counts nothing";
    }
}

// One call requests at most 4096 bytes, 0x1000 in the length request, even when 10000 are wanted.
// It then reads on for what is missing until the 4096 are there, a read gives 0 or a read fails.
// With pieces of 2048 and a stop after 3000, the reads yield 2048, 952 and 0, the third asking for
// 4096 - 3000 = 1096. Bytes that did arrive are counted in the result.
TEST(BusTrace, ReadBlockAsksAtMost4096AndReadsUntilComplete) {
    struct Case {
        const char* what;
        std::optional<int> shortReads;
        std::optional<std::int64_t> stopAfterBytes;
        std::optional<std::int64_t> unplugAfter;
        Lines reads;
        int received;
    };
    const Case cases[] = {
        {"whole", {}, {}, {}, {"read 4096 -> 4096"}, 4096},
        {"in two pieces", 2048, {}, {}, {"read 4096 -> 2048", "read 2048 -> 2048"}, 4096},
        {"stops delivering",
         2048,
         3000,
         {},
         {"read 4096 -> 2048", "read 2048 -> 952", "read 1096 -> 0"},
         3000},
        {"unplugged", 2048, {}, 2, {"read 4096 -> 2048", "read 2048 -> fail"}, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkBench link;
        auto unit = link.Connect(UnitModel::Brask10, "25C256", k25C256);
        Bytes memory(32768);
        // The count wraps every 256 bytes, so without the marks set below, a piece stored 256 or
        // 2048 bytes off would still compare equal.
        std::iota(memory.begin(), memory.end(), std::uint8_t{0x20});
        for (std::size_t i = 0; i < memory.size(); i += 251) {
            memory[i] = static_cast<std::uint8_t>(i >> 8);  // no period that divides 4096
        }
        unit->SetChipMemory(memory);
        StartReadFrame(link.bus(), k25C256, 0x100);
        link.TakeTrace();
        // Set once the frame is started, so that the limits apply to ReadBlock's own calls: with
        // unplugAfter at 2, the length request and the first read succeed and the second read
        // fails.
        sim::UnitFaults faults;
        faults.shortReads = c.shortReads;
        faults.stopAfterBytes = c.stopAfterBytes;
        faults.unplugAfter = c.unplugAfter;
        unit->SetFaults(faults);

        Bytes destination(10000, 0xEE);
        EXPECT_EQ(link.bus().ReadBlock(destination.data(), 10000), c.received);
        Lines trace = link.TakeTrace();
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.front(), "ioctl 222018 in=1000 ok");
        trace.erase(trace.begin());
        std::ranges::transform(trace, trace.begin(), Head);
        EXPECT_THAT(trace, ElementsAreArray(c.reads));
        EXPECT_TRUE(std::equal(destination.begin(), destination.begin() + c.received,
                               memory.begin() + 0x100))
            << "pieces out of order";
        // The byte after the last one received still has its fill value, so nothing was written
        // beyond the returned count.
        EXPECT_EQ(destination[static_cast<std::size_t>(c.received)], 0xEE);
    }

    // The caller asks again for the rest; the chip's address counter runs on.
    LinkBench link;
    auto unit = link.Connect(UnitModel::Brask10, "25C256", k25C256);
    Bytes memory(32768);
    std::iota(memory.begin(), memory.end(), std::uint8_t{0});
    // The count alone looks the same in every 4096-byte block. The marks 0x80, 0x81, 0x82 at the
    // block starts tell them apart, so a call that began again at address 0 would fail the
    // comparison.
    for (std::size_t i = 0; i < memory.size(); i += 4096) {
        memory[i] = static_cast<std::uint8_t>(0x80 + i / 4096);
    }
    unit->SetChipMemory(memory);
    StartReadFrame(link.bus(), k25C256, 0);
    Bytes whole(10000);
    int position = 0;
    // Three rounds bring 4096, 4096 and 1808 bytes within the same frame. The assertion leaves the
    // test if a call returns nothing, as the loop would otherwise never end.
    while (position < 10000) {
        const int got = link.bus().ReadBlock(whole.data() + position, 10000 - position);
        ASSERT_GT(got, 0);
        position += got;
    }
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), memory.begin()));
    EXPECT_THAT(link.TakeTrace(), ::testing::Contains("ioctl 222018 in=0710 ok"))
        << "the last call asks for the 1808 bytes left";
}

// An instruction goes out as select, code, deselect; the SPI chip takes one byte, the 3-wire chips
// two, written one at a time. The models differ in request and line values: select and deselect
// are FECE and FECA (SPI) or FEEE and FEEA (3-wire) on the BRASK-10, 0003 and 000B or 0007 and
// 000F on the BRASK-20.
TEST(BusTrace, SelectAndInstructionFrames) {
    struct Case {
        UnitModel model;
        const char* chip;
        int row;
        bool enable;
        Lines traced;
    };
    const Case cases[] = {
        {UnitModel::Brask10,
         "25C020",
         k25C020,
         false,
         {"ioctl 222000 in=FECE ok", "write 1 -> 1 : 08", "ioctl 222000 in=FECA ok"}},
        {UnitModel::Brask10,
         "25C020",
         k25C020,
         true,
         {"ioctl 222000 in=FECE ok", "write 1 -> 1 : 06", "ioctl 222000 in=FECA ok"}},
        {UnitModel::Brask20,
         "25C020",
         k25C020,
         true,
         {"ioctl 222060 in=0003 ok", "write 1 -> 1 : 06", "ioctl 222060 in=000B ok"}},
        {UnitModel::Brask10,
         "BR9010",
         kBr9010,
         true,
         {"ioctl 222000 in=FEEE ok", "write 1 -> 1 : A3", "write 1 -> 1 : 00",
          "ioctl 222000 in=FEEA ok"}},
        {UnitModel::Brask20,
         "AK6420",
         kAk6420,
         false,
         {"ioctl 222060 in=0007 ok", "write 1 -> 1 : A0", "write 1 -> 1 : 00",
          "ioctl 222060 in=000F ok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traced[1]);
        LinkBench link;
        link.Connect(c.model, c.chip, c.row);
        EXPECT_TRUE(c.enable ? link.bus().WriteEnable() : link.bus().WriteDisable());
        EXPECT_THAT(link.TakeTrace(), ElementsAreArray(c.traced));
    }
}

// Starts a write cycle at address 0; with the never-ready fault it does not end.
void StartWriteCycle(LinkBench& link, int row) {
    Bus& bus = link.bus();
    if (ChipFamilyOf(row).threeWire) {
        bus.SelectChip();  // the 3-wire chip is busy inside this frame
        bus.ShiftOut(WriteCommand(row, 0), 16);
        const Bytes word = {0x00, 0x00};
        bus.WriteBlock(word.data(), 2);
    } else {
        // An SPI chip ignores a write unless write enable came before it in a frame of its own.
        bus.WriteEnable();
        bus.SelectChip();
        bus.ShiftOut(WriteCommand(row, 0), 8);
        bus.ShiftOut(0, ChipAt(row).addressBits);
        const Bytes byte = {0x00};
        bus.WriteBlock(byte.data(), 1);
        // Deselecting is what starts the SPI chip's write cycle; without it there would be nothing
        // to wait for.
        bus.DeselectChip();
    }
}

// The 25C020 is sampled by a framed status read, where bit 0 of 03 means busy, the AK6420 by
// reading the lines, where 0000 means busy. The samples repeat until the time is up, and the
// result is then false.
TEST(BusTrace, WaitReadyTimesOutOnVirtualTime) {
    struct Case {
        const char* chip;
        int row;
        Lines sample;
    };
    const Case cases[] = {
        {"25C020",
         k25C020,
         {"ioctl 222000 in=FECE ok", "write 1 -> 1 : 05", "ioctl 222018 in=0001 ok",
          "read 1 -> 1 : 03", "ioctl 222000 in=FECA ok"}},
        {"AK6420", kAk6420, {"ioctl 22200C out=0000 ok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        LinkBench link;
        auto unit = link.Connect(UnitModel::Brask10, c.chip, c.row);
        sim::UnitFaults faults;
        faults.neverReady = true;
        unit->SetFaults(faults);
        StartWriteCycle(link, c.row);
        // Half a second into the clock's second, so the wait lasts 2.5 s.
        const std::int64_t intoSecondMs = link.bench.clock().NowMicroseconds() / 1000 % 1000;
        // At 200 ms into the second this sleeps 1300 % 1000 = 300 ms, at 700 ms it sleeps 800 ms,
        // and both land on 500. From there the third full second is 2.5 s away.
        link.bench.clock().SleepMilliseconds(static_cast<int>((1500 - intoSecondMs) % 1000));
        link.TakeTrace();

        const std::int64_t virtualStart = link.bench.clock().NowMicroseconds();
        EXPECT_FALSE(link.bus().WaitReady(3));
        const std::int64_t virtualTime = link.bench.clock().NowMicroseconds() - virtualStart;

        // On the bench's clock: a wait in real time would not move it.
        EXPECT_GE(virtualTime, 2'400'000);
        EXPECT_LE(virtualTime, 2'510'000);
        const Lines trace = link.TakeTrace();
        // The timeout may not cut a sample short: for the 25C020 that could leave out the deselect
        // at its end.
        ASSERT_EQ(trace.size() % c.sample.size(), 0u);
        for (std::size_t i = 0; i < trace.size(); ++i) {
            ASSERT_EQ(trace[i], c.sample[i % c.sample.size()]) << "sample line " << i;
        }
    }
}

TEST(BusTrace, WaitReadyEndsAtTheFirstSampleThatIsNotBusy) {
    struct Case {
        const char* chip;
        int row;
        std::optional<std::uint32_t> failing;
        std::string lastSample;
        bool ready;
        std::int64_t atMostUs;
    };
    // A sample that could not be taken ends the wait as a failure, never as ready.
    const Case cases[] = {
        {"25C020", k25C020, std::nullopt, "read 1 -> 1 : 00", true, 6000},
        {"AK6420", kAk6420, std::nullopt, "ioctl 22200C out=0010 ok", true, 6000},
        {"AK6420", kAk6420, IOCTL_GET_LINES, "ioctl 22200C out=0000 fail", false, 1000},
        {"25C020", k25C020, IOCTL_SET_READ_LENGTH, "ioctl 222018 in=0001 fail", false, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastSample);
        LinkBench link;
        auto unit = link.Connect(UnitModel::Brask10, c.chip, c.row);
        if (c.failing) {
            // StartWriteCycle uses neither of the two requests that fail here, so the cycle starts
            // normally and the fault first shows in a sample.
            sim::UnitFaults faults;
            faults.failingRequests = {*c.failing};
            unit->SetFaults(faults);
        }
        StartWriteCycle(link, c.row);  // ends after the 5 ms write cycle
        link.TakeTrace();
        const std::int64_t start = link.bench.clock().NowMicroseconds();
        EXPECT_EQ(link.bus().WaitReady(3), c.ready);
        // The 6000 us allow the 5 ms write cycle and 1 ms for polling; a failed sample has to end
        // the wait within 1 ms, well before the cycle is over.
        EXPECT_LE(link.bench.clock().NowMicroseconds() - start, c.atMostUs);
        Lines samples;
        // Keeps the lines that carry a sample's result. The length request is among them because
        // that is where the failing SPI sample ends, before any read.
        std::ranges::copy_if(link.TakeTrace(), std::back_inserter(samples), [](auto& line) {
            return line.starts_with("read ") || line.starts_with("ioctl 22200C") ||
                   line.starts_with("ioctl 222018");
        });
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(samples.back(), c.lastSample);
        EXPECT_EQ(std::ranges::count(samples, c.lastSample), 1) << "polled on after the end";
        if (!c.ready) {
            EXPECT_EQ(samples.size(), 1u) << "the first failed sample ends the wait";
        }
    }
}

}  // namespace
}  // namespace pellam::testing
