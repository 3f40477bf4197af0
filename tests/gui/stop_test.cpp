// A stop request (a signal, the end of the session) ends the program as the user would, whatever
// is open: the settings are saved and no device command is left half-done.
#include <QElapsedTimer>
#include <QMessageBox>

#include "ModFrm.h"
#include "main_window_fixture.h"

namespace pellam {
namespace {

class StopTest : public MainWindowTest {
protected:
    // Asks the window to stop as soon as `isOpen` holds, and returns the time the window then
    // took to close.
    void stopWhen(std::function<bool()> isOpen, std::function<void()> command) {
        watcher.answering = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (isOpen()) {
                poll.stop();
                stopAsked.start();
                window->stop();
            }
        });
        poll.start(0);
        command();
        EXPECT_TRUE(stopAsked.isValid()) << "the window was never open as intended";
    }
    void expectStoppedWithSettingsSaved(int chipRow) {
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), TMainForm::kStopMilliseconds);
        EXPECT_LT(stopAsked.elapsed(), TMainForm::kStopMilliseconds);
        window.reset();
        EXPECT_NE(readFile(settingsPath()).find("DevIndex=" + std::to_string(chipRow)),
                  std::string::npos)
            << readFile(settingsPath());
    }

    QElapsedTimer stopAsked;
};

TEST_F(StopTest, MessageBoxOrDialogOpenIsDismissed) {
    const int row = FindChipRow("25C040");
    struct Case {
        const char* what;
        std::function<bool()> isOpen;
        std::function<void(TMainForm&)> command;
    };
    const Case cases[] = {
        // No programmer attached: the read ends in message 3.
        {"message box", [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
         [](TMainForm& w) { w.mnRead->trigger(); }},
        {"modify dialog",
         [this] { return QApplication::activeModalWidget() == window->ModForm; },
         [](TMainForm& w) { w.mnModify->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        chooseChip(row);
        stopWhen(c.isOpen, [&] { c.command(*window); });
        expectStoppedWithSettingsSaved(row);
        std::remove(settingsPath().c_str());
    }
}

TEST_F(StopTest, RunningCommandIsCancelledAndTheProgrammerReleased) {
    const auto contents = Pattern(131072);
    auto unit = startOnChip("25C1024", contents, 0x5A);
    bool stopped = false;
    duringCommand([&] {
        stopped = true;
        stopAsked.start();
        window->stop();
        EXPECT_TRUE(window->isVisible()) << "closed while the command runs";
    });
    window->mnWrite->trigger();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(status(), "中断しました");
    EXPECT_NE(unit->ChipMemory(), std::vector<std::uint8_t>(131072, 0x5A)) << "not cancelled";
    expectStoppedWithSettingsSaved(FindChipRow("25C1024"));
    EXPECT_FALSE(unit->state().supplyOn) << "the supply stays on";
}

}  // namespace
}  // namespace pellam
