// Finding the attached programmers: which paths are probed and open, the names, and the order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "link/brask10_model.h"
#include "link/brask20_model.h"
#include "link_bench.h"

namespace pellam::testing {
namespace {

using sim::UnitModel;
using ::testing::ElementsAreArray;

// The probe of every path when only the listed device numbers open; BRASK-20 units answer the
// name request with `nameLine`.
std::vector<std::string> ProbeTrace(const std::vector<int>& brask10,
                                    const std::vector<int>& brask20, const std::string& nameLine) {
    // The ten BRASK-10 numbers are probed first, then the ten BRASK-20 ones. A path that does not
    // open leaves one line and no close. With {0, 3} and {1} that makes 20 opens, 3 closes and one
    // name request, 24 lines in all.
    std::vector<std::string> lines;
    for (int n = 0; n <= 9; ++n) {
        const bool there = std::ranges::count(brask10, n) > 0;
        lines.push_back("open " + Brask10Path(n) + (there ? " ok" : " fail"));
        if (there) {
            lines.push_back("close");
        }
    }
    for (int n = 0; n <= 9; ++n) {
        const bool there = std::ranges::count(brask20, n) > 0;
        lines.push_back("open " + Brask20Path(n) + (there ? " ok" : " fail"));
        if (there) {
            // The name is requested between open and close, and of BRASK-20 units only.
            lines.push_back(nameLine);
            lines.push_back("close");
        }
    }
    return lines;
}

// The attach order differs from the expected list order, so the order has to come from the probe.
TEST(DiscoveryTrace, ListsBrask10ByNumberThenBrask20) {
    LinkBench link;
    link.Attach(UnitModel::Brask20, 1, "25C1024");  // reports no name
    link.Attach(UnitModel::Brask10, 3, "AK6420");
    link.Attach(UnitModel::Brask10, 0, "");

    EXPECT_EQ(link.programmers.Enumerate(link.driver), 3);
    EXPECT_THAT(link.TakeTrace(),
                ElementsAreArray(ProbeTrace({0, 3}, {1}, "ioctl 22207C out=0000000000000000 ok")));
    // A unit without a name is listed by its device number, not its place in the list: entry 1 is
    // device 3.
    EXPECT_EQ(link.programmers.NameAt(0), "BRASK-10-0");
    EXPECT_EQ(link.programmers.NameAt(1), "BRASK-10-3");
    EXPECT_EQ(link.programmers.NameAt(2), "BRASK-20-1");
    EXPECT_EQ(link.programmers.PathAt(1), Brask10Path(3));
    EXPECT_EQ(link.programmers.PathAt(2), Brask20Path(1));
    EXPECT_EQ(link.programmers.ModelAt(1), &Brask10Model());
    EXPECT_EQ(link.programmers.ModelAt(2), &Brask20Model());
    // Three units fill entries 0 to 2, so -1 and 3 lie just outside either end.
    for (int outside : {-1, 3, 20}) {
        EXPECT_EQ(link.programmers.NameAt(outside), "") << outside;
        EXPECT_EQ(link.programmers.PathAt(outside), "") << outside;
        EXPECT_EQ(link.programmers.ModelAt(outside), nullptr) << outside;
    }
}

TEST(DiscoveryTrace, Brask20NameOrItsNumber) {
    struct Case {
        const char* name;
        bool requestFails;
        const char* traced;
        const char* listed;
    };
    // The answer is eight bytes, padded with zeros: SIM-20 is 53 49 4D 2D 32 30 and two zeros.
    // ABCDEFGH fills all eight, so no zero marks its end. An empty name and a failed request both
    // fall back to the number.
    const Case cases[] = {
        {"SIM-20", false, "ioctl 22207C out=53494D2D32300000 ok", "SIM-20"},
        {"ABCDEFGH", false, "ioctl 22207C out=4142434445464748 ok", "ABCDEFGH"},
        {"", false, "ioctl 22207C out=0000000000000000 ok", "BRASK-20-7"},
        {"SIM-20", true, "ioctl 22207C out=0000000000000000 fail", "BRASK-20-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traced);
        LinkBench link;
        auto unit = link.Attach(UnitModel::Brask20, 7, "25C020");
        unit->SetName(c.name);
        sim::UnitFaults faults;
        faults.nameFails = c.requestFails;
        unit->SetFaults(faults);

        EXPECT_EQ(link.programmers.Enumerate(link.driver), 1);
        EXPECT_THAT(link.TakeTrace(), ElementsAreArray(ProbeTrace({}, {7}, c.traced)));
        EXPECT_EQ(link.programmers.NameAt(0), c.listed);
    }
}

TEST(DiscoveryTrace, UnitsThatDoNotOpenAreSkipped) {
    LinkBench link;
    EXPECT_EQ(link.programmers.Enumerate(link.driver), 0) << "nothing attached";
    EXPECT_EQ(link.programmers.NameAt(0), "");

    auto refusing = link.Attach(UnitModel::Brask10, 2, "25C020");
    sim::UnitFaults faults;
    faults.failOpen = true;
    refusing->SetFaults(faults);
    link.Attach(UnitModel::Brask20, 0, "25C020")->SetName("LINE-A");
    // Drops the lines of the first probe, which would otherwise stand before those compared below.
    link.TakeTrace();

    // The refusing unit traces as a failed open, just like an absent one, so the expected BRASK-10
    // list is empty.
    EXPECT_EQ(link.programmers.Enumerate(link.driver), 1);
    EXPECT_THAT(link.TakeTrace(),
                ElementsAreArray(ProbeTrace({}, {0}, "ioctl 22207C out=4C494E452D410000 ok")));
    EXPECT_EQ(link.programmers.NameAt(0), "LINE-A");

    link.bench.Detach(UnitModel::Brask20, 0);
    // Each call builds the list anew, so the entry found last time must not stay behind.
    EXPECT_EQ(link.programmers.Enumerate(link.driver), 0) << "unplugged since the last look";
    EXPECT_EQ(link.programmers.NameAt(0), "");
    EXPECT_THAT(link.TakeTrace(), ::testing::Contains("open " + Brask20Path(0) + " fail"));
}

}  // namespace
}  // namespace pellam::testing
