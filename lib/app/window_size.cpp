#include "app/window_size.h"

#include <algorithm>

namespace pellam {

WindowSizeLimits MainWindowSizeLimits(bool activated, bool gridShowsScrollBar, int screenHeight) {
    const int width =
        activated && gridShowsScrollBar ? kMainWindowWidthWithScrollBar : kMainWindowWidth;
    // A screen lower than the minimum still leaves a usable range.
    return {width, kMainWindowMinimumHeight, std::max(screenHeight, kMainWindowMinimumHeight)};
}

}  // namespace pellam
