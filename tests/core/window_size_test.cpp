/*
 * Checks that the width grows from 589 to 605 only with both flags set, and that the height runs
 * from 216 up to the screen height passed in.
 */
#include "app/window_size.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

TEST(WindowSize, WidthFollowsTheScrollBarOnlyOnceActivated) {
    struct Case {
        bool activated;
        bool scrollBar;
        int width;
    };
    const Case cases[] = {
        {false, false, 589},
        {false, true, 589},
        {true, false, 589},
        {true, true, 605},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.activated << c.scrollBar);
        const WindowSizeLimits limits = MainWindowSizeLimits(c.activated, c.scrollBar, 768);
        EXPECT_EQ(limits.width, c.width);
        EXPECT_EQ(limits.minimumHeight, 216);
        EXPECT_EQ(limits.maximumHeight, 768);
    }
}

TEST(WindowSize, ALowScreenStillAllowsTheMinimumHeight) {
    const WindowSizeLimits limits = MainWindowSizeLimits(true, false, 200);
    // The maximum is lifted from 200 to 216, since a maximum below the minimum would leave no
    // valid height.
    EXPECT_EQ(limits.minimumHeight, 216);
    EXPECT_EQ(limits.maximumHeight, 216);
}

}  // namespace
}  // namespace pellam
