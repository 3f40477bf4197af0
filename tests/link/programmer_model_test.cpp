// What each programmer model offers, as the lists, the window and the CLI show it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/brask10_model.h"
#include "link/brask20_model.h"
#include "link/programmer_model.h"

namespace pellam::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<std::string> Volts(const ProgrammerModel& model) {
    std::vector<std::string> volts;
    for (const SupplyVoltage& voltage : model.voltages()) {
        volts.emplace_back(voltage.volts);
    }
    return volts;
}

TEST(ProgrammerModels, ListedInProbeOrderWithTheirNamesAndVoltages) {
    ASSERT_THAT(ProgrammerModels(), ElementsAre(&Brask10Model(), &Brask20Model()));
    EXPECT_EQ(Brask10Model().name(), "BRASK-10");
    EXPECT_TRUE(Volts(Brask10Model()).empty()) << "its supply is fixed";
    EXPECT_EQ(Brask20Model().name(), "BRASK-20");
    EXPECT_THAT(Volts(Brask20Model()), ElementsAre("1.8", "2.5", "3.3", "5.0"));
}

TEST(ProgrammerModels, VoltageCodeOfEachRowAndTheDefaultOutsideThem) {
    const int rows[] = {-1, 0, 1, 2, 3, 4};
    std::vector<int> codes;
    for (int row : rows) {
        codes.push_back(VoltageCode(row));
    }
    EXPECT_THAT(codes, ElementsAreArray({3, 1, 2, 3, 4, 3}));
}

}  // namespace
}  // namespace pellam::testing
