// Where the window opens: where it was left when that is on the screen, else in the middle of
// it, never taller than the screen; closing keeps its place.
#include <QScreen>

#include "app/window_size.h"
#include "main_window_fixture.h"

namespace pellam {
namespace {

class WindowPlaceTest : public MainWindowTest {
protected:
    QRect available() const { return window->screen()->availableGeometry(); }
    QRect place() const { return QRect(window->pos(), window->size()); }
};

TEST_F(WindowPlaceTest, OpensWhereItFitsAndKeepsItsPlace) {
    struct Case {
        const char* settings;
        bool restored;  // else centred
    };
    const Case cases[] = {
        {"", false},                                         // nothing saved
        {"Left=30\r\nTop=40\r\nHeight=300\r\n", true},       // fits
        {"Left=5000\r\nTop=4000\r\nHeight=300\r\n", false},  // off every screen
        {"Left=-400\r\nTop=40\r\nHeight=300\r\n", false},    // partly off
        {"Left=30\r\nTop=40\r\nHeight=90000\r\n", false},    // taller than the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        writeFile(settingsPath(), std::string("[Default]\r\n") + c.settings);
        start();
        EXPECT_TRUE(available().contains(place()));
        if (c.restored) {
            EXPECT_EQ(place().topLeft(), QPoint(30, 40));
            EXPECT_EQ(window->height(), 300);
        } else {
            // Centred as it opened; the grid's scroll bar widens it to the right once shown.
            const int widened = kMainWindowWidthWithScrollBar - kMainWindowWidth;
            EXPECT_NEAR(place().center().x(), available().center().x(), widened / 2 + 1);
            EXPECT_NEAR(place().center().y(), available().center().y(), 1);
        }
        stop();
    }

    start();
    const QPoint corner = available().topLeft() + QPoint(12, 34);
    window->move(corner);
    window->resize(window->width(), 250);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->height() == 250 && window->pos() == corner; }));
    stop();
    const std::string saved = readFile(settingsPath());
    EXPECT_NE(saved.find("\r\nLeft=" + std::to_string(corner.x()) +
                         "\r\nTop=" + std::to_string(corner.y()) + "\r\nHeight=250\r\n"),
              std::string::npos)
        << saved;
    start();
    EXPECT_EQ(place().topLeft(), corner);
    EXPECT_EQ(window->height(), 250);
}

}  // namespace
}  // namespace pellam
