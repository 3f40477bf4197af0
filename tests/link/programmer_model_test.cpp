// What each programmer model offers, as the lists, the window and the CLI show it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "link/programmer_model.h"

namespace pellam::testing {
namespace {

using ::testing::ElementsAreArray;

// The list opens each path once and the bench tells units apart by it.
TEST(ProgrammerModels, EveryUnitHasADevicePathOfItsOwn) {
    std::set<std::string> paths;
    for (const ProgrammerModel* model : ProgrammerModels()) {
        for (int number = 0; number <= kMaxDeviceNumber; ++number) {
            EXPECT_TRUE(paths.insert(model->DevicePath(number)).second)
                << model->name() << " " << number;
        }
    }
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
