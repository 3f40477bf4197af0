// The main window's size limits: only the height may be dragged, and the width makes room for
// the grid's scroll bar once the window has been shown.
#pragma once

namespace pellam {

inline constexpr int kMainWindowWidth = 589;
inline constexpr int kMainWindowWidthWithScrollBar = 605;
inline constexpr int kMainWindowHeight = 401;
inline constexpr int kMainWindowMinimumHeight = 216;

struct WindowSizeLimits {
    int width;  // minimum and maximum alike
    int minimumHeight;
    int maximumHeight;
};

WindowSizeLimits MainWindowSizeLimits(bool activated, bool gridShowsScrollBar, int screenHeight);

}  // namespace pellam
