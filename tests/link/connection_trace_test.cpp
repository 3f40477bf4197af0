// Bringing a programmer up and down, the bus mode and the "CheckIt!" blinking, as the driver sees
// them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "link/brask20_model.h"
#include "link_bench.h"

namespace pellam::testing {
namespace {

using sim::BusKind;
using sim::UnitModel;
using ::testing::ElementsAreArray;
using Lines = std::vector<std::string>;

// Rows of the chip table: the first two are SPI chips, the AK6420 is a 3-wire one.
constexpr int k25C010 = 0;
constexpr int k25C020 = 1;
constexpr int kAk6420 = 25;

// The trace line of a successful open of the first unit of a model, which a connect has to begin
// with.
const std::string kOpen10 = "open " + Brask10Path(0) + " ok";
const std::string kOpen20 = "open " + Brask20Path(0) + " ok";

std::vector<std::string> Concat(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
    // The head was taken by value, so the caller's own list stays as it was.
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The bring-up opens the device, sets the lines to their deselected state, sends two parameters
// and then the bus mode, 0208 for SPI or 0240 for 3-wire. The mode goes out twice for both kinds;
// the 3-wire chip gets its write enable between the two. The release is the same for both: lines
// to FFFF, mode to 0, close.
TEST(ConnectionTrace, Brask10ConnectAndRelease) {
    struct Case {
        const char* chip;
        int row;
        std::vector<std::string> connect;
        BusKind bus;
    };
    const Case cases[] = {
        {"25C010",
         k25C010,
         {kOpen10, "ioctl 222000 in=FECA ok", "ioctl 222014 in=0000 ok", "ioctl 222010 in=0001 ok",
          "ioctl 222008 in=0208 ok", "ioctl 222008 in=0208 ok"},
         BusKind::Spi},
        {"AK6420",
         kAk6420,
         {kOpen10, "ioctl 222000 in=FEEA ok", "ioctl 222014 in=0000 ok", "ioctl 222010 in=0001 ok",
          "ioctl 222008 in=0240 ok",
          // write enable in a frame of its own, then the bus mode once more
          "ioctl 222000 in=FEEE ok", "write 1 -> 1 : A3", "write 1 -> 1 : 00",
          "ioctl 222000 in=FEEA ok", "ioctl 222008 in=0240 ok"},
         BusKind::ThreeWire},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        LinkBench link;
        auto unit = link.Attach(UnitModel::Brask10, 0, c.chip);
        link.Enumerate();
        link.selection.chipRow = c.row;

        EXPECT_TRUE(link.connection.ConnectProgrammer(ChipAt(link.selection.chipRow)));
        EXPECT_THAT(link.TakeTrace(), ElementsAreArray(c.connect));
        // The trace shows what was sent, the unit's state what came of it: supply on and the bus
        // that suits the chip.
        EXPECT_TRUE(unit->state().supplyOn);
        EXPECT_EQ(unit->state().bus, c.bus);

        EXPECT_TRUE(link.connection.ReleaseProgrammer(true));
        EXPECT_THAT(link.TakeTrace(), ElementsAreArray(Lines{"ioctl 222000 in=FFFF ok",
                                                             "ioctl 222008 in=0000 ok", "close"}));
        EXPECT_FALSE(unit->state().supplyOn);
        EXPECT_FALSE(link.connection.IsDeviceOpen());
        EXPECT_TRUE(link.ui.events.empty());
    }
}

// The voltage row decides the 222054 request: 0003 with nothing chosen, 0001 for row 0, 0004 for
// row 3. The kind of chip decides the lines (0003 or 0007) and the mode (0009 or 0005). The enable
// request 222058 follows once voltage and mode are set, and the 3-wire chip's write enable comes
// last.
TEST(ConnectionTrace, Brask20PowerUpWithTheChosenVoltageAndRelease) {
    struct Case {
        const char* chip;
        int row;
        int voltageRow;
        std::vector<std::string> connect;
        std::string keptMode;
    };
    const Case cases[] = {
        {"25C020",
         k25C020,
         -1,  // nothing chosen: 3.3 V
         {kOpen20, "ioctl 222010 in=0001 ok", "ioctl 222014 in=0000 ok", "ioctl 222060 in=0003 ok",
          "ioctl 222070 in=0009 ok", "ioctl 222054 in=0003 ok", "ioctl 22205C in=0008 ok",
          "ioctl 222068 in=0000 ok", "ioctl 222058 in=0001 ok"},
         "ioctl 222070 in=0008 ok"},
        {"25C020",
         k25C020,
         0,  // "1.8V"
         {kOpen20, "ioctl 222010 in=0001 ok", "ioctl 222014 in=0000 ok", "ioctl 222060 in=0003 ok",
          "ioctl 222070 in=0009 ok", "ioctl 222054 in=0001 ok", "ioctl 22205C in=0008 ok",
          "ioctl 222068 in=0000 ok", "ioctl 222058 in=0001 ok"},
         "ioctl 222070 in=0008 ok"},
        {"AK6420",
         kAk6420,
         3,  // "5.0V"
         {kOpen20, "ioctl 222010 in=0001 ok", "ioctl 222014 in=0000 ok", "ioctl 222060 in=0007 ok",
          "ioctl 222070 in=0005 ok", "ioctl 222054 in=0004 ok", "ioctl 22205C in=0008 ok",
          "ioctl 222068 in=0000 ok", "ioctl 222058 in=0001 ok", "ioctl 222060 in=0007 ok",
          "write 1 -> 1 : A3", "write 1 -> 1 : 00", "ioctl 222060 in=000F ok"},
         "ioctl 222070 in=0004 ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " voltage row " + std::to_string(c.voltageRow));
        LinkBench link;
        auto unit = link.Attach(UnitModel::Brask20, 0, c.chip);
        link.Enumerate();
        link.selection.chipRow = c.row;
        link.selection.voltageRow = c.voltageRow;

        EXPECT_TRUE(link.connection.ConnectProgrammer(ChipAt(link.selection.chipRow)));
        EXPECT_THAT(link.TakeTrace(), ElementsAreArray(c.connect));
        EXPECT_TRUE(unit->state().supplyOn);

        EXPECT_TRUE(link.connection.ReleaseProgrammer(true));
        // The release starts with the enable request and then sets voltage and mode to 0. After
        // that the mode is sent once more without its lowest bit, 0008 after 0009 or 0004 after
        // 0005, so the programmer keeps the bus of the chosen chip, and the voltage is set to 0
        // again before the close.
        EXPECT_THAT(link.TakeTrace(),
                    ElementsAreArray(Lines{"ioctl 222058 in=0000 ok", "ioctl 222060 in=0003 ok",
                                           "ioctl 222054 in=0000 ok", "ioctl 222070 in=0000 ok",
                                           "ioctl 22205C in=0000 ok", c.keptMode,
                                           "ioctl 222054 in=0000 ok", "close"}));
        EXPECT_FALSE(unit->state().supplyOn);
        EXPECT_TRUE(link.ui.events.empty());
    }
}

// The bring-up stops at the failed request, so 22205C, 222068 and the enable request with 1 are
// not sent. The release then runs in full. The fault is still set, so the voltage request fails
// there twice more, and the release carries on past it to the close.
TEST(ConnectionTrace, FailingVoltageRequestShowsBothMessagesAndStillReleases) {
    LinkBench link;
    auto unit = link.Attach(UnitModel::Brask20, 0, "25C020");
    sim::UnitFaults faults;
    faults.failingRequests = {IOCTL_SET_VOLTAGE};
    unit->SetFaults(faults);
    link.Enumerate();

    EXPECT_FALSE(link.connection.ConnectProgrammer(ChipAt(link.selection.chipRow)));
    EXPECT_THAT(
        link.TakeTrace(),
        ElementsAreArray(
            Lines{kOpen20, "ioctl 222010 in=0001 ok", "ioctl 222014 in=0000 ok",
                  "ioctl 222060 in=0003 ok", "ioctl 222070 in=0009 ok", "ioctl 222054 in=0003 fail",
                  // the release
                  "ioctl 222058 in=0000 ok", "ioctl 222060 in=0003 ok", "ioctl 222054 in=0000 fail",
                  "ioctl 222070 in=0000 ok", "ioctl 22205C in=0000 ok", "ioctl 222070 in=0008 ok",
                  "ioctl 222054 in=0000 fail", "close"}));
    const MessageTexts& texts = link.texts;
    // Two reports follow one another, the power control error and then the programmer not found,
    // and each reaches the status line before its message is shown.
    EXPECT_THAT(link.ui.events,
                ElementsAreArray(Lines{
                    Status(texts, kPowerControlError), Message(texts, kPowerControlError),
                    Status(texts, kProgrammerNotFound), Message(texts, kProgrammerNotFound)}));
    EXPECT_FALSE(link.connection.IsDeviceOpen());
}

TEST(ConnectionTrace, EveryBringUpRequestThatFailsReportsAndReleases) {
    // Each request the bring-up sends, for both chip groups: a box that missed any of them may
    // leave the socket unpowered or in the wrong bus mode.
    struct Model {
        UnitModel model;
        std::vector<std::uint32_t> requests;
    };
    const Model models[] = {
        {UnitModel::Brask10,
         {IOCTL_SET_LINES, IOCTL_SET_PARAM_2, IOCTL_SET_PARAM_1, IOCTL_SET_MODE}},
        {UnitModel::Brask20,
         {IOCTL_SET_PARAM_1, IOCTL_SET_PARAM_2, IOCTL_SET_LINES_20, IOCTL_SET_MODE_20,
          IOCTL_SET_VOLTAGE, IOCTL_SET_PARAM_3, IOCTL_SET_PARAM_4, IOCTL_SET_ENABLE}},
    };
    for (const Model& m : models) {
        for (const std::uint32_t failing : m.requests) {
            for (const int row : {k25C020, kAk6420}) {
                // The name comes from the table row, so the simulated chip and the selected row
                // cannot differ.
                const std::string chip(ChipAt(row).name);
                SCOPED_TRACE((m.model == UnitModel::Brask10 ? "BRASK-10 " : "BRASK-20 ") + chip +
                             " request " + std::to_string(failing));
                LinkBench link;
                auto unit = link.Attach(m.model, 0, chip);
                sim::UnitFaults faults;
                faults.failingRequests = {failing};
                unit->SetFaults(faults);
                link.Enumerate();
                link.selection.chipRow = row;

                EXPECT_FALSE(link.connection.ConnectProgrammer(ChipAt(link.selection.chipRow)));
                const MessageTexts& texts = link.texts;
                EXPECT_THAT(
                    link.ui.events,
                    ElementsAreArray(Lines{
                        Status(texts, kPowerControlError), Message(texts, kPowerControlError),
                        Status(texts, kProgrammerNotFound), Message(texts, kProgrammerNotFound)}));
                const std::vector<std::string> trace = link.TakeTrace();
                // The fault stays set during the release, so a request used in both directions,
                // such as IOCTL_SET_MODE on the BRASK-10, fails there again. The device has to be
                // closed even so.
                EXPECT_EQ(trace.back(), "close") << "released";
                EXPECT_FALSE(unit->state().supplyOn);
                EXPECT_FALSE(link.connection.IsDeviceOpen());
            }
        }
    }
}

// The BRASK-20 takes a mode word as three requests: voltage, mode and a parameter. A failure in
// one does not hold back the others, so the result has to cover the three together. Stopping at
// the first failure would leave the later settings as they were.
TEST(ConnectionTrace, Brask20ModeWordFailsWhenAnyOfItsRequestsFails) {
    for (const std::uint32_t failing : {IOCTL_SET_VOLTAGE, IOCTL_SET_MODE_20, IOCTL_SET_PARAM_3}) {
        SCOPED_TRACE(failing);
        LinkBench link;
        auto unit = link.Connect(UnitModel::Brask20, "25C020", k25C020);
        // Set after Connect, so that the bring-up succeeds and the fault meets nothing but the
        // mode word.
        sim::UnitFaults faults;
        faults.failingRequests = {failing};
        unit->SetFaults(faults);
        EXPECT_FALSE(link.connection.SendRequest(IOCTL_SET_MODE, 0));
        EXPECT_EQ(link.TakeTrace().size(), 3u) << "all three still go out";
    }
}

// Three ways to have nothing to open: no unit attached, no entry selected (-1), and entry 1 when
// the one attached unit is entry 0. No request is sent, so the power control error, which reports
// a failed request, must not appear.
TEST(ConnectionTrace, NoProgrammerShowsOnlyNotFound) {
    struct Case {
        bool attached;
        int entry;
    };
    for (const Case& c : {Case{false, 0}, Case{true, -1}, Case{true, 1}}) {
        SCOPED_TRACE(c.entry);
        LinkBench link;
        if (c.attached) {
            link.Attach(UnitModel::Brask10, 0, "25C020");
        }
        link.Enumerate();
        link.selection.programmerIndex = c.entry;

        EXPECT_FALSE(link.connection.ConnectProgrammer(ChipAt(link.selection.chipRow)));
        EXPECT_THAT(link.ui.events,
                    ElementsAreArray(Lines{Status(link.texts, kProgrammerNotFound),
                                           Message(link.texts, kProgrammerNotFound)}));
        // The trace may be empty or hold failed opens. A successful open or a request would mean
        // that a unit was reached which the selection does not name.
        for (const std::string& line : link.TakeTrace()) {
            EXPECT_TRUE(line.starts_with("open ") && line.ends_with(" fail")) << line;
        }
    }
}

// A release closes the device but its path is remembered, and ReleaseProgrammer(false) opens that
// path again to take the unit down. On the BRASK-10 the requests are the same as with true. On the
// BRASK-20 the request that keeps the chip's mode is left out.
TEST(ConnectionTrace, ReleaseReopensTheLastPathAndGivesUpWhenItIsGone) {
    for (const UnitModel model : {UnitModel::Brask10, UnitModel::Brask20}) {
        const bool brask10 = model == UnitModel::Brask10;
        SCOPED_TRACE(brask10 ? "BRASK-10" : "BRASK-20");
        LinkBench link;
        link.Connect(model, "25C020", k25C020);
        EXPECT_TRUE(link.connection.ReleaseProgrammer(true));
        link.TakeTrace();

        // Another programmer is chosen: the one in use is taken down through its path.
        EXPECT_TRUE(link.connection.ReleaseProgrammer(false));
        const std::vector<std::string> reopened = link.TakeTrace();
        if (brask10) {
            EXPECT_THAT(reopened, ElementsAreArray(Lines{kOpen10, "ioctl 222000 in=FFFF ok",
                                                         "ioctl 222008 in=0000 ok", "close"}));
        } else {
            EXPECT_THAT(reopened,
                        ElementsAreArray(Lines{"ioctl 222058 in=0000 fail", kOpen20,
                                               "ioctl 222060 in=0003 ok", "ioctl 222054 in=0000 ok",
                                               "ioctl 222070 in=0000 ok", "ioctl 22205C in=0000 ok",
                                               "ioctl 222054 in=0000 ok", "close"}))
                << "no mode kept; the enable request goes out before the device is open";
        }

        link.bench.Detach(model, 0);
        // With the unit gone the open fails, and the release returns false without sending
        // anything further.
        EXPECT_FALSE(link.connection.ReleaseProgrammer(false));
        const std::string gone = "open " + (brask10 ? Brask10Path(0) : Brask20Path(0)) + " fail";
        if (brask10) {
            EXPECT_THAT(link.TakeTrace(), ElementsAreArray(Lines{gone}));
        } else {
            EXPECT_THAT(link.TakeTrace(),
                        ElementsAreArray(Lines{"ioctl 222058 in=0000 fail", gone}));
        }
    }
}

// Outside a bring-up the mode goes out alone between open and close, with smaller values than the
// bring-up sends: 0008 and 0040 on the BRASK-10 where that sends 0208 and 0240, 0008 and 0004 on
// the BRASK-20 where that sends 0009 and 0005.
TEST(ConnectionTrace, ApplyBusModeOpensSendsTheModeAndCloses) {
    struct Case {
        UnitModel model;
        int row;
        std::string mode;
    };
    const Case cases[] = {
        {UnitModel::Brask10, k25C010, "ioctl 222008 in=0008 ok"},
        {UnitModel::Brask10, kAk6420, "ioctl 222008 in=0040 ok"},
        {UnitModel::Brask20, k25C010, "ioctl 222070 in=0008 ok"},
        {UnitModel::Brask20, kAk6420, "ioctl 222070 in=0004 ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        LinkBench link;
        link.Attach(c.model, 0, "");
        link.Enumerate();
        link.selection.chipRow = c.row;
        // ApplyBusMode takes no chip as an argument, so the chip has to be set first for the mode
        // to match the selected row.
        link.connection.setChip(ChipAt(link.selection.chipRow));
        link.connection.ApplyBusMode();
        EXPECT_THAT(link.TakeTrace(),
                    ElementsAreArray(
                        Lines{c.model == UnitModel::Brask10 ? kOpen10 : kOpen20, c.mode, "close"}));
        // Even this short open records the path and the model, which a later
        // ReleaseProgrammer(false) needs in order to reach the same unit.
        EXPECT_EQ(link.connection.reopenPath(), link.programmers.PathAt(0));
        EXPECT_EQ(&link.connection.currentModel(),
                  c.model == UnitModel::Brask10 ? &Brask10Model() : &Brask20Model());
    }

    LinkBench link;
    link.Attach(UnitModel::Brask10, 0, "");
    link.Enumerate();
    link.selection.programmerIndex = -1;
    link.connection.setChip(ChipAt(link.selection.chipRow));
    link.connection.ApplyBusMode();
    EXPECT_TRUE(link.TakeTrace().empty()) << "nothing selected";
    link.selection.programmerIndex = 0;
    // The list was filled while the unit was still there, so entry 0 keeps its path. The open is
    // tried and fails, and neither a mode nor a close follows.
    link.bench.Detach(UnitModel::Brask10, 0);
    link.connection.setChip(ChipAt(link.selection.chipRow));
    link.connection.ApplyBusMode();
    EXPECT_THAT(link.TakeTrace(), ElementsAreArray(Lines{"open " + Brask10Path(0) + " fail"}));
}

// The blink pattern runs six times with a 100 ms step for each request: 3 x 6 x 100 ms = 1.8 s on
// the BRASK-20 and 2 x 6 x 100 ms = 1.2 s on the BRASK-10.
TEST(ConnectionTrace, IdentifyBlinksOnVirtualTimeThenSendsTheBusModeAgain) {
    struct Case {
        UnitModel model;
        std::vector<std::string> blink;
        std::string busMode;
        std::int64_t waitedUs;
    };
    const Case cases[] = {
        {UnitModel::Brask20,
         {"ioctl 222070 in=0002 ok", "ioctl 222070 in=0004 ok", "ioctl 222070 in=0008 ok"},
         "ioctl 222070 in=0008 ok",
         1'800'000},
        {UnitModel::Brask10,
         {"ioctl 222008 in=0048 ok", "ioctl 222008 in=0000 ok"},
         "ioctl 222008 in=0008 ok",
         1'200'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busMode);
        LinkBench link;
        link.Attach(c.model, 0, "25C020");
        link.Enumerate();
        const std::string open = c.model == UnitModel::Brask10 ? kOpen10 : kOpen20;
        std::vector<std::string> expected = {open};
        for (int i = 0; i < 6; ++i) {
            expected = Concat(expected, c.blink);
        }
        // Blinking uses the same request as the bus mode and overwrites it, ending on 0000 on the
        // BRASK-10, so the mode has to be sent again for the chip to have its bus back. This
        // happens in a second open and close. On the BRASK-20 the pattern already ends on 0008,
        // and the mode is still sent.
        expected = Concat(expected, {"close", open, c.busMode, "close"});

        const std::int64_t virtualStart = link.bench.clock().NowMicroseconds();
        link.connection.IdentifyProgrammer();
        const std::int64_t virtualTime = link.bench.clock().NowMicroseconds() - virtualStart;

        EXPECT_THAT(link.TakeTrace(), ElementsAreArray(expected));
        // On the bench's clock: waits in real time would not move it.
        EXPECT_GE(virtualTime, c.waitedUs);
        // The margin is exactly one step wide, so a single extra 100 ms wait would already break
        // this bound.
        EXPECT_LT(virtualTime, c.waitedUs + 100'000) << "only the 100 ms steps and the calls";
    }
}

}  // namespace
}  // namespace pellam::testing
